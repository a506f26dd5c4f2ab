// init-db --roles: runs the engine's roles script under the owner's login.
#include "tools/roles.h"

#include "data/schema.h"
#include "data/vbdboper.h"
#include "platform/transaction.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <optional>

namespace tools {

namespace {

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// A role name the scripts can carry unquoted and inside string literals alike.
bool validRoleName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return pattern.match(name).hasMatch();
}

QString optionValue(const QStringList& args, const QString& name, const QString& fallback)
{
    const int i = args.indexOf(name);
    if (i < 0)
        return fallback;
    return i + 1 < args.size() ? args.at(i + 1) : QString();
}

QString scriptFor(db::Engine engine)
{
    QString name;
    if (engine == db::Engine::PostgreSQL)
        name = QStringLiteral(":/roles/postgresql/roles.sql");
    else if (engine == db::Engine::SqlServer)
        name = QStringLiteral(":/roles/sqlserver/roles.sql");
    else
        return {};
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Why name may not be one of the two roles on this connection's database,
// or empty when it may: the script takes back everything the roles were given
// on the tables, so a name that is the owner's own login, another login or an
// all-powerful role would have its rights stripped.
QString unfitRole(db::Connection& c, const QString& name)
{
    db::Recordset rs;
    if (c.engine() == db::Engine::PostgreSQL) {
        rs.open(c,
                QStringLiteral("SELECT CASE WHEN n IN (current_user, session_user) THEN 'the login running this command' "
                               "WHEN n LIKE 'pg\\_%' OR n = 'public' THEN 'a role of PostgreSQL''s own' "
                               "WHEN EXISTS (SELECT 1 FROM pg_tables WHERE schemaname = current_schema() "
                               "AND tablename IN ('考生', '参数', '词典', '考场') AND tableowner = n) THEN 'the owner of the tables' "
                               "WHEN EXISTS (SELECT 1 FROM pg_roles WHERE rolname = n AND rolsuper) THEN 'a superuser' "
                               "WHEN EXISTS (SELECT 1 FROM pg_roles WHERE rolname = n AND rolcanlogin) THEN 'a login' "
                               "ELSE '' END FROM (SELECT CAST(? AS name) AS n) given"),
                {db::Param::textValue(name)});
    } else {
        rs.open(c,
                QStringLiteral("SELECT CASE WHEN ? = USER_NAME() THEN 'the user running this command' "
                               "WHEN EXISTS (SELECT 1 FROM sys.database_principals WHERE name = ? "
                               "AND (type <> 'R' OR is_fixed_role = 1 OR principal_id = 0)) "
                               "THEN 'a user or a fixed role' ELSE '' END"),
                {db::Param::textValue(name), db::Param::textValue(name)});
    }
    return rs.eof() ? QString() : rs.field(0).value().toString();
}

} // namespace

QStringList roleStatements(const QString& script, const QString& office, const QString& client)
{
    // Both names in one pass: replaced one after the other, an office role
    // named like the client's default would take the client's grants too.
    static const QRegularExpression roles(QStringLiteral("\\b(%1|%2)\\b").arg(kOfficeRole, kClientRole));
    QString text;
    text.reserve(script.size());
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = roles.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += QStringView(script).sliced(done, m.capturedStart() - done);
        text += m.capturedView() == kOfficeRole ? office : client;
        done = m.capturedEnd();
    }
    text += QStringView(script).sliced(done);
    return schema::splitStatements(text);
}

int createRoles(const QString& connectionString, const QStringList& args, QString* office, QString* client)
{
    *office = optionValue(args, QStringLiteral("--office-role"), kOfficeRole);
    *client = optionValue(args, QStringLiteral("--client-role"), kClientRole);
    for (const QString& name : {*office, *client}) {
        if (!validRoleName(name)) {
            err() << "quenmoor-admin init-db: a role name is lower-case letters, digits and '_', not starting with a digit: '"
                  << name << "'\n";
            return 2;
        }
    }
    if (*office == *client) {
        err() << "quenmoor-admin init-db: the office's and the client's roles must differ\n";
        return 2;
    }

    VBDbOper db;
    if (!db.OpenDataBase(connectionString, true)) {
        err() << "quenmoor-admin: cannot open the database\n";
        return 3;
    }
    db::Connection& c = db.Connection();
    const QString script = scriptFor(c.engine());
    if (script.isEmpty()) {
        err() << "quenmoor-admin init-db: this kind of database has no logins to limit (--roles works on PostgreSQL and SQL Server)\n";
        return 2;
    }
    try {
        for (const QString& name : {*office, *client}) {
            const QString why = unfitRole(c, name);
            if (!why.isEmpty()) {
                err() << "quenmoor-admin init-db: '" << name << "' is " << why
                      << ": the roles are group roles of their own (the script takes back what they hold)\n";
                return 2;
            }
        }
        // On PostgreSQL the whole script is one transaction: a statement
        // refused half-way leaves the rights as they were.
        std::optional<db::Transaction> whole;
        if (c.engine() == db::Engine::PostgreSQL)
            whole.emplace(c);
        for (const QString& s : roleStatements(script, *office, *client))
            c.execute(s);
        if (whole)
            whole->commit();
    } catch (const db::Error& e) {
        err() << "quenmoor-admin: creating the roles failed: " << e.description() << "\n";
        return 4;
    }
    return 0;
}

} // namespace tools
