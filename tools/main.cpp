// quenmoor-admin: sets a Quenmoor deployment up.
#include "tools/commands.h"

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
    int (*run)(const QStringList& args);
    bool draws = false; // needs fonts and painting (a GUI application without a window)
};

// One line per command; each lives in its own cmd_*.cpp.
const CommandEntry kCommands[] = {
    {"init-db", "create the tables (and with --sample the sample rows)", &tools::runInitDb},
    {"demo", "make a ready demo folder on an embedded SQLite database", &tools::runDemo},
    {"encipher", "encipher standard input's lines under --key (or QUENMOOR_CONFIG_KEY)", &tools::runEncipher},
    {"decipher", "decipher standard input's lines under --key (or QUENMOOR_CONFIG_KEY)", &tools::runDecipher},
    {"write-config", "write DIR/Model/Config.ini; the password comes from standard input", &tools::runWriteConfig},
    {"ticket-mark", "print the digest and the verification mark of a ticket number", &tools::runTicketMark},
    {"ticket-preview", "draw an applicant's admission ticket into a PDF or PNG file", &tools::runTicketPreview, true},
};

int usage(FILE* out)
{
    QTextStream s(out);
    s << "usage: quenmoor-admin COMMAND [OPTIONS]\n\ncommands:\n";
    for (const auto& c : kCommands)
        s << "  " << QString::fromLatin1(c.name).leftJustified(16) << c.summary << "\n";
    return out == stderr ? 2 : 0;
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
    std::unique_ptr<QCoreApplication> application;
    if (draws(argc, argv)) {
        // Drawing needs the font database, not a screen: no window is shown.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage(stderr);
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("help"))
        return usage(stdout);
    for (const auto& c : kCommands) {
        if (name == QLatin1String(c.name))
            return c.run(args);
    }
    QTextStream(stderr) << "quenmoor-admin: unknown command '" << name << "'\n";
    return usage(stderr);
}
