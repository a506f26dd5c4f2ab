// A PostgreSQL backend that stops answering in the middle of a session (the
// test stops it with SIGSTOP and resumes it afterwards): the statement fails
// after the query time-out like any failed statement, once reported, and the
// next statement after the server is back runs on a new connection.
#include "support/dbfixture.h"
#include "support/scoped.h"

#include "platform/db.h"
#include "platform/transaction.h"

#include <QElapsedTimer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <signal.h>

namespace {

// Stops a server process for as long as it lives.
class Stopped {
public:
    explicit Stopped(qint64 pid) : m_pid(pid) { m_stopped = kill(pid_t(pid), SIGSTOP) == 0; }
    ~Stopped() { resume(); }
    bool stopped() const { return m_stopped; }
    void resume()
    {
        if (m_stopped)
            kill(pid_t(m_pid), SIGCONT);
        m_stopped = false;
    }

private:
    qint64 m_pid;
    bool m_stopped = false;
};

class StoppedBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUENMOOR_TEST_PG"))
            GTEST_SKIP() << "needs QUENMOOR_TEST_PG (./test.sh sets it)";
        hadSetting = qEnvironmentVariableIsSet("QUENMOOR_QUERY_TIMEOUT");
        savedSetting = qgetenv("QUENMOOR_QUERY_TIMEOUT");
        qputenv("QUENMOOR_QUERY_TIMEOUT", "2");
        database = std::make_unique<testsupport::TestDatabase>(testsupport::Engine::PostgreSQL);
        ASSERT_TRUE(database->available()) << database->unavailableReason().toStdString();
        database->exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        ASSERT_TRUE(oper.OpenDataBase(database->connectionString(), false));
        ASSERT_EQ(oper.Connection().queryTimeout(), 2);
    }
    void TearDown() override
    {
        if (hadSetting)
            qputenv("QUENMOOR_QUERY_TIMEOUT", savedSetting);
        else
            qunsetenv("QUENMOOR_QUERY_TIMEOUT");
    }

    qint64 backend()
    {
        auto rs = oper.QueryR(QStringLiteral("select pg_backend_pid()"));
        return rs && !rs->eof() ? rs->field(0).value().toLongLong() : 0;
    }

    bool hadSetting = false;
    QByteArray savedSetting;
    std::unique_ptr<testsupport::TestDatabase> database;
    VBDbOper oper;
    platform::ScopedMessageRecorder boxes;
};

TEST_F(StoppedBackendTest, StatementFailsAfterTheTimeoutAndTheNextRunsOnceTheServerIsBack)
{
    struct Case {
        const char* name;
        QString statement;
    };
    const Case cases[] = {
        {"query", QStringLiteral("select * from t")},
        {"command", QStringLiteral("insert into t values (1)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        const qint64 pid = backend();
        ASSERT_GT(pid, 0);
        Stopped stopped(pid);
        ASSERT_TRUE(stopped.stopped());
        QElapsedTimer timer;
        timer.start();
        db::Recordset rs;
        EXPECT_FALSE(oper.Query(c.statement, &rs, true));
        EXPECT_LT(timer.elapsed(), 25000);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("within 2 seconds"))) << boxes.shown[0].text.toStdString();
        EXPECT_EQ(oper.Connection().state(), 0);
        stopped.resume();

        EXPECT_TRUE(oper.Query(QStringLiteral("select * from t"), &rs, true));
        EXPECT_EQ(rs.state(), 1);
        EXPECT_NE(backend(), pid);
        EXPECT_EQ(boxes.shown.size(), 1);
    }
}

// The end of a transaction waits for the server no longer than a statement
// does: a commit that gets no answer fails and says its outcome is not known,
// a rollback gives up; either way the connection is closed, and the next
// statement runs on a new one once the server is back. (Should the wait not
// end, the server is resumed after 30 seconds, so that the test fails and
// does not hang.)
TEST_F(StoppedBackendTest, EndOfATransactionGivesUpAfterTheTimeout)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        boxes.shown.clear();
        const qint64 pid = backend();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(oper.BeginTrans(true));
        ASSERT_TRUE(oper.Query(QStringLiteral("insert into t values (7)"), nullptr, true));
        Stopped stopped(pid);
        ASSERT_TRUE(stopped.stopped());
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        std::thread guard([&] {
            std::unique_lock<std::mutex> l(lock);
            if (!ended.wait_for(l, std::chrono::seconds(30), [&] { return done; }))
                kill(pid_t(pid), SIGCONT);
        });
        QElapsedTimer timer;
        timer.start();
        if (commit) {
            EXPECT_FALSE(oper.CommitTrans(true));
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("is not known"))) << boxes.shown[0].text.toStdString();
        } else {
            oper.RollbackTrans();
            EXPECT_TRUE(boxes.shown.isEmpty());
        }
        const qint64 waited = timer.elapsed();
        {
            const std::lock_guard<std::mutex> l(lock);
            done = true;
        }
        ended.notify_one();
        guard.join();
        EXPECT_LT(waited, 25000);
        EXPECT_EQ(oper.Connection().state(), 0);
        EXPECT_FALSE(oper.Connection().inTransaction());
        stopped.resume();

        db::Recordset rs;
        EXPECT_TRUE(oper.Query(QStringLiteral("select count(*) from t"), &rs, true));
        EXPECT_NE(backend(), pid);
        // A stopped server may still read the commit it was sent once it goes
        // on: what a commit kept is not known, what a rollback kept is nothing.
        if (!commit)
            EXPECT_EQ(rs.field(0).value().toInt(), 0);
        oper.Query(QStringLiteral("delete from t"), nullptr, false);
    }
}

