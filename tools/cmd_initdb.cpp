// init-db: creates the tables on a database; demo: a ready demo folder.
#include "tools/commands.h"
#include "tools/office_demo.h"

#include "data/schema.h"
#include "tools/roles.h"
#include "data/vbdboper.h"
#include "util/configfile.h"
#include "util/configkey.h"
#include "util/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace tools {

namespace {

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// The value after a "--name" option, or nothing when it is absent.
bool optionValue(const QStringList& args, const QString& name, QString* value)
{
    const int i = args.indexOf(name);
    if (i < 0)
        return false;
    if (i + 1 >= args.size()) {
        *value = QString();
        return true;
    }
    *value = args.at(i + 1);
    return true;
}

// The first word of args that is neither one of the flags nor one of the
// options with a value (with its value after it); empty when there is none.
QString unexpectedWord(const QStringList& args, const QStringList& flags, const QStringList& valued)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (flags.contains(args.at(i)))
            continue;
        if (valued.contains(args.at(i)) && i + 1 < args.size()) {
            ++i;
            continue;
        }
        return args.at(i);
    }
    return {};
}

// An argument as a message names it: quoted, or, when it holds '=' (a
// connection string given without --odbc, its password with it), not at all.
QString shownArgument(const QString& word)
{
    if (word.contains(QLatin1Char('=')))
        return QStringLiteral("that holds '=' (a connection string goes after --odbc)");
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

// The connection string as the one line of standard input (its line end
// dropped). False, with the reason on stderr, for anything else.
bool connectionStringFromStandardInput(QString* conn)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err() << "quenmoor-admin init-db: cannot read standard input\n";
        return false;
    }
    QString text;
    if (!fromUtf8(in.readAll(), &text)) {
        err() << "quenmoor-admin init-db: standard input is not UTF-8 text\n";
        return false;
    }
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        err() << "quenmoor-admin init-db: standard input must hold the connection string on one line\n";
        return false;
    }
    if (text.trimmed().isEmpty()) {
        err() << "quenmoor-admin init-db: expected the connection string on standard input\n";
        return false;
    }
    *conn = text;
    return true;
}

// Opens the connection and creates the tables; messages go to stderr.
int createTables(const QString& connectionString, bool sample)
{
    VBDbOper db;
    // Prompted, so that the database's own description reaches stderr.
    // A file made beforehand (with its owner and mode) is the one to fill,
    // also through a data source that may not create one.
    db.Connection().setFillsEmptyDatabaseFile(true);
    if (!db.OpenDataBase(connectionString, true)) {
        err() << "quenmoor-admin: cannot open the database\n";
        return 3;
    }
    QString error;
    if (!schema::create(db, sample, &error)) {
        err() << "quenmoor-admin: creating the tables failed: " << error << "\n";
        return 4;
    }
    return 0;
}

} // namespace

int runInitDb(const QStringList& args)
{
    const QString usage = QStringLiteral("usage: quenmoor-admin init-db --odbc \"CONNECTION STRING\"|- [--sample] [--roles "
                                         "[--office-role NAME] [--client-role NAME]]\n");
    // A mistyped option must not pass for a run without it.
    const QString unexpected = unexpectedWord(args, {QStringLiteral("--sample"), QStringLiteral("--roles")},
                                              {QStringLiteral("--odbc"), QStringLiteral("--office-role"),
                                               QStringLiteral("--client-role")});
    if (!unexpected.isEmpty()) {
        err() << "quenmoor-admin init-db: unexpected argument " << shownArgument(unexpected) << "\n" << usage;
        return 2;
    }
    QString conn;
    const bool given = optionValue(args, QStringLiteral("--odbc"), &conn);
    if (given && conn == QLatin1String("-")) {
        if (!connectionStringFromStandardInput(&conn))
            return 2;
    } else if (given && holdsPassword(conn)) {
        err() << "quenmoor-admin init-db: warning: the connection string on the command line holds a password "
                 "(PWD=), which the process list and the shell's history keep; give --odbc - and the string on "
                 "standard input instead\n";
    }
    if (!given || conn.trimmed().isEmpty()) {
        err() << usage;
        return 2;
    }
    int rc = createTables(conn, args.contains(QStringLiteral("--sample")));
    QString office;
    QString client;
    const bool roles = args.contains(QStringLiteral("--roles"));
    if (rc == 0 && roles)
        rc = createRoles(conn, args, &office, &client);
    if (rc == 0) {
        QTextStream out(stdout);
        out << "The tables are in place" << (args.contains(QStringLiteral("--sample")) ? ", with the sample rows" : "");
        if (roles)
            out << "; the office's role is " << office << ", the client's " << client;
        out << ".\n";
    }
    return rc;
}

int runDemo(const QStringList& args)
{
    QString dir;
    const QString unexpected = unexpectedWord(args, {}, {QStringLiteral("--app-dir")});
    if (!unexpected.isEmpty()) {
        err() << "quenmoor-admin demo: unexpected argument " << shownArgument(unexpected) << "\n";
        err() << "usage: quenmoor-admin demo --app-dir DIR\n";
        return 2;
    }
    if (!optionValue(args, QStringLiteral("--app-dir"), &dir) || dir.isEmpty()) {
        err() << "usage: quenmoor-admin demo --app-dir DIR\n";
        return 2;
    }
    const QString app = QFileInfo(dir).absoluteFilePath();
    // The SQLite driver reads connection attributes up to the next ';' and
    // knows no quoting.
    if (app.contains(QLatin1Char(';')) || app.contains(QLatin1Char('{')) || app.contains(QLatin1Char('}'))) {
        err() << "quenmoor-admin: the demo folder's path must not hold ';', '{' or '}': " << app << "\n";
        return 2;
    }
    if (!QDir().mkpath(app + QStringLiteral("/Model"))) {
        err() << "quenmoor-admin: cannot create " << app << "/Model\n";
        return 5;
    }
    const QString database = app + QStringLiteral("/Model/quenmoor.db");
    const QString source = QStringLiteral("quenmoor-demo");

    const QString ini = app + QStringLiteral("/Model/odbc.ini");
    QString why;
    if (!savefile::write(ini,
                         QStringLiteral("; Data sources of this application folder (used when ODBCINI is not set).\n"
                                        "[%1]\nDescription = Quenmoor demo database\nDriver = SQLite3\nDatabase = %2\n")
                             .arg(source, database)
                             .toUtf8(),
                         &why)) {
        err() << "quenmoor-admin: cannot write " << ini << ": " << why << "\n";
        return 5;
    }

    const QString connection = QStringLiteral("Driver=SQLite3;Database=%1;").arg(database);
    const int rc = createTables(connection, true);
    if (rc != 0)
        return rc;
    QString sampleError;
    if (!office::addDemoApplicants(connection, &sampleError)) {
        err() << "quenmoor-admin: adding the sample applicants failed: " << sampleError << "\n";
        return 4;
    }

    // The client connects through the data source above; SQLite takes no
    // login, so the demo's name and password are placeholders.
    QString error;
    if (!configfile::write(app, {source, QStringLiteral("demo"), QStringLiteral("demo"), QString()}, configKey(), 0600,
                           &error)) {
        err() << "quenmoor-admin: " << error << "\n";
        return 6;
    }
    QTextStream(stdout) << "Demo folder ready: " << app << "\n";
    return 0;
}

} // namespace tools
