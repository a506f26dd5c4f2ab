// The PostgreSQL server goes away under a running login window: the look-ups
// cannot run, which the window says in its prompt without taking the number
// for an unregistered one; once the server is back, the next try reconnects.
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "app/passwords.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString kPromptFound = QStringLiteral("提示:已找到您的报名信息,请输入密码！");
const QString kPromptNoDatabase = QStringLiteral("提示:无法连接数据库,请稍后重试！");
// Seventeen digits and an X make 18 characters; the window looks up only numbers of 15 or 18, so a
// shorter sample would never reach the server.
const QString kNumber = QStringLiteral("15010219850505432X");

// Runs one login window against a server that server() can stop and start through the program
// named in ctl. The applicant's row is stored before the window opens, so a prompt other than
// kPromptFound comes from the connection and not from a missing row.
class LoginReconnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctl = qEnvironmentVariable("QUENMOOR_TEST_PG_CTL");
        if (ctl.isEmpty() || qEnvironmentVariableIsEmpty("QUENMOOR_TEST_PG"))
            GTEST_SKIP() << "needs QUENMOOR_TEST_PG and QUENMOOR_TEST_PG_CTL (./test.sh sets them)";
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QApplication::setQuitOnLastWindowClosed(false);
        database = std::make_unique<testsupport::TestDatabase>(testsupport::Engine::PostgreSQL);
        ASSERT_TRUE(database->available()) << database->unavailableReason().toStdString();
        database->loadSchema(false);
        database->exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\") VALUES ('%1', '%2')")
                           .arg(kNumber, passwords::hash(QStringLiteral("pw"))));
        ASSERT_TRUE(oper.OpenDataBase(database->connectionString(), false));
        window = std::make_unique<frmLogin>(oper);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // GoogleTest calls this after a skipped or failed SetUp too, hence the check of ctl. The
    // server is started first, so that the clean-up and later tests find it running.
    void TearDown() override
    {
        if (!ctl.isEmpty())
            server(QStringLiteral("start")); // whatever happened, leave it running
        // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the
        // loop.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmMain*>(w))
                delete w;
        }
        window.reset();
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on with its next line.
    void server(const QString& verb)
    {
        QProcess p;
        p.start(ctl, {verb});
        ASSERT_TRUE(p.waitForFinished(120000));
        // Starting a server that runs already fails harmlessly.
        if (verb != QLatin1String("start")) {
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }
    QLineEdit* text(int n) const { return window->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(n)); }
    QString prompt() const { return window->findChild<QLabel*>(QStringLiteral("Label1"))->text(); }
    // The click puts the focus in Text1, wherever an earlier call left it, so that the Tab really
    // leaves the field and runs the look-up. setText replaces the old number instead of appending
    // to it.
    void leaveNumberField()
    {
        QTest::mouseClick(text(1), Qt::LeftButton);
        text(1)->setText(kNumber);
        QTest::keyClick(text(1), Qt::Key_Tab);
    }
    static bool handedOver()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmMain*>(w) && w->isVisible())
                return true;
        }
        return false;
    }

    QString ctl;
    std::unique_ptr<testsupport::TestDatabase> database;
    platform::ScopedMessageRecorder boxes;
    VBDbOper oper;
    // Declared last and so destroyed first: the window is built on oper, which has to outlive it.
    std::unique_ptr<frmLogin> window;
};

TEST_F(LoginReconnectTest, StoppedServerIsReportedInThePromptAndTheNextTryAfterItsReturnWorks)
{
    // This look-up succeeds first, so the stop below hits a connection already in use.
    leaveNumberField();
    ASSERT_EQ(prompt(), kPromptFound);

    server(QStringLiteral("stop"));
    leaveNumberField();
    EXPECT_EQ(prompt(), kPromptNoDatabase);
    EXPECT_FALSE(text(3)->isVisible()) << "not taken for an unregistered number";
    // An empty password would be refused with a prompt of its own before any look-up.
    text(2)->setText(QStringLiteral("pw"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(prompt(), kPromptNoDatabase);
    EXPECT_FALSE(handedOver());
    EXPECT_TRUE(window->isVisible()) << "the window stays usable";
    EXPECT_TRUE(boxes.shown.isEmpty()) << "the look-ups show no box";

    server(QStringLiteral("start"));
    leaveNumberField();
    EXPECT_EQ(prompt(), kPromptFound);
    // Text2 still holds "pw" from the failed try, and with Text3 hidden for a known number, Enter
    // here logs in.
    QTest::keyClick(text(2), Qt::Key_Return);
    EXPECT_TRUE(handedOver());
}

} // namespace
