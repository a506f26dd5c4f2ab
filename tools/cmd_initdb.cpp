// init-db: creates the tables on a database; demo: a ready demo folder.
#include "tools/commands.h"

#include "data/schema.h"
#include "tools/roles.h"
#include "data/vbdboper.h"
#include "util/configfile.h"
#include "util/configkey.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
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

// Opens the connection and creates the tables; messages go to stderr.
int createTables(const QString& connectionString, bool sample)
{
    VBDbOper db;
    // Prompted, so that the database's own description reaches stderr.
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
    QString conn;
    if (!optionValue(args, QStringLiteral("--odbc"), &conn) || conn.trimmed().isEmpty()) {
        err() << "usage: quenmoor-admin init-db --odbc \"CONNECTION STRING\" [--sample] [--roles [--office-role NAME] [--client-role NAME]]\n";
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

    QSaveFile ini(app + QStringLiteral("/Model/odbc.ini"));
    if (!ini.open(QIODevice::WriteOnly)) {
        err() << "quenmoor-admin: cannot write " << ini.fileName() << ": " << ini.errorString() << "\n";
        return 5;
    }
    ini.write(QStringLiteral("; Data sources of this application folder (used when ODBCINI is not set).\n"
                             "[%1]\nDescription = Quenmoor demo database\nDriver = SQLite3\nDatabase = %2\n")
                  .arg(source, database)
                  .toUtf8());
    if (!ini.commit()) {
        err() << "quenmoor-admin: cannot write " << ini.fileName() << ": " << ini.errorString() << "\n";
        return 5;
    }

    const int rc = createTables(QStringLiteral("Driver=SQLite3;Database=%1;").arg(database), true);
    if (rc != 0)
        return rc;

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
