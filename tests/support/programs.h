#pragma once
// Running the project's programs as a user or a deployment script would.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramRun {
    int exitCode = -1; // -1 when it did not start, crashed or timed out
    QByteArray out;
    QByteArray err;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// Runs program to its end (at most a minute), feeding it input on standard
// input, in the environment given.
ProgramRun runProgram(const QString& program, const QStringList& args, const QByteArray& input = {},
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// Makes the locales zh_CN.<charset> for each charset given into folder, for
// LOCPATH (as a machine with a Chinese locale has them). False when localedef
// or the locales package's zh_CN sources are not there.
bool makeChineseLocales(const QString& folder, const QStringList& charsets);

#ifdef QUENMOOR_ADMIN_BINARY
inline QString adminProgram() { return QStringLiteral(QUENMOOR_ADMIN_BINARY); }
#endif
#ifdef QUENMOOR_CLIENT_BINARY
inline QString clientProgram() { return QStringLiteral(QUENMOOR_CLIENT_BINARY); }
#endif

} // namespace testsupport
