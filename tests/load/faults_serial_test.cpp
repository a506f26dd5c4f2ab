// Faults under load, at small scale: the server restarted under running
// applicants, a client process killed in the middle of a submission, and a
// transaction whose link is lost. Serial: they restart the shared server.
#include "support/dbfixture.h"

#include "load/applicant.h"
#include "load/form.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kId = load::applicantNumber(1);

class Faults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctl = qEnvironmentVariable("QUENMOOR_TEST_PG_CTL");
        if (ctl.isEmpty() || qEnvironmentVariableIsEmpty("QUENMOOR_TEST_PG"))
            GTEST_SKIP() << "needs QUENMOOR_TEST_PG and QUENMOOR_TEST_PG_CTL (./test.sh sets them)";
        database = std::make_unique<testsupport::TestDatabase>(testsupport::Engine::PostgreSQL);
        ASSERT_TRUE(database->available()) << database->unavailableReason().toStdString();
    }
    void TearDown() override
    {
        if (!ctl.isEmpty()) {
            QProcess p;
            p.start(ctl, {QStringLiteral("start")}); // whatever happened, leave it running
            p.waitForFinished(120000);
        }
    }

    // quenmoor-load on this test's schema, as a process of its own.
    void startLoad(QProcess& p, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), testsupport::pgSetting(QStringLiteral("Pwd")));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUENMOOR_LOAD_BINARY),
                QStringList{QStringLiteral("--port"), testsupport::pgSetting(QStringLiteral("Port")),
                            QStringLiteral("--database"), testsupport::pgSetting(QStringLiteral("Database")),
                            QStringLiteral("--user"), testsupport::pgSetting(QStringLiteral("Uid")),
                            QStringLiteral("--schema"), database->schemaName(), QStringLiteral("--race"),
                            QStringLiteral("0")}
                    + args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // The version whose form and photo the row holds whole; 0 for the row
    // as registration left it, -1 for anything else (a mixture).
    int wholeVersion(int upTo, int photoBytes)
    {
        VBDbOper db;
        if (!db.OpenDataBase(database->connectionString(), false))
            return -2;
        QStringList columns;
        for (const QString& c : load::formColumns())
            columns << db.QuoteName(c);
        auto rs = db.QueryR(QStringLiteral("select %1, \"照片\" from \"考生\" where \"身份证号码\" = ?").arg(columns.join(QLatin1Char(','))),
                            false, {db::Param::textValue(kId)});
        if (!rs || rs->eof())
            return -2;
        QStringList values;
        for (int c = 0; c < load::formColumns().size(); ++c)
            values << rs->field(c).value().toString();
        const QByteArray photo = rs->field(int(load::formColumns().size())).value().toByteArray();
        if (photo.isEmpty() && values.count(QString()) == values.size() - 1)
            return 0;
        for (int v = 1; v <= upTo; ++v) {
            if (values == load::formValues(kId, quint64(v)) && photo == load::photo(kId, quint64(v), photoBytes))
                return v;
        }
        return -1;
    }

    QString ctl;
    std::unique_ptr<testsupport::TestDatabase> database;
};

TEST_F(Faults, ServerRestartedUnderRunningApplicants)
{
    QProcess load;
    startLoad(load, {QStringLiteral("--applicants"), QStringLiteral("4"), QStringLiteral("--seconds"), QStringLiteral("8"),
                     QStringLiteral("--photo-kb"), QStringLiteral("50"), QStringLiteral("--restart-at"), QStringLiteral("3"),
                     QStringLiteral("--restart-command"), ctl + QStringLiteral(" restart")});
    // The run stops by itself; a client hanging past its end fails it.
    ASSERT_TRUE(load.waitForFinished(180000));
    const QString output = QString::fromUtf8(load.readAll());
    // Every submission reported as successful is there, none reported as
    // failed left a trace, and every registration left its row.
    EXPECT_EQ(load.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("checks passed"))) << output.toStdString();
    const QRegularExpressionMatch back = QRegularExpression(QStringLiteral("throughput back ([0-9.]+) s")).match(output);
    ASSERT_TRUE(back.hasMatch()) << output.toStdString();
    EXPECT_LE(back.captured(1).toDouble(), 10.0) << output.toStdString();
}

// A restart that did not happen fails the run: its checks say nothing of
// one, and throughput "back" at once would read as a quick recovery.
TEST_F(Faults, ARestartThatDidNotHappenFailsTheRun)
{
    for (const QString& command : {QStringLiteral("false"), QStringLiteral("/nonexistent/restart")}) {
        SCOPED_TRACE(command.toStdString());
        QProcess load;
        startLoad(load, {QStringLiteral("--applicants"), QStringLiteral("2"), QStringLiteral("--seconds"), QStringLiteral("2"),
                         QStringLiteral("--restart-at"), QStringLiteral("1"), QStringLiteral("--restart-command"), command});
        ASSERT_TRUE(load.waitForFinished(120000));
        const QString output = QString::fromUtf8(load.readAll());
        EXPECT_NE(load.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("CHECK FAILED: the restart command"))) << output.toStdString();
    }
}

