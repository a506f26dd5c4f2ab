#pragma once
// The commands of quenmoor-admin. Each takes the arguments after its name and
// returns the process exit status: 0 on success, non-zero with a message on
// stderr otherwise.

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace tools {

// Text given to a command (its arguments, standard input) as UTF-8. False
// when the bytes are not UTF-8: Qt would read them as replacement
// characters, which a command must not store.
inline bool fromUtf8(QByteArrayView bytes, QString* text)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    *text = utf8.decode(bytes);
    return !utf8.hasError();
}

// Whether an ODBC connection string sets a password (PWD, or the Password
// that psqlODBC also takes; keywords in any case, blanks around them).
inline bool holdsPassword(const QString& connectionString)
{
    static const QRegularExpression password(QStringLiteral(R"((^|;)\s*(PWD|Password)\s*=)"),
                                             QRegularExpression::CaseInsensitiveOption);
    return connectionString.contains(password);
}

int runInitDb(const QStringList& args);
int runDemo(const QStringList& args);
int runEncipher(const QStringList& args);
int runDecipher(const QStringList& args);
int runWriteConfig(const QStringList& args);
int runTicketMark(const QStringList& args);
int runTicketPreview(const QStringList& args);

} // namespace tools
