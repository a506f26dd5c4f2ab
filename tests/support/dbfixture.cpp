/*
 * Prepares a private database in a constructor, hands out its connection string, and removes a
 * PostgreSQL schema again in the destructor. Setup statements go through run(), which opens a
 * connection for each one, so they share no session or transaction with the code under test. An
 * engine that cannot be reached is recorded as a reason instead of thrown, and callers must check
 * available() before using the connection string. EngineTest builds on this and adds an open
 * VBDbOper and a message recorder.
 */
#include "support/dbfixture.h"

#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace testsupport {

// The result becomes part of the test's name, where googletest accepts only letters, digits and
// underscores.
std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

QString pgSetting(const QString& key)
{
    const QString s = qEnvironmentVariable("QUENMOOR_TEST_PG");
    for (const QString& part : s.split(QLatin1Char(';'))) {
        // Splitting at the first '=' lets a value contain more of them: Pwd={a=b} yields a=b once
        // the braces are off. A part with no key before the '=' is skipped.
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            QString v = part.mid(eq + 1).trimmed();
            if (v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}')))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

namespace {

void run(const QString& connectionString, const QString& sql)
{
    db::Connection c;
    c.setConnectionString(connectionString);
    c.setConnectionTimeout(5);
    c.open();
    c.execute(sql);
}

} // namespace

TestDatabase::TestDatabase(Engine engine) : m_engine(engine)
{
    if (engine == Engine::SQLite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_sqliteFile = m_dir->filePath(QStringLiteral("test.db"));
        m_connectionString = QStringLiteral("Driver=SQLite3;Database=%1;").arg(m_sqliteFile);
        m_available = true;
        return;
    }
    m_pgBase = qEnvironmentVariable("QUENMOOR_TEST_PG");
    if (m_pgBase.isEmpty()) {
        m_reason = QStringLiteral("QUENMOOR_TEST_PG is not set (./test.sh sets it)");
        return;
    }
    // Process id and random number keep test processes running side by side apart. The name has
    // only lower-case letters, digits and underscores, so the SQL can use it unquoted.
    m_schema = QStringLiteral("t_%1_%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QRandomGenerator::global()->generate64() % 1000000000000ULL);
    // This also tests whether the server can be reached.
    try {
        run(m_pgBase, QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
    } catch (const db::Error& e) {
        m_reason = e.description();
        return;
    }
    // Each session opened with this string starts in the new schema, so unqualified table names
    // land there and not in another test's.
    m_connectionString = m_pgBase + QStringLiteral(";ConnSettings={SET search_path TO %1}").arg(m_schema);
    m_available = true;
}

TestDatabase::~TestDatabase()
{
    // The name is empty for SQLite, whose file goes with m_dir. An error must not leave a
    // destructor, as that would end the whole test program.
    if (!m_schema.isEmpty()) {
        try {
            run(m_pgBase, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        } catch (const db::Error&) {
            // The server may be down after a reconnection test; the data
            // folder goes with the server anyway.
        }
    }
}

QString TestDatabase::odbcIniSection() const
{
    if (m_engine == Engine::SQLite)
        return QStringLiteral("Driver = SQLite3\nDatabase = %1\n").arg(m_sqliteFile);
    return QStringLiteral("Driver = PostgreSQL Unicode\nServername = %1\nPort = %2\nDatabase = %3\nBoolsAsChar = 0\nConnSettings = SET search_path TO %4\n")
        .arg(pgSetting(QStringLiteral("Server")), pgSetting(QStringLiteral("Port")),
             pgSetting(QStringLiteral("Database")), m_schema);
}

QString TestDatabase::user() const
{
    return m_engine == Engine::SQLite ? QStringLiteral("demo") : pgSetting(QStringLiteral("Uid"));
}

QString TestDatabase::password() const
{
    return m_engine == Engine::SQLite ? QStringLiteral("demo") : pgSetting(QStringLiteral("Pwd"));
}

void TestDatabase::exec(const QString& sql)
{
    try {
        run(m_connectionString, sql);
    } catch (const db::Error& e) {
        ADD_FAILURE() << "setup statement failed: " << sql.toStdString() << "\n" << e.description().toStdString();
    }
}

// A failed ASSERT returns from this function only; the calling test carries on unless it checks
// for the failure itself.
void TestDatabase::loadSchema(bool sample)
{
    VBDbOper oper;
    QString error;
    ASSERT_TRUE(oper.OpenDataBase(m_connectionString, false)) << "cannot open the test database";
    ASSERT_TRUE(schema::create(oper, sample, &error)) << error.toStdString();
}

void EngineTest::SetUp()
{
    database = std::make_unique<TestDatabase>(GetParam());
    if (!database->available())
        GTEST_SKIP() << database->unavailableReason().toStdString();
    // The recorder comes before the open, so that a message box raised by opening is caught too.
    boxes = std::make_unique<platform::ScopedMessageRecorder>();
    oper = std::make_unique<VBDbOper>();
    ASSERT_TRUE(oper->OpenDataBase(database->connectionString(), false)) << "cannot open the test database";
}

void EngineTest::TearDown()
{
    // The session is closed before the schema is dropped: locks it still held would make the DROP
    // wait.
    oper.reset();
    boxes.reset();
    database.reset();
}

} // namespace testsupport
