// encipher, decipher and write-config: the configuration file's setup commands.
#include "tools/commands.h"

#include "platform/accounts.h"
#include "util/configfile.h"
#include "util/configkey.h"
#include "util/vbencrypt.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace tools {
namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;
constexpr int kDefaultMode = 0600;

int fail(const QString& command, const QString& text, int status = kFailure)
{
    QTextStream(stderr) << "quenmoor-admin " << command << ": " << text << '\n';
    return status;
}

// Parses args (the words after the command name) or reports why not.
bool parse(QCommandLineParser& parser, const QString& command, const QStringList& args)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(QStringList{QStringLiteral("quenmoor-admin")} + args)) {
        fail(command, parser.errorText(), kUsageError);
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        fail(command, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()), kUsageError);
        return false;
    }
    return true;
}

// Standard input's lines without their CR/LF ends; a last line without an end
// still counts, an end at the very end adds no empty line.
QStringList standardInputLines()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(in.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool allPrintableAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    }
    return true;
}

enum class Direction { Encipher, Decipher };

int runCipher(const QString& command, const QStringList& args, Direction direction)
{
    QCommandLineParser parser;
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("the cipher key"), QStringLiteral("KEY"));
    parser.addOption(keyOption);
    if (!parse(parser, command, args))
        return kUsageError;
    const QString key = parser.isSet(keyOption) ? parser.value(keyOption) : configKey();

    QTextStream out(stdout);
    const QStringList lines = standardInputLines();
    try {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (direction == Direction::Encipher) {
                if (!allPrintableAscii(line))
                    fail(command, QStringLiteral("line %1: characters outside printable ASCII (codes 32 to 126) "
                                                 "were dropped").arg(i + 1), 0);
                out << VBEncrypt::instance().Encrypt(line, key) << '\n';
            } else {
                out << VBEncrypt::instance().UnEncrypt(line, key) << '\n';
            }
        }
    } catch (const std::overflow_error& e) {
        out.flush();
        return fail(command, QString::fromUtf8(e.what()));
    }
    return 0;
}

// Turns the terminal's echo off while the password is typed.
class EchoOff {
public:
    EchoOff()
    {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (active_) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
            std::fputc('\n', stderr);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// One line from standard input without its CR/LF end; nothing when standard
// input ends before any character.
std::optional<QString> readPassword()
{
    if (::isatty(STDIN_FILENO)) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
    }
    const EchoOff echoOff;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = in.readLine();
    if (line.isEmpty())
        return std::nullopt;
    QString password = QString::fromUtf8(line);
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

std::optional<int> parseMode(const QString& text)
{
    bool ok = false;
    const int mode = text.toInt(&ok, 8);
    if (!ok || mode < 0 || mode > 0777)
        return std::nullopt;
    return mode;
}

} // namespace

int runEncipher(const QStringList& args)
{
    return runCipher(QStringLiteral("encipher"), args, Direction::Encipher);
}

int runDecipher(const QStringList& args)
{
    return runCipher(QStringLiteral("decipher"), args, Direction::Decipher);
}

int runWriteConfig(const QStringList& args)
{
    const QString command = QStringLiteral("write-config");
    for (const QString& a : args) {
        if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password=")))
            return fail(command, QStringLiteral("the password is read from standard input, never from the command line"),
                        kUsageError);
    }
    QCommandLineParser parser;
    const QCommandLineOption appDir(QStringLiteral("app-dir"), QStringLiteral("the application folder"), QStringLiteral("DIR"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("the database server"), QStringLiteral("S"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("the login name"), QStringLiteral("U"));
    const QCommandLineOption catalog(QStringLiteral("catalog"), QStringLiteral("the database"), QStringLiteral("C"));
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("octal file mode"), QStringLiteral("MODE"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("the cipher key"), QStringLiteral("KEY"));
    const QCommandLineOption ownerOption(QStringLiteral("owner"), QStringLiteral("the file's user and group"),
                                         QStringLiteral("USER[:GROUP]"));
    parser.addOptions({appDir, server, user, catalog, modeOption, keyOption, ownerOption});
    if (!parse(parser, command, args))
        return kUsageError;
    for (const QCommandLineOption* required : {&appDir, &server, &user, &catalog}) {
        if (!parser.isSet(*required))
            return fail(command, QStringLiteral("--%1 is required").arg(required->names().first()), kUsageError);
    }
    if (parser.value(appDir).isEmpty())
        return fail(command, QStringLiteral("--app-dir must name a folder"), kUsageError);
    // A configuration without a server could never connect.
    if (parser.value(server).trimmed().isEmpty())
        return fail(command, QStringLiteral("--server must name the database server or data source"), kUsageError);
    int mode = kDefaultMode;
    if (parser.isSet(modeOption)) {
        const std::optional<int> parsed = parseMode(parser.value(modeOption));
        if (!parsed)
            return fail(command, QStringLiteral("--mode takes an octal mode from 0 to 0777, not '%1'")
                                     .arg(parser.value(modeOption)), kUsageError);
        mode = *parsed;
    }
    // The client runs as the applicant's account, not as the one that writes
    // the file (root, usually): --owner gives the file to that account.
    platform::FileOwner owner;
    QString error;
    if (parser.isSet(ownerOption) && !platform::lookUpOwner(parser.value(ownerOption), &owner, &error))
        return fail(command, QStringLiteral("--owner: %1").arg(error), kUsageError);
    const QString key = parser.isSet(keyOption) ? parser.value(keyOption) : configKey();

    // Refuse the values given on the command line before anyone types a password.
    if (!configfile::checkValues({parser.value(server), parser.value(user), QString(), parser.value(catalog)}, &error))
        return fail(command, error);

    const std::optional<QString> password = readPassword();
    if (!password)
        return fail(command, QStringLiteral("expected the password as one line on standard input"));

    const QStringList values{parser.value(server), parser.value(user), *password, parser.value(catalog)};
    if (!configfile::write(parser.value(appDir), values, key, mode, owner.user, owner.group, &error))
        return fail(command, error);
    QTextStream(stdout) << "wrote " << configfile::nativePath(parser.value(appDir)) << '\n';
    return 0;
}

} // namespace tools
