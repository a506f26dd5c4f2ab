// The client's own windows under a login of the client's least-privilege
// role (quenmoor-admin init-db --roles) on PostgreSQL: registration and a
// returning login in frmLogin, the application window's load step, a photo
// picked and the whole form submitted, and the review the office made shown
// at the next login.
#include "support/programs.h"
#include "support/roledb.h"

#include "app/examparams.h"
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "util/appfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kNumber = QStringLiteral("150102199001011234");
const QString kPassword = QStringLiteral("pw-client");

class ClientRoleWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("QUENMOOR_TEST_PG").isEmpty())
            GTEST_SKIP() << "QUENMOOR_TEST_PG is not set (./test.sh sets it)";
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Model/Temp")));
        ASSERT_TRUE(appfolder::initialise({QStringLiteral("test"), QStringLiteral("--app-dir"), folder.path()}));
        database = std::make_unique<testsupport::RoleDatabase>(testsupport::adminProgram());
        ASSERT_TRUE(database->available()) << database->reason().toStdString();
        // The login window hands over to an application window on its own
        // data access object, here one that only the client's login opened.
        ASSERT_TRUE(client.OpenDataBase(database->clientConnection(), false));
        examparams::set(QStringLiteral("2027年3月20日"), QStringLiteral("上午9:00-11:30"), QStringLiteral("报名"));
    }
    void TearDown() override { examparams::set({}, {}, {}); }

    // Logs in through the login window; the application window it hands over to.
    std::unique_ptr<frmMain> logIn(bool newApplicant)
    {
        frmLogin login(client);
        login.show();
        login.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&login));
        auto* number = login.findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* password = login.findChild<QLineEdit*>(QStringLiteral("Text2"));
        auto* again = login.findChild<QLineEdit*>(QStringLiteral("Text3"));
        QTest::keyClicks(number, kNumber);
        QTest::keyClick(number, Qt::Key_Return);
        QTest::keyClicks(password, kPassword);
        if (newApplicant) {
            QTest::keyClick(password, Qt::Key_Return);
            QTest::keyClicks(again, kPassword);
        }
        frmMain* opened = nullptr;
        QObject::connect(&login, &frmLogin::handedOver, [&opened](frmMain* m) { opened = m; });
        QTest::keyClick(newApplicant ? again : password, Qt::Key_Return);
        EXPECT_NE(opened, nullptr) << login.findChild<QLabel*>(QStringLiteral("Label1"))->text().toStdString();
        return std::unique_ptr<frmMain>(opened);
    }

    QVariant stored(const QString& column)
    {
        VBDbOper owner;
        if (!owner.OpenDataBase(database->ownerConnection(), false))
            return {};
        auto rs = owner.QueryR(QStringLiteral("select \"%1\" from \"考生\" where \"身份证号码\" = ?").arg(column), false,
                               {db::Param::textValue(kNumber)});
        return rs && !rs->eof() ? rs->field(0).value() : QVariant();
    }

    QTemporaryDir folder;
    std::unique_ptr<testsupport::RoleDatabase> database;
    VBDbOper client;
    platform::ScopedMessageRecorder boxes;
};

TEST_F(ClientRoleWindows, RegisterSubmitWithAPhotoAndSeeTheReviewAtTheNextLogin)
{
    std::unique_ptr<frmMain> window = logIn(true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    auto* status = window->findChild<QLabel*>(QStringLiteral("Label6"));
    EXPECT_EQ(status->text(), QStringLiteral("提示:未审核,请耐心等待！"));

    window->findChild<QLineEdit*>(QStringLiteral("Text1(0)"))->setText(QStringLiteral("张三"));
    window->findChild<QLineEdit*>(QStringLiteral("Text1(8)"))->setText(QStringLiteral("zhang@example.cn"));
    QImage photo(60, 80, QImage::Format_RGB32);
    photo.fill(qRgb(20, 120, 200));
    const QString file = folder.filePath(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(photo.save(file, "BMP"));
    platform::ScopedFileDialogScript dialogs;
    dialogs.answers = {{file, 0}};
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command12")), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command6")), Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("提示：提交成功！"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_EQ(stored(QStringLiteral("姓名")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(stored(QStringLiteral("EMail")).toString(), QStringLiteral("zhang@example.cn"));
    EXPECT_FALSE(stored(QStringLiteral("照片")).toByteArray().isEmpty());
    window.reset();

    // The office accepts and seats him under its own login; the client's
    // next login shows the review.
    VBDbOper office;
    ASSERT_TRUE(office.OpenDataBase(database->officeConnection(), false));
    ASSERT_TRUE(office.Query(QStringLiteral("update \"考生\" set \"审核\"=true, \"通过\"=true, \"考场编号\"=1, \"座位号\"=5 "
                                            "where \"身份证号码\"=?"),
                             nullptr, false, {db::Param::textValue(kNumber)}));
    window = logIn(false);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(",欢迎您:[张三]"))) << window->windowTitle().toStdString();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("提示:审核通过,请等待打印准考证！"));

    // A new submission sends the application back to "not reviewed"; the seat stays.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command6")), Qt::LeftButton);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("提示：提交成功！"));
    EXPECT_EQ(stored(QStringLiteral("审核")), QVariant(false));
    EXPECT_EQ(stored(QStringLiteral("通过")), QVariant(false));
    EXPECT_EQ(stored(QStringLiteral("座位号")).toInt(), 5);
}

} // namespace
