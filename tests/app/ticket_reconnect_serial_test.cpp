// The PostgreSQL server goes away before the applicant clicks "打印准考证":
// the join cannot run, which the status line says, and nothing else changes;
// once the server is back, the next click reconnects and prints.
#include "app/examparams.h"
#include "app/lookandfeel.h"
#include "app/ticketprint.h"
#include "platform/messagebox.h"
#include "platform/printer.h"
#include "platform/widgets/printer.h"
#include "support/dbfixture.h"
#include "support/printqueue.h"
#include "ticket_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>

using namespace tickettest;

namespace {

// Stops and starts the PostgreSQL server around two print attempts made with the same VBDbOper.
// SetUp connects and stores the applicant while the server is up; the test then prints once
// without it and once after its return, checking controls, boxes, jobs and the row. TearDown
// starts the server again even when the test failed halfway.
class TicketReconnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctl = qEnvironmentVariable("QUENMOOR_TEST_PG_CTL");
        // Without the control program the test could not bring back a server it had stopped, so it
        // needs both variables.
        if (ctl.isEmpty() || qEnvironmentVariableIsEmpty("QUENMOOR_TEST_PG"))
            GTEST_SKIP() << "needs QUENMOOR_TEST_PG and QUENMOOR_TEST_PG_CTL (./test.sh sets them)";
        queue = std::make_unique<testsupport::TestPrintQueue>();
        if (!queue->available())
            GTEST_SKIP() << queue->unavailableReason().toStdString();
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        database = std::make_unique<testsupport::TestDatabase>(testsupport::Engine::PostgreSQL);
        // An assertion and not a skip: the environment has promised a server, so a missing one is
        // a failure.
        ASSERT_TRUE(database->available()) << database->unavailableReason().toStdString();
        database->loadSchema(true);
        insertApplicant(*database, 1, 5);
        ASSERT_TRUE(oper.OpenDataBase(database->connectionString(), false));
        examparams::set(QStringLiteral("2027年3月20日"), QStringLiteral("上午9:00-11:30"), QStringLiteral("打印准考证"));
        installed = std::make_unique<platform::ScopedPrinter>(printer);
    }
    void TearDown() override
    {
        // ctl is empty when SetUp skipped for lack of it, and there is then nothing to start.
        if (!ctl.isEmpty())
            server(QStringLiteral("start")); // whatever happened, leave it running
        installed.reset();
        examparams::set({}, {}, {});
    }
    void server(const QString& verb)
    {
        QProcess p;
        p.start(ctl, {verb});
        ASSERT_TRUE(p.waitForFinished(120000));
        // The exit code of "start" is not checked, because TearDown also calls it when the server
        // is already running.
        if (verb != QLatin1String("start")) {
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }
    void print()
    {
        ticketprint::PrintTicket(oper, kNumber, *desk.Command9, *desk.Picture6, *desk.Picture7, *desk.Image1,
                                 *desk.Label6);
    }

    QString ctl;
    std::unique_ptr<testsupport::TestPrintQueue> queue;
    std::unique_ptr<testsupport::TestDatabase> database;
    platform::ScopedMessageRecorder boxes;
    VBDbOper oper;
    Desk desk;
    platform::widgets::QtPrinter printer;
    // Declared after the printer it refers to, so that it is destroyed first.
    std::unique_ptr<platform::ScopedPrinter> installed;
};

TEST_F(TicketReconnectTest, LostConnectionIsSaidInTheStatusLineAndTheClickAfterTheServersReturnPrints)
{
    // This cuts the connection that oper opened in SetUp.
    server(QStringLiteral("stop"));
    print();
    EXPECT_EQ(desk.Label6->text(), QStringLiteral("提示:无法连接数据库,请稍后重试！"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_EQ(desk.Command9->text(), QStringLiteral("打印准考证"));
    EXPECT_TRUE(desk.Command9->isEnabled());
    EXPECT_TRUE(queue->jobs().isEmpty());

    server(QStringLiteral("start"));
    // Read through a new connection, so it also shows that the server answers again; an unreadable
    // row would not equal false.
    EXPECT_EQ(printedFlag(*database), false) << "the row is unchanged";
    // The test does not reopen oper, so the reconnection has to happen within the print action.
    print();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_EQ(queue->waitForJobs(1).size(), 1);
    EXPECT_EQ(printedFlag(*database), true);
}

} // namespace
