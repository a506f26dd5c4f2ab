// The demo as an applicant goes through it: the folder quenmoor-admin makes,
// the start-up on it, registration at the login window, the application window
// that the login hands over to (on the shared data access object, as in the
// client), all five pages, a photo, submission, and the next login showing
// what was stored.
#include "app/examparams.h"
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "app/startup.h"
#include "appfolder_support.h"
#include "data/vbdboper.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/widgets/imagebox.h"
#include "support/programs.h"
#include "util/appfolder.h"
#include "util/winpath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the start-up, the login and the main window with simulated keys and clicks, on a folder
// that a child process has just made. logIn() types its way through a login dialog and returns the
// main window that comes out of it. The steps depend on their order: the folder must exist before
// its data source can join this process's ini file, and that must be in place before
// startup::run() uses the shared VBDbOper instance. The first login registers and submits, the
// second reads the same row back, and the third opens an applicant that the demo folder already
// holds.
const QString kNumber = QStringLiteral("15010220000101999X");

// Returns null if the login hands nothing over, so callers assert on the result first. The dialog
// is a local and ends here; the window outlives it, and the caller deletes it.
frmMain* logIn(const QString& password, bool newApplicant, const QString& id = kNumber)
{
    frmLogin login;
    login.show();
    login.activateWindow();
    // EXPECT rather than ASSERT, because googletest's fatal assertions need a function returning
    // void.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&login));
    auto* number = login.findChild<QLineEdit*>(QStringLiteral("Text1"));
    QTest::keyClicks(number, id);
    QTest::keyClick(number, Qt::Key_Return);
    auto* first = login.findChild<QLineEdit*>(QStringLiteral("Text2"));
    QTest::keyClicks(first, password);
    frmMain* opened = nullptr;
    // Connected before the Return in Text2, since for a known applicant that is the last key
    // pressed. The slot runs inside keyClick, so opened is set by the time the function returns.
    QObject::connect(&login, &frmLogin::handedOver, [&opened](frmMain* m) { opened = m; });
    QTest::keyClick(first, Qt::Key_Return);
    // A first login has the password typed a second time, and the Return in Text3 completes it.
    if (newApplicant) {
        auto* again = login.findChild<QLineEdit*>(QStringLiteral("Text3"));
        QTest::keyClicks(again, password);
        QTest::keyClick(again, Qt::Key_Return);
    }
    return opened;
}

