// init-db --roles: runs the engine's roles script under the owner's login.
#include "tools/roles.h"

#include "data/schema.h"
#include "data/vbdboper.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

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
        for (const QString& s : roleStatements(script, *office, *client))
            c.execute(s);
    } catch (const db::Error& e) {
        err() << "quenmoor-admin: creating the roles failed: " << e.description() << "\n";
        return 4;
    }
    return 0;
}

} // namespace tools
