// quenmoor-admin: sets a Quenmoor deployment up.
#include "platform/odbcini.h"
#include "tools/commands.h"
#include "tools/office_commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Picks the command named on the command line out of one table and runs its handler with the
// arguments that follow the name; the handler's result becomes the exit status. The same table
// feeds the general help, the help of a single command and the choice of application object, so a
// command is made known by its entry alone. The order in main matters: raw arguments are checked
// as UTF-8 first, then the table is searched on argv, because the application object must exist
// before the parser runs and its type depends on the command. Mistakes on the command line end in
// status 2.
struct CommandEntry {
    const char* name;
    // Read as Latin-1 in both help texts, so it must stay plain ASCII, unlike details, which holds
    // Chinese words. It starts in lower case and has no full stop: the command's own help adds
    // both the capital and the stop.
    const char* summary;
    const char* synopsis;
    // Printed as it stands, so text that is not empty brings its own line breaks, the last one
    // included.
    const char* details; // for "COMMAND --help", after the summary
    int (*run)(const QStringList& args);
    // This member and the next have defaults, so an entry may stop after run. They are filled by
    // position: to set outputFailed, an entry must give draws too.
    bool draws = false; // needs fonts and painting (a GUI application without a window)
    // Must not clash with a status the command already uses: ticket-preview returns 5 when no room
    // is assigned, so its entry gives 6, its own status for a failed write.
    int outputFailed = 5; // the exit status when standard output cannot be written
};

// One entry per command; each lives in its own cmd_*.cpp.
const CommandEntry kCommands[] = {
    {"init-db", "create the tables (and with --sample the sample rows)",
     "--odbc CONNECTION-STRING [--sample] [--roles [--office-role NAME] [--client-role NAME]]",
     "CONNECTION-STRING is an ODBC connection string as the driver takes it. Given as -, it is read\n"
     "from standard input, which keeps a password out of the process list and the shell's history.\n"
     "--roles also creates the office's and the client's database roles (PostgreSQL and SQL Server).\n",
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
     "the ticket panel at DPI dots per inch (87 to 1200, default 96), a PDF file the printed page (the panel 150\n"
     "twips from the corner of an A4 page's printable area). CONNECTION-STRING may be -, to read it\n"
     "from standard input.\n",
     &tools::runTicketPreview, true, 6},
    // The personnel office's daily work, on the shared database.
    {"phase", "show or set the examination phase", "[PHASE] --odbc CONN",
     "PHASE 报名 opens registration, 打印准考证 opens ticket printing, anything else closes both\n"
     "(compared exactly: blanks count). Without PHASE the stored phase is shown with its meaning.\n",
     &tools::runPhase},
    {"param", "show, list or set the examination parameters", "[NAME [VALUE]] --odbc CONN",
     "Without NAME every row of 参数 is listed; with NAME its value is shown; with VALUE every row of\n"
     "that name takes it (a missing row is added). 考试日期 and 考试时间 are printed on the ticket.\n",
     &tools::runParam},
    {"dict", "list, add or remove the entries of the form's drop-down lists",
     "list [COLUMN] | add COLUMN VALUE [--at N] | remove COLUMN VALUE  --odbc CONN",
     "COLUMN is one of the ten lists: 性别 民族 婚否 政治面貌 应聘岗位 试卷语言 教育类别 蒙语水平\n"
     "所服务基层项目 是否为退役大学生士兵. Entries show in the order of their 编号; --at N puts the new\n"
     "entry at N and moves the entries from N on down by one.\n",
     &tools::runDict},
    {"applicants", "list the applicants, or export their forms to CSV or xlsx",
     "list [--state not-reviewed|accepted|rejected|all] [--post P] | export FILE.csv|FILE.xlsx [--photos DIR]"
     "  --odbc CONN",
     "The export holds every form column (never the password) with the review state in words, room,\n"
     "seat and ticket number; --photos DIR also writes each stored photo as DIR/ID.bmp.\n",
     &tools::runApplicants},
    {"review", "accept or reject applications, one or many from a CSV file",
     "ID --accept | ID --reject REASON | --import FILE.csv  --odbc CONN",
     "The import file has the columns 身份证号码, 通过 (True/False, 是/否, 1/0) and 理由, and is applied in\n"
     "one transaction, or not at all when a line is wrong. A rejected applicant gives up his seat.\n",
     &tools::runReview},
    {"rooms", "import the examination rooms from a CSV file, or list them",
     "import FILE.csv [--replace] | list  --odbc CONN",
     "The file has the columns 编号, 考场号 and 地点. With --replace the rooms it does not name are\n"
     "removed, unless someone is seated in one.\n",
     &tools::runRooms},
    {"seats", "assign rooms and seats to the accepted applicants, clear them, or list the plan",
     "assign --per-room N [--room-size ROOM=N,...] [--order post,ID] | clear | list  --odbc CONN",
     "Rooms fill in the order of their 编号, seats 1 to N; seats already held stay. Nothing changes\n"
     "when the free seats do not suffice.\n",
     &tools::runSeats},
    {"password", "reset an applicant's password", "reset ID --odbc CONN",
     "The new password is read as one line from standard input (after the connection string when\n"
     "that is given as -) and stored as its Argon2id hash.\n",
     &tools::runPassword},
};

