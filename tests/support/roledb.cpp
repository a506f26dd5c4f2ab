/*
 * Sets up a PostgreSQL schema with two roles and a login in each. The constructor takes the
 * schema's name as prefix for all role and login names, lets the admin program create tables and
 * roles, then adds the logins and composes their connection strings. m_prefix has to be set before
 * initDb, clientRole or officeRole is used. The destructor works backwards: schema, logins, roles.
 */
#include "support/roledb.h"

#include "support/programs.h"

namespace testsupport {

namespace {

const QString kClientPassword = QStringLiteral("client-pw");
const QString kOfficePassword = QStringLiteral("office-pw");

} // namespace

RoleDatabase::RoleDatabase(QString adminProgram)
    : m_admin(std::move(adminProgram)), m_database(std::make_unique<TestDatabase>(Engine::PostgreSQL))
{
    // Each early return leaves m_available false and m_reason filled in.
    if (!m_database->available()) {
        m_reason = m_database->unavailableReason();
        return;
    }
    m_prefix = m_database->schemaName();
    QString err;
    if (initDb(&err) != 0) {
        m_reason = QStringLiteral("init-db --roles failed: ") + err;
        return;
    }
    m_database->exec(QStringLiteral("CREATE ROLE %1_client_login LOGIN PASSWORD '%2' IN ROLE %3")
                         .arg(m_prefix, kClientPassword, clientRole()));
    m_database->exec(QStringLiteral("CREATE ROLE %1_office_login LOGIN PASSWORD '%2' IN ROLE %3")
                         .arg(m_prefix, kOfficePassword, officeRole()));
    m_client = loginString(m_prefix + QStringLiteral("_client_login"), kClientPassword);
    m_office = loginString(m_prefix + QStringLiteral("_office_login"), kOfficePassword);
    m_available = true;
}

RoleDatabase::~RoleDatabase()
{
    // The schema goes first, and with it every privilege the roles hold.
    m_database.reset();
    // An empty prefix means the constructor stopped before any role could be made.
    if (m_prefix.isEmpty())
        return;
    try {
        // m_database is gone by now, so the drops need a connection of their own. IF EXISTS covers
        // a constructor that stopped after a failed init-db, when some of the four names may be
        // missing.
        db::Connection c;
        c.setConnectionString(qEnvironmentVariable("QUENMOOR_TEST_PG"));
        c.setConnectionTimeout(5);
        c.open();
        for (const QString& role : {m_prefix + QStringLiteral("_client_login"), m_prefix + QStringLiteral("_office_login"),
                                    clientRole(), officeRole()})
            c.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    } catch (const db::Error&) {
        // The server may be down after a fault test; its data folder goes with it.
    }
}

int RoleDatabase::initDb(QString* err) const
{
    const ProgramRun r = runProgram(m_admin, {QStringLiteral("init-db"), QStringLiteral("--odbc"),
                                                     m_database->connectionString(), QStringLiteral("--sample"),
                                                     QStringLiteral("--roles"), QStringLiteral("--office-role"),
                                                     officeRole(), QStringLiteral("--client-role"), clientRole()});
    if (err)
        *err = r.errText();
    return r.exitCode;
}

// The search_path setting makes unqualified table names resolve in this fixture's schema for the
// login.
QString RoleDatabase::loginString(const QString& user, const QString& password) const
{
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd={%5};BoolsAsChar=0;"
                          "ConnSettings={SET search_path TO %6}")
        .arg(pgSetting(QStringLiteral("Server")), pgSetting(QStringLiteral("Port")), pgSetting(QStringLiteral("Database")),
             user, password, m_database->schemaName());
}

} // namespace testsupport