TEST_F(Faults, ClientKilledBetweenTheUpdateAndThePhoto)
{
    constexpr int kPhoto = 20 * 1024;
    database->loadSchema(true);
    load::Applicant own(database->connectionString());
    ASSERT_TRUE(own.connect());
    ASSERT_TRUE(own.registerAccount(kId, QStringLiteral("$argon2id$x")));
    ASSERT_EQ(own.submit(kId, load::formValues(kId, 1), load::photo(kId, 1, kPhoto)), load::Applicant::Submitted::Ok);

    QProcess load;
    startLoad(load, {QStringLiteral("--applicants"), QStringLiteral("1"), QStringLiteral("--seconds"), QStringLiteral("60"),
                     QStringLiteral("--mix"), QStringLiteral("submit=1"), QStringLiteral("--photo-kb"), QStringLiteral("20"),
                     QStringLiteral("--keep-rows"), QStringLiteral("--first-version"), QStringLiteral("2"),
                     QStringLiteral("--pause-after-update")});
    QByteArray seen;
    while (!seen.contains("updated\n") && load.state() == QProcess::Running) {
        load.waitForReadyRead(1000);
        seen += load.readAll();
    }
    ASSERT_TRUE(seen.contains("updated\n")) << seen.toStdString();
    // The new form is written but not committed: nobody else sees it.
    EXPECT_EQ(wholeVersion(2, kPhoto), 1);
    load.kill(); // SIGKILL, to this process alone
    ASSERT_TRUE(load.waitForFinished(10000));

    // The server rolls the half-done submission back: the old form and photo.
    EXPECT_EQ(wholeVersion(2, kPhoto), 1);
    // And the row is free again for the next submission.
    ASSERT_EQ(own.submit(kId, load::formValues(kId, 3), load::photo(kId, 3, kPhoto)), load::Applicant::Submitted::Ok);
    EXPECT_EQ(wholeVersion(3, kPhoto), 3);
}

TEST_F(Faults, ClientKilledAtAnyPointOfItsSubmissions)
{
    constexpr int kPhoto = 20 * 1024;
    database->loadSchema(true);
    load::Applicant own(database->connectionString());
    ASSERT_TRUE(own.connect());
    ASSERT_TRUE(own.registerAccount(kId, QStringLiteral("$argon2id$x")));
    int first = 1;
    for (int delayMs : {0, 15, 40, 90, 150, 300}) {
        QProcess load;
        startLoad(load, {QStringLiteral("--applicants"), QStringLiteral("1"), QStringLiteral("--seconds"), QStringLiteral("30"),
                         QStringLiteral("--mix"), QStringLiteral("submit=1"), QStringLiteral("--photo-kb"), QStringLiteral("20"),
                         QStringLiteral("--keep-rows"), QStringLiteral("--first-version"), QString::number(first)});
        // Killed while it submits: counted from its first submission in,
        // however long the process took to start.
        QElapsedTimer started;
        started.start();
        while (wholeVersion(first + 2000, kPhoto) < first && started.elapsed() < 30000)
            QThread::msleep(20);
        ASSERT_GE(wholeVersion(first + 2000, kPhoto), first) << "no submission within 30 s";
        QThread::msleep(ulong(delayMs));
        load.kill();
        ASSERT_TRUE(load.waitForFinished(10000));
        // Whatever the moment, the row holds one submission of this run whole.
        EXPECT_GE(wholeVersion(first + 2000, kPhoto), first) << "killed " << delayMs << " ms after a submission";
        first += 2000;
    }
}

TEST_F(Faults, ATransactionLosesItsLinkInARestart)
{
    database->exec(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b VARCHAR(10))"));
    database->exec(QStringLiteral("INSERT INTO t VALUES (1, 'old')"));
    VBDbOper oper;
    ASSERT_TRUE(oper.OpenDataBase(database->connectionString(), false));
    ASSERT_TRUE(oper.BeginTrans());
    ASSERT_TRUE(oper.Query(QStringLiteral("update t set b = 'new' where a = 1")));
    QProcess p;
    p.start(ctl, {QStringLiteral("restart")});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Nothing is sent again on a new link: the rest of the transaction
    // fails, every statement of it, not only the first.
    EXPECT_FALSE(oper.Query(QStringLiteral("insert into t values (2, 'two')")));
    EXPECT_FALSE(oper.Query(QStringLiteral("insert into t values (3, 'three')")));
    EXPECT_FALSE(oper.CommitTrans());
    oper.RollbackTrans();
    auto rs = oper.QueryR(QStringLiteral("select b from t order by a"));
    ASSERT_TRUE(rs && !rs->eof());
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->field(0).value().toString(), QStringLiteral("old"));
}

} // namespace
