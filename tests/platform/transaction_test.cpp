// Transactions of the data access layer on both engines: what a commit keeps,
// what a rollback or an uncommitted scope drops, and a session lost midway.
#include "support/dbfixture.h"

#include "platform/db.h"
#include "platform/transaction.h"

#include <QThread>

using testsupport::Engine;
using testsupport::TestDatabase;

namespace {

class TransactionTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        database = std::make_unique<TestDatabase>(GetParam());
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        database->exec(QStringLiteral("CREATE TABLE \"房间\" (\"号\" INTEGER NOT NULL PRIMARY KEY)"));
        conn.setConnectionString(database->connectionString());
        conn.setConnectionTimeout(5);
        conn.open();
    }

    void insert(int n)
    {
        conn.execute(QStringLiteral("INSERT INTO \"房间\" (\"号\") VALUES (?)"), {db::Param::numberValue(QString::number(n))});
    }

    // The rows as another session sees them.
    QList<int> rows() const
    {
        db::Connection other;
        other.setConnectionString(database->connectionString());
        other.open();
        db::Recordset rs;
        rs.open(other, QStringLiteral("SELECT \"号\" FROM \"房间\" ORDER BY \"号\""));
        QList<int> out;
        for (; !rs.eof(); rs.moveNext())
            out << rs.field(0).value().toInt();
        return out;
    }

    std::unique_ptr<TestDatabase> database;
    db::Connection conn;
};

TEST_P(TransactionTest, CommitKeepsEveryStatementAndRollbackNone)
{
    conn.beginTransaction();
    insert(1);
    insert(2);
    EXPECT_TRUE(conn.inTransaction());
    conn.commit();
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(rows(), (QList<int>{1, 2}));

    conn.beginTransaction();
    insert(3);
    conn.rollback();
    EXPECT_EQ(rows(), (QList<int>{1, 2}));

    // Autocommit is back after both.
    insert(4);
    EXPECT_EQ(rows(), (QList<int>{1, 2, 4}));
}

TEST_P(TransactionTest, AScopeLeftByAnErrorRollsBack)
{
    try {
        db::Transaction t(conn);
        insert(1);
        insert(1); // the key refuses it
        t.commit();
        FAIL() << "the second insert should have failed";
    } catch (const db::Error&) {
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_P(TransactionTest, ASecondBeginIsRefused)
{
    db::Transaction t(conn);
    EXPECT_THROW(conn.beginTransaction(), db::Error);
}

TEST(TransactionLost, ASessionEndedMidwayKeepsNothingAndIsNotResumedOnANewOne)
{
    TestDatabase database(Engine::PostgreSQL);
    if (!database.available())
        GTEST_SKIP() << database.unavailableReason().toStdString();
    database.exec(QStringLiteral("CREATE TABLE \"房间\" (\"号\" INTEGER NOT NULL PRIMARY KEY)"));
    db::Connection conn;
    conn.setConnectionString(database.connectionString());
    conn.open();
    db::Recordset pid;
    pid.open(conn, QStringLiteral("SELECT pg_backend_pid()"));
    const QString backend = pid.field(0).value().toString();

    conn.beginTransaction();
    conn.execute(QStringLiteral("INSERT INTO \"房间\" (\"号\") VALUES (1)"));
    database.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
    EXPECT_THROW(conn.execute(QStringLiteral("INSERT INTO \"房间\" (\"号\") VALUES (2)")), db::Error);
    EXPECT_THROW(conn.commit(), db::Error);
    EXPECT_FALSE(conn.inTransaction());

    conn.open();
    db::Recordset rs;
    rs.open(conn, QStringLiteral("SELECT count(*) FROM \"房间\""));
    EXPECT_EQ(rs.field(0).value().toInt(), 0);
}

// A session the server ended while it sat idle is not the statement's
// fault: the next statement runs once, on a new session. A session ended
// while idle in a transaction takes the transaction with it: its next
// statement and its commit fail (the driver would take the commit for one
// with nothing to do), and the session is known to be gone.
TEST(SessionEndedWhileIdle, TheNextStatementRunsOnANewSession)
{
    TestDatabase database(Engine::PostgreSQL);
    if (!database.available())
        GTEST_SKIP() << database.unavailableReason().toStdString();
    database.exec(QStringLiteral("CREATE TABLE \"房间\" (\"号\" INTEGER NOT NULL PRIMARY KEY)"));
    struct Case {
        const char* name;
        QString setting; // ends the session after a second of idleness
    };
    const Case cases[] = {
        {"IdleSession", QStringLiteral("SET idle_session_timeout = '1s'")},
        {"IdleInTransaction", QStringLiteral("SET idle_in_transaction_session_timeout = '1s'")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Connection conn;
        conn.setConnectionString(database.connectionString());
        conn.open();
        conn.execute(c.setting);
        const bool inTransaction = c.setting.contains(QLatin1String("transaction"));
        if (inTransaction) {
            conn.beginTransaction();
            conn.execute(QStringLiteral("INSERT INTO \"房间\" (\"号\") VALUES (100)"));
        }
        QThread::msleep(2500);
        if (inTransaction) {
            EXPECT_THROW(conn.execute(QStringLiteral("INSERT INTO \"房间\" (\"号\") VALUES (101)")), db::Error);
            EXPECT_THROW(conn.commit(), db::Error);
            EXPECT_FALSE(conn.inTransaction());
            EXPECT_EQ(conn.state(), 0) << "the session is known to be gone";
            conn.open();
        }
        ++n;
        // Sent as it stands: psqlODBC reports the end of the session to a
        // statement with bound values as a broken link (08S01), which may
        // have taken the statement, and that one then fails once.
        EXPECT_NO_THROW(conn.execute(QStringLiteral("INSERT INTO \"房间\" (\"号\") VALUES (%1)").arg(n)));
        db::Recordset rs;
        rs.open(conn, QStringLiteral("SELECT count(*) FROM \"房间\""));
        EXPECT_EQ(rs.field(0).value().toInt(), n) << "each insert ran once, and nothing of the lost transaction";
    }
}

QUENMOOR_ON_BOTH_ENGINES(TransactionTest);

} // namespace
