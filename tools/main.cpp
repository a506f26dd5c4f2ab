// quenmoor-admin: sets a Quenmoor deployment up.
#include "tools/commands.h"
#include "tools/office_commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

struct CommandEntry {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);
};

// One line per command; each lives in its own cmd_*.cpp.
const CommandEntry kCommands[] = {
    {"init-db", "create the tables (and with --sample the sample rows)", &tools::runInitDb},
    {"demo", "make a ready demo folder on an embedded SQLite database", &tools::runDemo},
    {"encipher", "encipher standard input's lines under --key (or QUENMOOR_CONFIG_KEY)", &tools::runEncipher},
    {"decipher", "decipher standard input's lines under --key (or QUENMOOR_CONFIG_KEY)", &tools::runDecipher},
    {"write-config", "write DIR/Model/Config.ini; the password comes from standard input", &tools::runWriteConfig},
    {"ticket-mark", "print the digest and the verification mark of a ticket number", &tools::runTicketMark},
    // The personnel office's daily work; each takes --odbc CONN.
    {"phase", "show or set the examination phase (报名, 打印准考证, anything else closes)", &tools::runPhase},
    {"param", "show, list or set the examination parameters (考试日期, 考试时间, ...)", &tools::runParam},
    {"dict", "list, add or remove the entries of the form's ten drop-down lists", &tools::runDict},
    {"applicants", "list the applicants, or export their forms to .csv or .xlsx (--photos DIR)", &tools::runApplicants},
    {"review", "accept or reject an application, or import many decisions from a CSV file", &tools::runReview},
    {"rooms", "import the examination rooms from a CSV file, or list them", &tools::runRooms},
    {"seats", "assign rooms and seats to the accepted applicants, clear them, or list the plan", &tools::runSeats},
    {"password", "reset an applicant's password (read from standard input)", &tools::runPassword},
};

int usage(FILE* out)
{
    QTextStream s(out);
    s << "usage: quenmoor-admin COMMAND [OPTIONS]\n\ncommands:\n";
    for (const auto& c : kCommands)
        s << "  " << QString::fromLatin1(c.name).leftJustified(14) << c.summary << "\n";
    return out == stderr ? 2 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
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