// A SQLite file with an empty table t, under a query time-out of the
// test's choosing, and connections to it.
class LockedSQLiteDatabase : public ::testing::Test {
protected:
    // The connection, opened with this connection time-out (0: the layer's).
    void connect(db::Connection& c, int connectionTimeout = 0) const
    {
        c.setConnectionString(database->connectionString());
        if (connectionTimeout > 0)
            c.setConnectionTimeout(connectionTimeout);
        c.open();
    }
    void useQueryTimeout(const char* seconds)
    {
        timeout = std::make_unique<testsupport::ScopedEnvironment>("QUENMOOR_QUERY_TIMEOUT", seconds);
        database = std::make_unique<testsupport::TestDatabase>(testsupport::Engine::SQLite);
        ASSERT_TRUE(database->available()) << database->unavailableReason().toStdString();
        database->exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    }

    std::unique_ptr<testsupport::ScopedEnvironment> timeout;
    std::unique_ptr<testsupport::TestDatabase> database;
};

// SQLite's driver would wait 100 seconds for another connection's lock, and
// takes no query time-out: a statement there waits no longer than the query
// time-out either, fails saying the database is locked, and the next one
// runs once the lock is gone.
TEST_F(LockedSQLiteDatabase, AStatementWaitsNoLongerThanTheQueryTimeout)
{
    useQueryTimeout("2");
    db::Connection holder;
    connect(holder);
    holder.beginTransaction();
    holder.execute(QStringLiteral("insert into t values (1)"));

    platform::ScopedMessageRecorder boxes;
    VBDbOper oper;
    ASSERT_TRUE(oper.OpenDataBase(database->connectionString(), true));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(oper.Query(QStringLiteral("insert into t values (2)"), nullptr, true));
    EXPECT_LT(timer.elapsed(), 20000);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("locked"))) << boxes.shown[0].text.toStdString();

    holder.rollback();
    EXPECT_TRUE(oper.Query(QStringLiteral("insert into t values (3)"), nullptr, true));
    auto rs = oper.QueryR(QStringLiteral("select a from t"));
    ASSERT_TRUE(rs && !rs->eof());
    EXPECT_EQ(rs->field(0).value().toInt(), 3);
    EXPECT_EQ(rs->recordCount(), 1);
}

// The open proves the file with a statement: another connection's exclusive
// lock is waited for no longer than the open may take (the connection
// time-out), and statements after it wait up to the query time-out.
TEST_F(LockedSQLiteDatabase, AnOpenWaitsNoLongerThanTheConnectionTimeoutAndLaterStatementsTheQueryTimeout)
{
    useQueryTimeout("6");
    db::Connection holder;
    connect(holder);
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));

    db::Connection late;
    QElapsedTimer timer;
    timer.start();
    try {
        connect(late, 1);
        ADD_FAILURE() << "the open went through a lock";
    } catch (const db::Error& e) {
        // Said as a lock, not as a file that holds no database.
        EXPECT_TRUE(e.description().contains(QStringLiteral("locked by another connection"))) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("not a SQLite database"))) << e.description().toStdString();
    }
    const qint64 openWait = timer.elapsed();
    EXPECT_LT(openWait, 4000) << "the open waited for the lock as long as a statement may";
    holder.execute(QStringLiteral("ROLLBACK"));

    late.open();
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    timer.restart();
    EXPECT_THROW(late.execute(QStringLiteral("insert into t values (1)")), db::Error);
    EXPECT_GE(timer.elapsed(), 4000) << "a statement waits up to the query time-out";
    holder.execute(QStringLiteral("ROLLBACK"));
    late.execute(QStringLiteral("insert into t values (2)"));
}

// Without a query time-out (0) a statement after the open waits for a lock
// as the driver does when told nothing, not the open's shorter wait.
TEST_F(LockedSQLiteDatabase, WithoutAQueryTimeoutAStatementWaitsForTheLockToGo)
{
    useQueryTimeout("0");
    db::Connection late;
    connect(late, 2);
    db::Connection holder;
    connect(holder);
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        holder.execute(QStringLiteral("ROLLBACK"));
    });
    EXPECT_NO_THROW(late.execute(QStringLiteral("insert into t values (1)")));
    release.join();
}

} // namespace