QString commandList()
{
    QString text = QStringLiteral("Sets a Quenmoor deployment up.\n\nCommands:\n");
    // Names are padded to 16 columns: "ticket-preview" has 14 letters and keeps two blanks before
    // its summary. A name of 16 or more would run straight into it.
    for (const auto& c : kCommands)
        text += QStringLiteral("  ") + QString::fromLatin1(c.name).leftJustified(16) + QString::fromLatin1(c.summary)
            + QLatin1Char('\n');
    text += QStringLiteral("\n'quenmoor-admin COMMAND --help' shows the options of a command.");
    return text;
}

// The stream decides the status: help that was asked for goes to stdout with 0, help shown after a
// mistake goes to stderr with 2.
int usage(FILE* out, const QCommandLineParser& parser)
{
    QTextStream(out) << parser.helpText();
    return out == stderr ? 2 : 0;
}

// Looks for the exact word anywhere after the command's name, even where it stands as an option's
// value; the command is then not run.
bool asksForHelp(const QStringList& args)
{
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

// Whether the command named on the command line draws (its help does not).
bool draws(int argc, char** argv)
{
    if (argc < 2)
        return false;
    // The same two spellings as in asksForHelp, which cannot serve here because its list comes
    // from the application object still to be made. Keep the two in step.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return false;
    }
    for (const auto& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0)
            return c.draws;
    }
    // An unknown name needs no fonts either; main reports it once the parser has run.
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The drivers' environment is settled before Qt's threads read it.
    platform::prepareOdbcEnvironment();
    // Qt reads the arguments as UTF-8 whatever the locale says: a name or a
    // reason typed under another character set (GBK, say) would be stored
    // as replacement characters.
    for (int i = 1; i < argc; ++i) {
        // Only the verdict counts; the decoded text is dropped, and Qt decodes the arguments again
        // for itself.
        QString decoded;
        if (!tools::fromUtf8(QByteArrayView(argv[i]), &decoded)) {
            // The number counts as argv does, the command being 1: in "review ID --reject REASON"
            // a badly encoded reason is argument 4.
            std::fprintf(stderr,
                         "quenmoor-admin: argument %d is not UTF-8 text; run quenmoor-admin under a UTF-8 locale "
                         "(zh_CN.UTF-8 or C.UTF-8, say)\n",
                         i);
            return 2;
        }
    }
    std::unique_ptr<QCoreApplication> app;
    if (draws(argc, argv)) {
        // Drawing needs the font database, not a screen: no window is shown.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform plugin is chosen while this object is built, so the variable has to be set
        // before it. A value already in the environment is kept.
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("quenmoor-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENMOOR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(commandList());
    // "-help" is thus read as "--help", not as the letters h, e, l and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Everything after the command's name belongs to the command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("the command to run"),
                                 QStringLiteral("COMMAND [OPTIONS]"));
    // Unlike process(), parse() neither exits nor acts on the help and version options, so both
    // are tested below. Only options ahead of the command's name are judged here.
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << "quenmoor-admin: " << parser.errorText() << "\n";
        return usage(stderr, parser);
    }
    // Set only by an option before the command: "--help seats" ends here, while "seats --help"
    // reaches asksForHelp.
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
    // From "seats assign --per-room 30" this takes "seats" and leaves "assign", "--per-room" and
    // "30" for the command.
    const QString name = args.takeFirst();
    // Tested before the table, so an entry called "help" would never be reached. Words after it
    // are ignored.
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
        const int status = c.run(args);
        // A list or a key sent to a full disk or a closed pipe is no success.
        if (status == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
            QTextStream(stderr) << "quenmoor-admin " << c.name << ": standard output could not be written\n";
            // Replaces a status of 0 only; a command's own failure keeps its number.
            return c.outputFailed;
        }
        return status;
    }
    // Reached only when no entry bears the name, as a match returns from within the loop.
    QTextStream(stderr) << "quenmoor-admin: unknown command '" << name << "'\n";
    return usage(stderr, parser);
}
