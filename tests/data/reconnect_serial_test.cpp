// Losing the PostgreSQL server under a running connection: a restart is
// bridged by reconnecting and sending the statement again once; a stopped
// server fails the statement (one box when prompted) until it is back.
#include "support/dbfixture.h"

#include <QProcess>

namespace {

class ReconnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctl = qEnvironmentVariable("QUENMOOR_TEST_PG_CTL");
        if (ctl.isEmpty() || qEnvironmentVariableIsEmpty("QUENMOOR_TEST_PG"))
            GTEST_SKIP() << "needs QUENMOOR_TEST_PG and QUENMOOR_TEST_PG_CTL (./test.sh sets them)";
        database = std::make_unique<testsupport::TestDatabase>(testsupport::Engine::PostgreSQL);
        ASSERT_TRUE(database->available()) << database->unavailableReason().toStdString();
        database->exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        ASSERT_TRUE(oper.OpenDataBase(database->connectionString(), false));
    }
    void TearDown() override
    {
        if (!ctl.isEmpty())
            server(QStringLiteral("start")); // whatever happened, leave it running
    }
    void server(const QString& verb)
    {
        QProcess p;
        p.start(ctl, {verb});
        ASSERT_TRUE(p.waitForFinished(120000));
        if (verb != QLatin1String("start")) {
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }

    QString ctl;
    std::unique_ptr<testsupport::TestDatabase> database;
    VBDbOper oper;
    platform::ScopedMessageRecorder boxes;
};

TEST_F(ReconnectTest, QueryRightAfterARestartSucceeds)
{
    ASSERT_TRUE(oper.Query(QStringLiteral("insert into t values (1)")));
    server(QStringLiteral("restart"));
    // The connection still looks alive; the statement finds it dead, and
    // since the server never took it, it is sent again on a new connection.
    EXPECT_TRUE(oper.Query(QStringLiteral("insert into t values (2)"), nullptr, true));
    auto rs = oper.QueryR(QStringLiteral("select * from t"), true);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 2); // sent once more, run once
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ReconnectTest, StoppedServerFailsOnceThenRecovers)
{
    ASSERT_TRUE(oper.Query(QStringLiteral("select * from t")));
    server(QStringLiteral("stop"));
    db::Recordset rs;
    EXPECT_FALSE(oper.Query(QStringLiteral("select * from t"), &rs, true));
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(oper.Connection().state(), 0);
    server(QStringLiteral("start"));
    EXPECT_TRUE(oper.Query(QStringLiteral("select * from t"), &rs, true));
    EXPECT_EQ(rs.state(), 1);
    EXPECT_EQ(boxes.shown.size(), 1);
}

} // namespace
