// A password reset by the office (quenmoor-admin password reset) and the
// login window: the new password logs the applicant in, the old one no
// longer does. On SQLite and PostgreSQL.
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "platform/messagebox.h"
#include "support/dbfixture.h"
#include "support/programs.h"
#include "util/passwords.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::Engine;
using testsupport::TestDatabase;

namespace {

// The capital X matters: one test resets the account under a small x and a trailing blank, and
// expects this spelling back.
const QString kNumber = QStringLiteral("15010219850505432X");

// A test resets the one account through the admin program, a process of its own, and then tries
// passwords at a login window in this process. The two meet in the database alone.
class PasswordResetTest : public ::testing::TestWithParam<Engine> {
protected:
    // The database comes first because a skip returns from here at once. TearDown still runs then,
    // with the later pointers null, which reset() accepts.
    void SetUp() override
    {
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // Windows come and go while a test runs; by default Qt quits the application once the last
        // one is closed.
        QApplication::setQuitOnLastWindowClosed(false);
        database = std::make_unique<TestDatabase>(GetParam());
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        database->loadSchema(false);
        // "forgotten" is the old password the tests try again later, and 周五 is the name logIn
        // looks for in the main window's title.
        database->exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\") VALUES ('%1', '%2', '周五')")
                           .arg(kNumber, passwords::hash(QStringLiteral("forgotten"))));
        boxes = std::make_unique<platform::ScopedMessageRecorder>();
        oper = std::make_unique<VBDbOper>();
        ASSERT_TRUE(oper->OpenDataBase(database->connectionString(), false));
    }

    // Windows go before the VBDbOper the login window was given by reference, and the database
    // goes last, after the connection opened on it.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmMain*>(w))
                delete w;
        }
        window.reset();
        oper.reset();
        boxes.reset();
        database.reset();
    }

    testsupport::ProgramRun reset(const QByteArray& input, const QString& number = kNumber)
    {
        return testsupport::runProgram(testsupport::adminProgram(),
                                       {"password", "reset", number, "--odbc", database->connectionString()}, input);
    }

    // Logs in through a fresh login window; true when it handed over.
    bool logIn(const QString& password)
    {
        window = std::make_unique<frmLogin>(*oper);
        window->show();
        auto* number = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* secret = window->findChild<QLineEdit*>(QStringLiteral("Text2"));
        QTest::keyClicks(number, kNumber);
        QTest::keyClick(number, Qt::Key_Tab);
        // Chinese arrives through the input method.
        QInputMethodEvent commit;
        commit.setCommitString(password);
        QApplication::sendEvent(secret, &commit);
        // If the field dropped or changed a character, the refusal that follows would look like a
        // wrong password.
        EXPECT_EQ(secret->text(), password);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        // A main window left by an earlier success would be found here too, so within a test a
        // refused attempt has to come before a successful one.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* m = qobject_cast<frmMain*>(w); m && m->isVisible()) {
                EXPECT_EQ(m->windowTitle(), QStringLiteral("Quenmoor,欢迎您:[周五]"));
                return true;
            }
        }
        // No main window is not enough for a refusal: the prompt must also say that the password
        // was not valid.
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("提示:请输入有效密码！"));
        return false;
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<platform::ScopedMessageRecorder> boxes;
    std::unique_ptr<VBDbOper> oper;
    std::unique_ptr<frmLogin> window;
};

TEST_P(PasswordResetTest, TheNewPasswordLogsInAndTheOldOneNoLonger)
{
    // Blanks and Chinese are part of a password; only the line end is not.
    const QString fresh = QStringLiteral(" 新密码 Ab1 ");
    // The carriage return has to go along with the line feed. Were it kept, or the outer blanks
    // trimmed, the login with the same text below would fail.
    const testsupport::ProgramRun run = reset(fresh.toUtf8() + "\r\n");
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_FALSE(run.outText().contains(fresh)) << "the password is not echoed";

    EXPECT_FALSE(logIn(QStringLiteral("forgotten")));
    EXPECT_TRUE(logIn(fresh));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_P(PasswordResetTest, NumberTypedWithASmallLetterAndATrailingBlankResetsTheAccount)
{
    // The number is given as "...432x " but the row holds "...432X"; the login below types the
    // latter, so the reset must have reached that row.
    const testsupport::ProgramRun run = reset("Typed-2027\n", QStringLiteral("15010219850505432x "));
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_TRUE(run.outText().contains(QStringLiteral("the password of 15010219850505432X is reset"))) << run.outText().toStdString();
    EXPECT_TRUE(logIn(QStringLiteral("Typed-2027")));
}

TEST_P(PasswordResetTest, AfterAConnectionStringOnStandardInput)
{
    // With "-" the first input line is the connection string and the second the password, so
    // reading the first must not swallow the second.
    const testsupport::ProgramRun run = testsupport::runProgram(
        testsupport::adminProgram(), {"password", "reset", kNumber, "--odbc", "-"},
        database->connectionString().toUtf8() + "\nAfter-2027\n");
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_TRUE(logIn(QStringLiteral("After-2027")));
}

TEST_P(PasswordResetTest, NoPasswordOnStandardInputChangesNothing)
{
    // Input that ends at once and an empty line are both refused with exit code 1, and the old
    // password must still log in afterwards.
    EXPECT_EQ(reset({}).exitCode, 1);
    EXPECT_EQ(reset("\n").exitCode, 1);
    EXPECT_TRUE(logIn(QStringLiteral("forgotten")));
}

QUENMOOR_ON_BOTH_ENGINES(PasswordResetTest);

} // namespace
