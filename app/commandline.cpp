#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <string_view>

namespace commandline {

namespace {

const char* const kDescription
    = "The applicants' client of the staff-recruitment examination: log in or register with the ID-card number,\n"
      "fill in the application form, print the admission ticket.\n"
      "\n"
      "Environment:\n"
      "  QUENMOOR_APP_DIR               the application folder, when --app-dir is not given\n"
      "  QUENMOOR_CONFIG_KEY            the key of the configuration file (default QZRVT)\n"
      "  QUENMOOR_MESSAGE_BOXES=stderr  write message boxes to standard error instead of showing them\n"
      "\n"
      "Exit status: 0 when the last window was closed, 1 for a command line that is not understood,\n"
      "2 when Model\\Config.ini is missing or unreadable, 3 when the database cannot be opened.";

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Displays version information.")};
    QCommandLineOption appDir{QStringLiteral("app-dir"),
                              QStringLiteral("The application folder, which holds Model/Config.ini (default: the "
                                             "folder of the executable)."),
                              QStringLiteral("DIR")};

    Parser()
    {
        parser.addOption(help);
        parser.addOption(version);
        QCoreApplication::setApplicationName(QStringLiteral("quenmoor"));
        QCoreApplication::setApplicationVersion(QStringLiteral(QUENMOOR_VERSION));
        parser.setApplicationDescription(QString::fromUtf8(kDescription));
        // "-platform offscreen" is one option of Qt's, not eight letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOption(appDir);
    }
};

} // namespace

std::optional<int> answerHelpOrVersion(const QStringList& arguments)
{
    Parser p;
    // Qt's own options are unknown here; only a request for help or the
    // version counts at this point.
    p.parser.parse(arguments);
    if (p.parser.isSet(p.help)) {
        QTextStream(stdout) << p.parser.helpText();
        return 0;
    }
    if (p.parser.isSet(p.version)) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
                            << '\n';
        return 0;
    }
    return std::nullopt;
}

bool mayAskForHelpOrVersion(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i] ? argv[i] : "";
        if (!a.starts_with('-'))
            continue;
        a.remove_prefix(a.starts_with("--") ? 2 : 1);
        a = a.substr(0, a.find('='));
        if (a == "h" || a == "help" || a == "v" || a == "version")
            return true;
    }
    return false;
}

bool isPlainStart(int argc, const char* const* argv)
{
    constexpr std::string_view kFolder = "--app-dir";
    if (argc <= 1)
        return true;
    // A folder whose name begins with a dash might be an option of Qt's.
    const auto folderName = [](std::string_view v) { return !v.empty() && !v.starts_with('-'); };
    const std::string_view first = argv[1] ? argv[1] : "";
    if (argc == 2)
        return first.starts_with(kFolder) && first.size() > kFolder.size() && first[kFolder.size()] == '='
            && folderName(first.substr(kFolder.size() + 1));
    return argc == 3 && first == kFolder && folderName(argv[2] ? argv[2] : "");
}

std::optional<int> refuseMalformed(const QStringList& arguments)
{
    Parser p;
    QString error;
    if (!p.parser.parse(arguments))
        error = p.parser.errorText();
    else if (!p.parser.positionalArguments().isEmpty())
        error = QStringLiteral("unexpected argument '%1'").arg(p.parser.positionalArguments().constFirst());
    else if (p.parser.isSet(p.appDir) && p.parser.value(p.appDir).isEmpty())
        error = QStringLiteral("--app-dir needs a folder");
    if (error.isEmpty())
        return std::nullopt;
    QTextStream(stderr) << "quenmoor: " << error << "\nTry 'quenmoor --help'.\n";
    return kExitUsage;
}

} // namespace commandline
