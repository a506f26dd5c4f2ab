// quenmoor-admin: sets a Quenmoor deployment up.
#include "tools/commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct CommandEntry {
    const char* name;
    const char* summary;
    const char* synopsis;
    const char* details; // for "COMMAND --help", after the summary
    int (*run)(const QStringList& args);
    bool draws = false; // needs fonts and painting (a GUI application without a window)
};

// One entry per command; each lives in its own cmd_*.cpp.
const CommandEntry kCommands[] = {
    {"init-db", "create the tables (and with --sample the sample rows)", "--odbc CONNECTION-STRING [--sample]",
     "CONNECTION-STRING is an ODBC connection string as the driver takes it. Given as -, it is read\n"
     "from standard input, which keeps a password out of the process list and the shell's history.\n",
     &tools::runInitDb},
    {"demo", "make a ready demo folder on an embedded SQLite database", "--app-dir DIR", "", &tools::runDemo},
    {"encipher", "encipher standard input's lines under --key (or QUENMOOR_CONFIG_KEY)", "[--key KEY]", "",
     &tools::runEncipher},
    {"decipher", "decipher standard input's lines under --key (or QUENMOOR_CONFIG_KEY)", "[--key KEY]", "",
     &tools::runDecipher},
    {"write-config", "write DIR/Model/Config.ini; the password comes from standard input",
     "--app-dir DIR --server S --user U --catalog C [--owner USER[:GROUP]] [--mode MODE] [--key KEY]",
     "The file gets MODE (octal, default 0600) and, with --owner, that owner and group. The account\n"
     "that runs the client must be able to read it.\n",
     &tools::runWriteConfig},
    {"ticket-mark", "print the digest and the verification mark of a ticket number", "NUMBER", "",
     &tools::runTicketMark},
    {"ticket-preview", "draw an applicant's admission ticket into a PDF or PNG file",
     "--odbc CONNECTION-STRING --id NUMBER --out FILE.pdf|FILE.png [--dpi DPI]",
     "The ticket the client prints for the applicant with the ID-card number NUMBER: a PNG file holds\n"
     "the ticket panel at DPI dots per inch (default 96), a PDF file the printed page (the panel 150\n"
     "twips from the corner of an A4 page's printable area). CONNECTION-STRING may be -, to read it\n"
     "from standard input.\n",
     &tools::runTicketPreview, true},
};

QString commandList()
{
    QString text = QStringLiteral("Sets a Quenmoor deployment up.\n\nCommands:\n");
    for (const auto& c : kCommands)
        text += QStringLiteral("  ") + QString::fromLatin1(c.name).leftJustified(16) + QString::fromLatin1(c.summary)
            + QLatin1Char('\n');
    text += QStringLiteral("\n'quenmoor-admin COMMAND --help' shows the options of a command.");
    return text;
}

int usage(FILE* out, const QCommandLineParser& parser)
{
    QTextStream(out) << parser.helpText();
    return out == stderr ? 2 : 0;
}

bool asksForHelp(const QStringList& args)
{
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

// Whether the command named on the command line draws.
bool draws(int argc, char** argv)
{
    if (argc < 2)
        return false;
    for (const auto& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0)
            return c.draws;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (draws(argc, argv)) {
        // Drawing needs the font database, not a screen: no window is shown.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("quenmoor-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENMOOR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(commandList());
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Everything after the command's name belongs to the command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("the command to run"),
                                 QStringLiteral("COMMAND [OPTIONS]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << "quenmoor-admin: " << parser.errorText() << "\n";
        return usage(stderr, parser);
    }
    if (parser.isSet(help))
        return usage(stdout, parser);
    if (parser.isSet(version)) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
                            << '\n';
        return 0;
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(stderr, parser);
    const QString name = args.takeFirst();
    if (name == QLatin1String("help"))
        return usage(stdout, parser);
    for (const auto& c : kCommands) {
        if (name != QLatin1String(c.name))
            continue;
        if (asksForHelp(args)) {
            QTextStream(stdout) << "Usage: quenmoor-admin " << c.name << ' ' << c.synopsis << "\n\n"
                                << QString::fromLatin1(c.summary).replace(0, 1, QChar(c.summary[0]).toUpper())
                                << ".\n" << c.details;
            return 0;
        }
        return c.run(args);
    }
    QTextStream(stderr) << "quenmoor-admin: unknown command '" << name << "'\n";
    return usage(stderr, parser);
}