TEST(MainWindowDemo, ApplicantFillsTheFormPicksAPhotoSubmitsAndFindsItAtTheNextLogin)
{
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // Several windows close while the test still has others to open; by default Qt would ask the
    // application to quit when the last visible one goes.
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    QProcess make;
    make.start(testsupport::adminProgram(), {QStringLiteral("demo"), QStringLiteral("--app-dir"), demo});
    // Also false if the program could not be started, so the exit code below belongs to a process
    // that ran.
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    ASSERT_TRUE(appfolder::initialise({QStringLiteral("quenmoor"), QStringLiteral("--app-dir"), demo}));

    // This process reads its data sources from one file: the demo's joins it.
    apptest::useProcessOdbcIni();
    QFile demoIni(demo + QStringLiteral("/Model/odbc.ini"));
    ASSERT_TRUE(demoIni.open(QIODevice::ReadOnly));
    {
        // Append keeps the data sources other tests have put there, and the leading newline keeps
        // the demo's first section header off an unfinished last line. The inner scope closes the
        // file, so the text is on disk before anything looks the data source up.
        QFile shared(apptest::processOdbcIni());
        ASSERT_TRUE(shared.open(QIODevice::WriteOnly | QIODevice::Append));
        shared.write("\n" + demoIni.readAll());
    }
    apptest::forgetCachedDataSources(QStringLiteral("quenmoor-demo"));

    platform::ScopedMessageRecorder boxes;
    platform::ScopedFileDialogScript dialogs;
    ASSERT_EQ(startup::run(appfolder::path(), boxes, VBDbOper::instance()), startup::Outcome::Ready);
    // The phase decides which buttons are enabled and how the status line ends, so the
    // expectations below hold for 报名 only.
    ASSERT_EQ(examparams::ExamPhase(), QStringLiteral("报名"));

    frmMain* window = logIn(QStringLiteral("demo-pw"), true);
    ASSERT_NE(window, nullptr);
    // Captures the variable by reference, not the window: after window is assigned again, the same
    // lambda searches the new one. The pointers status, submit and next do not follow and are dead
    // once the first window is deleted.
    auto control = [&window](const QString& name) { return window->findChild<QWidget*>(name); };
    auto* status = window->findChild<QLabel*>(QStringLiteral("Label6"));
    EXPECT_EQ(status->text(), QStringLiteral("提示:未审核,请耐心等待！"));
    auto* submit = window->findChild<QPushButton*>(QStringLiteral("Command6"));
    auto* next = window->findChild<QPushButton*>(QStringLiteral("Command3"));
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("Command9"))->isEnabled());
    EXPECT_EQ(qobject_cast<QLineEdit*>(control(QStringLiteral("Text1(5)")))->text(), kNumber);

    // Page 1: name, sex and a photo; then one field on each later page.
    auto* name = qobject_cast<QLineEdit*>(control(QStringLiteral("Text1(0)")));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Wang Xiaoming"));
    auto* sex = qobject_cast<QComboBox*>(control(QStringLiteral("Combo1(0)")));
    // Two entries are needed because a new row selects nothing: the two Down keys go from index -1
    // to 0 and then to 1.
    ASSERT_GE(sex->count(), 2) << "the sample dictionary fills the lists";
    sex->setFocus();
    QTest::keyClick(sex, Qt::Key_Down);
    QTest::keyClick(sex, Qt::Key_Down);
    const QString chosen = sex->currentText();
    EXPECT_FALSE(chosen.isEmpty());
    QTemporaryDir photos;
    QImage photo(96, 128, QImage::Format_RGB32);
    photo.fill(qRgb(90, 140, 200));
    ASSERT_TRUE(photo.save(photos.filePath(QStringLiteral("me.jpg")), "JPEG"));
    // Queued before the click, as the file dialog is answered from this list while the click is
    // being handled.
    dialogs.answers = {{photos.filePath(QStringLiteral("me.jpg")), 1}};
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command12")), Qt::LeftButton);
    auto* box = window->findChild<platform::widgets::ImageBox*>(QStringLiteral("Image1"));
    EXPECT_EQ(box->picture().size(), QSize(96, 128));

    // Four clicks lead from page 0 to page 4. The empty name stands for page 1, where nothing is
    // typed; on the last page Text1(59) receives "demo Text1(59)", which the next login looks for.
    for (const char* field : {"", "Text1(11)", "Text1(31)", "Text1(59)"}) {
        QTest::mouseClick(next, Qt::LeftButton);
        if (*field) {
            auto* edit = qobject_cast<QLineEdit*>(control(QString::fromLatin1(field)));
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, QStringLiteral("demo ") + QString::fromLatin1(field));
        }
    }
    EXPECT_EQ(window->CurrentPage(), 4);
    QTest::mouseClick(submit, Qt::LeftButton);
    // This text has the full-width colon, while the review texts have the ASCII one.
    EXPECT_EQ(status->text(), QStringLiteral("提示：提交成功！"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    window->close();
    EXPECT_FALSE(window->isVisible()) << "nothing left unsubmitted: no question";
    delete window;

    // The next login shows what was stored, the photo included.
    window = logIn(QStringLiteral("demo-pw"), false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quenmoor,欢迎您:[Wang Xiaoming]"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(control(QStringLiteral("Text1(0)")))->text(), QStringLiteral("Wang Xiaoming"));
    EXPECT_EQ(qobject_cast<QComboBox*>(control(QStringLiteral("Combo1(0)")))->currentText(), chosen);
    EXPECT_EQ(qobject_cast<QLineEdit*>(control(QStringLiteral("Text1(59)")))->text(), QStringLiteral("demo Text1(59)"));
    // Only the size is compared, because JPEG does not keep exact pixels.
    EXPECT_EQ(window->findChild<platform::widgets::ImageBox*>(QStringLiteral("Image1"))->picture().size(),
              QSize(96, 128));
    delete window;

    // The demo's accepted applicant, with her photo.
    window = logIn(QStringLiteral("quenmoor"), false, QStringLiteral("15010219920820345X"));
    ASSERT_NE(window, nullptr);
    // Accepted, but the phase is still 报名, so the line asks her to wait for printing.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("提示:审核通过,请等待打印准考证！"));
    EXPECT_TRUE(window->findChild<platform::widgets::ImageBox*>(QStringLiteral("Image1"))->hasPicture());
    EXPECT_EQ(qobject_cast<QLineEdit*>(control(QStringLiteral("Text1(0)")))->text(), QStringLiteral("王芳"));
    delete window;
    EXPECT_EQ(QDir(demo + QStringLiteral("/Model/Temp")).entryList(QDir::Files), QStringList())
        << "no applicant's photo left behind";
}

} // namespace
