// The login window driven as an applicant would, on SQLite and PostgreSQL:
// registration, returning logins, refusals, Enter navigation, the hand-over
// to the application window, a lost table, and two registrations racing.
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "app/examparams.h"
#include "app/passwords.h"
#include "app/startup.h"
#include "app/twips.h"
#include "appfolder_support.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include "platform/odbcini.h"
#include "support/dbfixture.h"
#include "support/programs.h"
#include "textfit_support.h"
#include "util/winpath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

using testsupport::Engine;
using testsupport::TestDatabase;

namespace {

const QString kPromptEnterNumber = QStringLiteral("提示:请输入有效身份证号码登录！");
const QString kPromptNewApplicant = QStringLiteral("提示:欢迎报名,请确认密码后登录！");
const QString kPromptFound = QStringLiteral("提示:已找到您的报名信息,请输入密码！");
const QString kPromptPassword = QStringLiteral("提示:请输入有效密码！");
const QString kPromptMismatch = QStringLiteral("提示:两次输入的密码不同,请重新输入！");
const QString kPromptRegistrationFailed = QStringLiteral("提示:申请帐户失败,请联系人事部门！");
const QString kPromptNoDatabase = QStringLiteral("提示:无法连接数据库,请稍后重试！");

const QString kNewNumber = QStringLiteral("150102199001011234");
const QString kKnownNumber = QStringLiteral("15010219850505432X");

// Records every box together with what the prompt label showed at that
// moment, so that the order of box and prompt can be checked.
class PromptAwareBoxes : public platform::MessageBoxes {
public:
    explicit PromptAwareBoxes(QLabel* prompt) : m_prompt(prompt), m_previous(platform::setMessageBoxes(this)) {}
    ~PromptAwareBoxes() override { platform::setMessageBoxes(m_previous); }
    PromptAwareBoxes(const PromptAwareBoxes&) = delete;
    PromptAwareBoxes& operator=(const PromptAwareBoxes&) = delete;

    platform::MessageAnswer show(const QString& text, const QString& title, platform::MessageIcon icon,
                                 platform::MessageButtons) override
    {
        shown.push_back({text, title, icon, m_prompt->text()});
        return platform::MessageAnswer::Ok;
    }

    struct Shown {
        QString text;
        QString title;
        platform::MessageIcon icon;
        QString promptAtTheTime;
    };
    std::vector<Shown> shown;

private:
    QLabel* m_prompt;
    platform::MessageBoxes* m_previous;
};

class LoginTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QApplication::setQuitOnLastWindowClosed(false);
        database = std::make_unique<TestDatabase>(GetParam());
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        database->loadSchema(false);
        boxes = std::make_unique<platform::ScopedMessageRecorder>();
        oper = std::make_unique<VBDbOper>();
        ASSERT_TRUE(oper->OpenDataBase(database->connectionString(), false));
        openWindow();
    }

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

    void openWindow()
    {
        window = std::make_unique<frmLogin>(*oper);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(QApplication::focusWidget(), text(1)) << "the window opens with the focus in Text1";
    }

    QLineEdit* text(int n) const { return window->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(n)); }
    QLabel* label(int n) const { return window->findChild<QLabel*>(QStringLiteral("Label%1").arg(n)); }
    QPushButton* button(int n) const { return window->findChild<QPushButton*>(QStringLiteral("Command%1").arg(n)); }
    QString prompt() const { return label(1)->text(); }
    QWidget* focused() const { return QApplication::focusWidget(); }

    // Clicks into a field (the focus moves there, as with the mouse) and
    // replaces its text by typing.
    void typeInto(QLineEdit* field, const QString& value)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(focused(), field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        bool ascii = true;
        for (QChar ch : value)
            ascii = ascii && ch.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(field, value);
        } else {
            // Chinese text arrives through the input method, committed at once.
            QInputMethodEvent commit;
            commit.setCommitString(value);
            QApplication::sendEvent(field, &commit);
        }
        ASSERT_EQ(field->text(), value);
    }
    void pressTab() { QTest::keyClick(focused(), Qt::Key_Tab); }
    void pressEnter(QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }
    void clickLogin() { QTest::mouseClick(button(1), Qt::LeftButton); }

    bool wholeTextSelected(QLineEdit* field) const
    {
        return field->text().isEmpty() || field->selectedText() == field->text();
    }

    // The application window the login handed over to, if any.
    static frmMain* mainWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* m = qobject_cast<frmMain*>(w); m && m->isVisible())
                return m;
        }
        return nullptr;
    }

    void insertApplicant(const QString& number, const QString& storedPassword, const QString& name = {})
    {
        database->exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\") VALUES ('%1', '%2', %3)")
                           .arg(number, storedPassword,
                                name.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + name + QLatin1Char('\'')));
    }

    // 登录密码 of the row, and whether a row exists at all.
    std::optional<QString> storedPassword(const QString& number)
    {
        VBDbOper reader;
        EXPECT_TRUE(reader.OpenDataBase(database->connectionString(), false));
        db::Recordset rs;
        EXPECT_TRUE(reader.Query(QStringLiteral("select \"登录密码\" from \"考生\" where \"身份证号码\"=?"), &rs, false,
                                 {db::Param::textValue(number)}));
        if (rs.eof())
            return std::nullopt;
        const db::Field f = rs.field(QStringLiteral("登录密码"));
        return f.isNull() ? QString() : f.value().toString();
    }

    int rowCount()
    {
        VBDbOper reader;
        EXPECT_TRUE(reader.OpenDataBase(database->connectionString(), false));
        db::Recordset rs;
        EXPECT_TRUE(reader.Query(QStringLiteral("select count(*) as n from \"考生\""), &rs, false));
        return rs.field(QStringLiteral("n")).value().toInt();
    }

    qint64 statements() const { return oper->Connection().statementsSent(); }
    // What the application window's load step sends for a number: the login
    // hands over on its own connection, so the flows below count it too.
    qint64 windowLoadStatements(const QString& number)
    {
        frmMain probe(*oper);
        probe.SelectID = number;
        const qint64 before = statements();
        probe.Load();
        return statements() - before;
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<platform::ScopedMessageRecorder> boxes;
    std::unique_ptr<VBDbOper> oper;
    std::unique_ptr<frmLogin> window;
};

TEST_P(LoginTest, NewApplicantRegistersWithAHashedPasswordAndGetsTheApplicationWindow)
{
    typeInto(text(1), kNewNumber);
    pressTab();
    EXPECT_EQ(prompt(), kPromptNewApplicant);
    EXPECT_TRUE(label(4)->isVisible());
    EXPECT_TRUE(text(3)->isVisible());
    EXPECT_EQ(focused(), text(2)) << "the look-up does not move the focus; the Tab did";

    typeInto(text(2), QStringLiteral("Kai2027!"));
    typeInto(text(3), QStringLiteral("Kai2027!"));
    clickLogin();

    frmMain* m = mainWindow();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SelectID, kNewNumber);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Quenmoor")) << "a new applicant gets no welcome";
    EXPECT_TRUE(m->isLoaded());
    EXPECT_FALSE(m->isModal());
    EXPECT_FALSE(window->isVisible()) << "the login window closes";
    EXPECT_TRUE(boxes->shown.isEmpty());

    const auto stored = storedPassword(kNewNumber);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(*stored, QStringLiteral("Kai2027!")) << "the password is not stored as typed";
    EXPECT_TRUE(passwords::isHash(*stored));
    EXPECT_TRUE(passwords::matches(QStringLiteral("Kai2027!"), *stored));
    EXPECT_EQ(rowCount(), 1);
}

struct WelcomeCase {
    const char* name;
    QString storedName;
    QString caption;
};

class LoginWelcomeTest : public LoginTest {};

TEST_P(LoginWelcomeTest, ReturningApplicantSeesTheCaptionWithOrWithoutHisName)
{
    const std::vector<WelcomeCase> cases = {
        {"WithName", QStringLiteral("张三"), QStringLiteral("Quenmoor,欢迎您:[张三]")},
        {"WithoutName", QString(), QStringLiteral("Quenmoor")},
        {"BlankName", QStringLiteral(" "), QStringLiteral("Quenmoor,欢迎您:[ ]")},
    };
    int i = 0;
    for (const WelcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("1501021985050543%1").arg(i++, 2, 10, QLatin1Char('0'));
        insertApplicant(number, passwords::hash(QStringLiteral("pw-") + number), c.storedName);
        typeInto(text(1), number);
        pressTab();
        EXPECT_EQ(prompt(), kPromptFound);
        EXPECT_FALSE(text(3)->isVisible());
        EXPECT_EQ(focused(), text(2));
        QTest::keyClicks(text(2), QStringLiteral("pw-") + number);
        pressEnter(text(2));
        frmMain* m = mainWindow();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->windowTitle(), c.caption);
        EXPECT_EQ(m->SelectID, number);
        EXPECT_FALSE(window->isVisible());
        delete m;
        openWindow();
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_P(LoginTest, EmptyNameColumnGivesNoWelcome)
{
    database->exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\") VALUES ('%1', '%2', '')")
                       .arg(kKnownNumber, passwords::hash(QStringLiteral("pw"))));
    typeInto(text(1), kKnownNumber);
    typeInto(text(2), QStringLiteral("pw"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->windowTitle(), QStringLiteral("Quenmoor"));
}

// Wrong passwords for a registered number: refused, the focus back in Text2
// with its text selected, nothing stored.
struct RefusalCase {
    const char* name;
    QString stored; // as the row holds it; "hash:" prefix means the hash of the rest
    QString typed;
};

class LoginRefusalTest : public LoginTest {};

TEST_P(LoginRefusalTest, WrongPasswordsAreRefused)
{
    const std::vector<RefusalCase> cases = {
        {"HashDiffersInCase", QStringLiteral("hash:Secret1"), QStringLiteral("secret1")},
        {"HashDiffersByATrailingBlank", QStringLiteral("hash:Secret1"), QStringLiteral("Secret1 ")},
        {"PlainDiffersInCase", QStringLiteral("Legacy9"), QStringLiteral("legacy9")},
        {"PlainPrefix", QStringLiteral("Legacy9"), QStringLiteral("Legacy")},
        {"TypedTheStoredHashItself", QStringLiteral("hash:Secret1"), QString()},
        {"NullStoredPassword", QString(), QStringLiteral("anything")},
    };
    int i = 0;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("1501021985050544%1").arg(i++, 2, 10, QLatin1Char('0'));
        QString stored = c.stored;
        if (stored.startsWith(QLatin1String("hash:")))
            stored = passwords::hash(stored.mid(5));
        if (stored.isNull())
            database->exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\") VALUES ('%1')").arg(number));
        else
            insertApplicant(number, stored);
        const QString typed = c.typed.isEmpty() ? stored : c.typed;

        typeInto(text(1), number);
        typeInto(text(2), typed);
        clickLogin();
        EXPECT_EQ(prompt(), kPromptPassword);
        EXPECT_EQ(focused(), text(2));
        EXPECT_TRUE(wholeTextSelected(text(2)));
        EXPECT_EQ(text(2)->text(), typed);
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_EQ(storedPassword(number).value_or(QStringLiteral("<no row>")), stored) << "nothing is stored";
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_P(LoginTest, PlainPasswordFromTheOfficeIsAcceptedOnceAndThenReplacedByItsHash)
{
    insertApplicant(kKnownNumber, QStringLiteral("Legacy9"), QStringLiteral("李四"));
    typeInto(text(1), kKnownNumber);
    typeInto(text(2), QStringLiteral("Legacy9"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->windowTitle(), QStringLiteral("Quenmoor,欢迎您:[李四]"));

    const auto stored = storedPassword(kKnownNumber);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(passwords::isHash(*stored)) << stored->toStdString();
    EXPECT_TRUE(passwords::matches(QStringLiteral("Legacy9"), *stored));
    EXPECT_FALSE(passwords::matches(QStringLiteral("legacy9"), *stored));

    // The next login goes through the hash.
    delete mainWindow();
    openWindow();
    typeInto(text(1), kKnownNumber);
    typeInto(text(2), QStringLiteral("Legacy9"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(storedPassword(kKnownNumber), stored) << "a hash is not hashed again";
}

TEST_P(LoginTest, NumberOfSeventeenCharactersIsNeitherLookedUpNorLoggedIn)
{
    // First make the confirmation field appear, then leave with 17 characters.
    typeInto(text(1), kNewNumber);
    pressTab();
    ASSERT_TRUE(text(3)->isVisible());
    typeInto(text(1), kNewNumber.left(17));
    const qint64 before = statements();
    pressTab();
    EXPECT_FALSE(text(3)->isVisible());
    EXPECT_FALSE(label(4)->isVisible());
    EXPECT_EQ(prompt(), kPromptNewApplicant) << "the prompt keeps its text";
    EXPECT_EQ(statements(), before) << "no look-up for a number of invalid length";

    typeInto(text(2), QStringLiteral("pw"));
    clickLogin();
    EXPECT_EQ(prompt(), kPromptEnterNumber);
    EXPECT_EQ(focused(), text(1));
    EXPECT_TRUE(wholeTextSelected(text(1)));
    EXPECT_EQ(statements(), before);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(rowCount(), 0);
}

struct LengthCase {
    const char* name;
    QString number;
    bool looksUp;
};

class LoginLengthTest : public LoginTest {};

TEST_P(LoginLengthTest, OnlyFifteenOrEighteenCharactersCount)
{
    const std::vector<LengthCase> cases = {
        {"FifteenLetters", QStringLiteral("ABCDEFGHIJKLMNO"), true},
        {"FifteenWithBlanks", QStringLiteral(" 5010219900101 "), true},
        {"EighteenChinese", QStringLiteral("一二三四五六七八九十一二三四五六七八"), true},
        {"Sixteen", QStringLiteral("1501021990010112"), false},
        {"Fourteen", QStringLiteral("15010219900101"), false},
        {"Nineteen", QStringLiteral("1501021990010112345"), false},
        {"Empty", QString(), false},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        label(1)->setText(QStringLiteral("before"));
        typeInto(text(1), c.number);
        pressTab();
        EXPECT_EQ(prompt(), c.looksUp ? kPromptNewApplicant : QStringLiteral("before"));
        EXPECT_EQ(text(3)->isVisible(), c.looksUp);
    }
}

TEST_P(LoginTest, FifteenLettersRegisterLikeAnyNumber)
{
    const QString number = QStringLiteral("ABCDEFGHIJKLMNO");
    typeInto(text(1), number);
    typeInto(text(2), QStringLiteral("x"));
    typeInto(text(3), QStringLiteral("x"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->SelectID, number);
    EXPECT_TRUE(storedPassword(number).has_value());
}

TEST_P(LoginTest, EmptyPasswordIsRefusedBeforeAnyDatabaseAccess)
{
    insertApplicant(kKnownNumber, passwords::hash(QStringLiteral("pw")));
    typeInto(text(1), kKnownNumber);
    pressTab();
    ASSERT_EQ(prompt(), kPromptFound);
    const qint64 before = statements();
    clickLogin();
    EXPECT_EQ(prompt(), kPromptPassword);
    EXPECT_EQ(focused(), text(2));
    EXPECT_EQ(statements(), before);
    EXPECT_EQ(mainWindow(), nullptr);
}

struct MismatchCase {
    const char* name;
    QString password;
    QString confirmation;
};

class LoginMismatchTest : public LoginTest {};

TEST_P(LoginMismatchTest, NewApplicantWhosePasswordsDifferIsAskedAgain)
{
    const std::vector<MismatchCase> cases = {
        {"Different", QStringLiteral("abc123"), QStringLiteral("abc124")},
        {"DiffersInCase", QStringLiteral("abc123"), QStringLiteral("ABC123")},
        {"ConfirmationEmpty", QStringLiteral("abc123"), QString()},
        {"TrailingBlank", QStringLiteral("abc123"), QStringLiteral("abc123 ")},
    };
    for (const MismatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        typeInto(text(1), kNewNumber);
        typeInto(text(2), c.password);
        typeInto(text(3), c.confirmation);
        clickLogin();
        EXPECT_EQ(prompt(), kPromptMismatch);
        EXPECT_EQ(focused(), text(2));
        EXPECT_TRUE(wholeTextSelected(text(2)));
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_EQ(rowCount(), 0);
    }
}

TEST_P(LoginTest, ConfirmationFieldHidesAgainWhenTheNumberChangesAndKeepsItsText)
{
    const QString otherNew = QStringLiteral("150102199909091111");
    insertApplicant(kKnownNumber, passwords::hash(QStringLiteral("pw")));

    typeInto(text(1), kNewNumber);
    pressTab();
    ASSERT_TRUE(text(3)->isVisible());
    typeInto(text(3), QStringLiteral("first"));

    typeInto(text(1), kKnownNumber);
    pressTab();
    EXPECT_FALSE(text(3)->isVisible());
    EXPECT_FALSE(label(4)->isVisible());
    EXPECT_EQ(prompt(), kPromptFound);
    EXPECT_EQ(text(3)->text(), QStringLiteral("first"));

    // Another new number: the old confirmation is back and is compared.
    typeInto(text(1), otherNew);
    pressTab();
    EXPECT_TRUE(text(3)->isVisible());
    typeInto(text(2), QStringLiteral("second"));
    clickLogin();
    EXPECT_EQ(prompt(), kPromptMismatch);
    typeInto(text(2), QStringLiteral("first"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->SelectID, otherNew);
}

TEST_P(LoginTest, HiddenConfirmationIsStillComparedForANewNumber)
{
    // The row is found when the number is left, and removed by the office
    // before the login: the number is new again, and the hidden, empty
    // confirmation differs from the password. The confirmation is shown
    // then, and typed into it the login registers the number.
    insertApplicant(kKnownNumber, passwords::hash(QStringLiteral("pw")));
    typeInto(text(1), kKnownNumber);
    pressTab();
    ASSERT_EQ(prompt(), kPromptFound);
    database->exec(QStringLiteral("DELETE FROM \"考生\""));
    QTest::keyClicks(text(2), QStringLiteral("pw"));
    pressEnter(text(2));
    EXPECT_EQ(prompt(), kPromptMismatch);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(text(3)->isVisible());
    EXPECT_TRUE(label(4)->isVisible());
    EXPECT_EQ(focused(), text(2));
    EXPECT_TRUE(wholeTextSelected(text(2)));
    pressEnter(text(2));
    EXPECT_EQ(focused(), text(3)) << "Enter in Text2 moves on to the confirmation shown";
    QTest::keyClicks(text(3), QStringLiteral("pw"));
    pressEnter(text(3));
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(rowCount(), 1);
}

// A look-up that failed when the number was left leaves the confirmation
// hidden; the login's look-up that then finds no row asks for it and shows it.
TEST_P(LoginTest, ConfirmationHiddenByAFailedLookUpIsShownWhenTheLoginAsksForIt)
{
    database->exec(QStringLiteral("ALTER TABLE \"考生\" RENAME TO \"考生_\""));
    typeInto(text(1), kNewNumber);
    pressTab();
    ASSERT_EQ(prompt(), kPromptNoDatabase);
    EXPECT_FALSE(text(3)->isVisible());
    database->exec(QStringLiteral("ALTER TABLE \"考生_\" RENAME TO \"考生\""));
    QTest::keyClicks(text(2), QStringLiteral("pw"));
    pressEnter(text(2));
    EXPECT_EQ(prompt(), kPromptMismatch);
    EXPECT_TRUE(text(3)->isVisible());
    typeInto(text(3), QStringLiteral("pw"));
    pressEnter(text(3));
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(rowCount(), 1);
}

// Clicked from Text1 straight into the confirmation shown for a new number,
// the focus lands there, though leaving Text1 hides it during the look-up.
TEST_P(LoginTest, ClickFromTheNumberIntoTheShownConfirmationKeepsTheFocusThere)
{
    typeInto(text(1), kNewNumber);
    pressTab();
    ASSERT_TRUE(text(3)->isVisible());
    typeInto(text(2), QStringLiteral("pw"));
    QTest::mouseClick(text(1), Qt::LeftButton);
    ASSERT_EQ(focused(), text(1));
    QTest::mouseClick(text(3), Qt::LeftButton);
    EXPECT_EQ(focused(), text(3));
    EXPECT_TRUE(text(3)->isVisible());
    QTest::keyClicks(text(3), QStringLiteral("pw"));
    EXPECT_EQ(text(3)->text(), QStringLiteral("pw"));
    pressEnter(text(3));
    ASSERT_NE(mainWindow(), nullptr);
}

TEST_P(LoginTest, EnterMovesThroughTheFieldsAndLogsIn)
{
    // New applicant: Enter in Text1 to Text2 (text selected), Enter in Text2
    // to the visible Text3, Enter in Text3 logs in.
    QTest::keyClicks(text(1), kNewNumber);
    text(2)->setText(QStringLiteral("pre"));
    pressEnter(text(1));
    EXPECT_EQ(focused(), text(2));
    EXPECT_TRUE(wholeTextSelected(text(2)));
    EXPECT_EQ(prompt(), kPromptNewApplicant) << "leaving Text1 by Enter runs the look-up";
    QTest::keyClicks(text(2), QStringLiteral("pw1"));
    EXPECT_EQ(text(2)->text(), QStringLiteral("pw1")) << "typing replaces the selected text";
    pressEnter(text(2));
    EXPECT_EQ(focused(), text(3));
    EXPECT_EQ(mainWindow(), nullptr);
    QTest::keyClicks(text(3), QStringLiteral("pw1"));
    pressEnter(text(3));
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(mainWindow()->SelectID, kNewNumber);
}

TEST_P(LoginTest, EnterInThePasswordOfAReturningApplicantLogsIn)
{
    insertApplicant(kKnownNumber, passwords::hash(QStringLiteral("pw")));
    QTest::keyClicks(text(1), kKnownNumber);
    pressEnter(text(1));
    EXPECT_EQ(prompt(), kPromptFound);
    EXPECT_EQ(focused(), text(2));
    QTest::keyClicks(text(2), QStringLiteral("pw"));
    pressEnter(text(2));
    ASSERT_NE(mainWindow(), nullptr);
}

TEST_P(LoginTest, TabOrderRunsThroughTheFieldsAndButtons)
{
    // A new number, so that leaving Text1 shows Text3.
    QTest::keyClicks(text(1), kNewNumber);
    QWidget* expected[] = {text(2), text(3), button(1), button(4), text(1)};
    for (QWidget* w : expected) {
        pressTab();
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->objectName(), w->objectName());
    }
}

// Enter on a focused button clicks it, as Space does.
TEST_P(LoginTest, EnterOnTheFocusedLoginButtonLogsIn)
{
    insertApplicant(kKnownNumber, passwords::hash(QStringLiteral("pw")), QStringLiteral("张三"));
    typeInto(text(1), kKnownNumber);
    pressTab();
    ASSERT_EQ(focused(), text(2));
    QTest::keyClicks(text(2), QStringLiteral("pw"));
    pressTab(); // Text3 is hidden for a known number
    ASSERT_EQ(focused(), button(1));
    QTest::keyClick(button(1), Qt::Key_Return);
    frmMain* m = mainWindow();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SelectID, kKnownNumber);
}

TEST_P(LoginTest, KeypadEnterOnTheFocusedExitButtonClosesTheWindow)
{
    button(4)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), button(4));
    QTest::keyClick(button(4), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(mainWindow(), nullptr);
}

// Runs the application's event loop, does action in it, and tells whether
// the loop ended because the last window was closed (within ten seconds).
bool runEndsWhenLastWindowCloses(const std::function<void()>& action)
{
    QApplication::setQuitOnLastWindowClosed(true);
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(10000);
    QTimer::singleShot(0, action);
    const int rc = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(false);
    return rc == 0 && !timedOut;
}

TEST_P(LoginTest, ExitButtonClosesTheWindowAndWithItTheRun)
{
    EXPECT_TRUE(runEndsWhenLastWindowCloses([this] { QTest::mouseClick(button(4), Qt::LeftButton); }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_P(LoginTest, ClosingTheApplicationWindowEndsTheRunAndUnloadsIt)
{
    typeInto(text(1), kNewNumber);
    typeInto(text(2), QStringLiteral("pw"));
    typeInto(text(3), QStringLiteral("pw"));
    QPointer<frmMain> m;
    // Handing over keeps the run going: only closing the application window
    // ends it.
    EXPECT_TRUE(runEndsWhenLastWindowCloses([&] {
        clickLogin();
        m = mainWindow();
        ASSERT_FALSE(m.isNull());
        QTimer::singleShot(50, m.data(), [&m] { m->close(); });
    }));
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m.isNull()) << "the closed window is deleted";
}

TEST_P(LoginTest, LookUpThatCannotRunIsReportedAndTheNextTryWorks)
{
    // The applicant table goes away under the running window.
    database->exec(QStringLiteral("ALTER TABLE \"考生\" RENAME TO \"考生_away\""));
    typeInto(text(1), kNewNumber);
    pressTab();
    EXPECT_EQ(prompt(), kPromptNoDatabase);
    EXPECT_FALSE(text(3)->isVisible()) << "not taken for an unregistered number";

    typeInto(text(2), QStringLiteral("pw"));
    text(3)->setText(QStringLiteral("pw"));
    clickLogin();
    EXPECT_EQ(prompt(), kPromptNoDatabase);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_TRUE(boxes->shown.isEmpty()) << "the look-ups show no box";

    database->exec(QStringLiteral("ALTER TABLE \"考生_away\" RENAME TO \"考生\""));
    EXPECT_EQ(rowCount(), 0) << "nothing was stored";
    typeInto(text(1), kNewNumber);
    pressTab();
    EXPECT_EQ(prompt(), kPromptNewApplicant);
    typeInto(text(2), QStringLiteral("pw"));
    typeInto(text(3), QStringLiteral("pw"));
    clickLogin();
    EXPECT_NE(mainWindow(), nullptr);
}

TEST_P(LoginTest, ClosedConnectionIsReopenedByTheNextLookUp)
{
    insertApplicant(kKnownNumber, passwords::hash(QStringLiteral("pw")));
    oper->Connection().close();
    typeInto(text(1), kKnownNumber);
    pressTab();
    EXPECT_EQ(prompt(), kPromptFound);
}

// Two registrations of one new number at the same moment: both find no row,
// the database's key lets one insert win. The other client here holds its
// insert open in a transaction while this window registers, and commits it
// meanwhile from another thread.
TEST_P(LoginTest, ConcurrentRegistrationOfOneNumberLeavesOneRowAndTellsTheLoser)
{
    PromptAwareBoxes seen(label(1));
    db::Connection other;
    other.setConnectionString(database->connectionString());
    other.open();
    other.execute(GetParam() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    const QString winnerHash = passwords::hash(QStringLiteral("the other one"));
    other.execute(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\") VALUES (?, ?)"),
                  {db::Param::textValue(kNewNumber), db::Param::textValue(winnerHash)});

    typeInto(text(1), kNewNumber);
    pressTab();
    ASSERT_EQ(prompt(), kPromptNewApplicant) << "the other insert is not committed yet";
    typeInto(text(2), QStringLiteral("mine"));
    typeInto(text(3), QStringLiteral("mine"));

    // The other registration commits once this one's insert waits for it: on
    // PostgreSQL when the server shows the insert blocked by it (other tests
    // share the server); SQLite shows no waiting statement, so after a time
    // well inside the insert's wait for the lock.
    const bool postgres = GetParam() == Engine::PostgreSQL;
    std::thread committer([&other, postgres] {
        QElapsedTimer waited;
        waited.start();
        // A failure to watch is no reason to end the whole test program: the
        // commit then comes after the fixed wait.
        bool watched = false;
        if (postgres) {
            try {
                db::Connection watcher;
                watcher.setConnectionString(other.connectionString());
                watcher.open();
                db::Recordset own;
                own.open(other, QStringLiteral("SELECT pg_backend_pid() AS p"));
                const QString blocker = own.field(QStringLiteral("p")).value().toString();
                for (qint64 n = 0; n == 0 && waited.elapsed() < 30000; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
                    db::Recordset rs;
                    rs.open(watcher, QStringLiteral("SELECT count(*) AS n FROM pg_stat_activity WHERE %1 = ANY(pg_blocking_pids(pid))")
                                         .arg(blocker));
                    n = rs.field(QStringLiteral("n")).value().toLongLong();
                }
                watched = true;
            } catch (const db::Error&) {
            }
        }
        if (!watched)
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        try {
            other.execute(QStringLiteral("COMMIT"));
        } catch (const db::Error&) {
        }
    });
    clickLogin();
    committer.join();

    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(prompt(), kPromptRegistrationFailed);
    ASSERT_EQ(seen.shown.size(), 1u);
    EXPECT_EQ(seen.shown[0].title, QStringLiteral("错误信息"));
    EXPECT_EQ(seen.shown[0].icon, platform::MessageIcon::Error);
    EXPECT_FALSE(seen.shown[0].text.isEmpty());
    EXPECT_NE(seen.shown[0].promptAtTheTime, kPromptRegistrationFailed) << "the box comes first";
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(storedPassword(kNewNumber), winnerHash);
    EXPECT_TRUE(text(3)->isVisible()) << "the window stays in the new-applicant state";
}

// A number that differs from a registered one only in the case of its
// letter or in trailing blanks is the same number, as SQL Server's collation
// takes it: the look-up finds the account (no second one can be made), and
// the application window gets the number as the row holds it, so that it
// loads that row, and a password still stored as typed is replaced by its hash
// in that row. The form writes a number as typed, trailing blank and all.
TEST_P(LoginTest, NumberDifferingOnlyInCaseOrTrailingBlanksFindsItsAccount)
{
    struct Case {
        const char* name;
        QString stored;
        QString typed;
    };
    const std::vector<Case> cases = {
        {"LowerCaseLetter", QStringLiteral("15010219850505432X"), QStringLiteral("15010219850505432x")},
        {"StoredWithATrailingBlank", QStringLiteral("150102198505054321 "), QStringLiteral("150102198505054321")},
        {"StoredWithALowerCaseLetter", QStringLiteral("15010219850505433x"), QStringLiteral("15010219850505433X")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A password as the office's tools set it: the login replaces it by its hash.
        insertApplicant(c.stored, QStringLiteral("first"), QStringLiteral("张三"));
        const int rows = rowCount();
        typeInto(text(1), c.typed);
        pressTab();
        EXPECT_EQ(prompt(), kPromptFound);
        EXPECT_FALSE(text(3)->isVisible());
        typeInto(text(2), QStringLiteral("first"));
        clickLogin();

        frmMain* m = mainWindow();
        ASSERT_NE(m, nullptr) << prompt().toStdString();
        EXPECT_EQ(m->SelectID, c.stored);
        auto* shown = m->findChild<QLineEdit*>(QStringLiteral("Text1(5)"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), c.stored) << "the window loaded the applicant's row";
        EXPECT_EQ(rowCount(), rows);
        const std::optional<QString> stored = storedPassword(c.stored);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(passwords::isHash(*stored) && passwords::matches(QStringLiteral("first"), *stored));
        delete m;
        openWindow();
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// From the configuration file to the application window: the start-up opens
// the connection through the folder's data source, the window registers on it.
TEST_P(LoginTest, StartUpThenRegistrationThroughTheConfiguredConnection)
{
    window.reset();
    apptest::useProcessOdbcIni();
    apptest::AppFolder folder;
    folder.writeOdbcIni(*database);
    folder.writeConfig(*database);
    VBDbOper configured;
    ASSERT_EQ(startup::run(folder.systemPath(), *boxes, configured), startup::Outcome::Ready);
    window = std::make_unique<frmLogin>(configured);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeInto(text(1), kNewNumber);
    typeInto(text(2), QStringLiteral("pw"));
    typeInto(text(3), QStringLiteral("pw"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(passwords::matches(QStringLiteral("pw"), storedPassword(kNewNumber).value_or(QString())));
    window.reset();
}

// The same under a locale whose character set is not UTF-8 (zh_CN.GBK, made
// for the test): what reaches the database is the text typed. The locale
// must be the process's from its start, as Qt and the drivers find it, so
// the test runs itself again in a process of its own under it.
TEST_P(LoginTest, StartUpAndRegistrationUnderAGbkLocale)
{
    if (qEnvironmentVariable("QUENMOOR_TEST_UNDER_GBK") != QLatin1String("1")) {
        QTemporaryDir locales;
        if (!testsupport::makeChineseLocales(locales.path(), {QStringLiteral("GBK"), QStringLiteral("UTF-8")}))
            GTEST_SKIP() << "needs localedef and the zh_CN sources of the locales package";
        const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUENMOOR_TEST_UNDER_GBK"), QStringLiteral("1"));
        env.insert(QStringLiteral("LOCPATH"), locales.path());
        env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.GBK"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_CTYPE"));
        // As main readies the process before anything else runs (the
        // fixture connects before the test does).
        env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QString::fromUtf8(self->test_suite_name()), QString::fromUtf8(self->name()))});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    platform::prepareOdbcEnvironment();
    EXPECT_EQ(qgetenv("PGCLIENTENCODING"), QByteArray("UTF8"));

    window.reset();
    apptest::useProcessOdbcIni();
    apptest::AppFolder folder;
    folder.writeOdbcIni(*database);
    folder.writeConfig(*database);
    database->exec(QStringLiteral("DELETE FROM \"参数\" WHERE \"名称\" = '考试日期'"));
    database->exec(QStringLiteral("INSERT INTO \"参数\" (\"名称\", \"值\") VALUES ('考试日期', '2027年3月20日')"));
    VBDbOper configured;
    ASSERT_EQ(startup::run(folder.systemPath(), *boxes, configured), startup::Outcome::Ready);
    EXPECT_EQ(examparams::ExamDate(), QStringLiteral("2027年3月20日"));
    window = std::make_unique<frmLogin>(configured);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeInto(text(1), kNewNumber);
    typeInto(text(2), QStringLiteral("密码pw"));
    typeInto(text(3), QStringLiteral("密码pw"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr) << prompt().toStdString();
    EXPECT_TRUE(passwords::matches(QStringLiteral("密码pw"), storedPassword(kNewNumber).value_or(QString())));
    window.reset();
}

// What a login costs in round trips. A returning applicant's login sends the
// look-up when the number is left and the look-up at login; a registration
// sends the same two, the column-type query of the record builder and the
// insert. The benchmark section of the README sets these against the fewest
// the flows need.
TEST_P(LoginTest, StatementsSentByARegistrationAndByAReturningLogin)
{
    qint64 before = statements();
    typeInto(text(1), kNewNumber);
    typeInto(text(2), QStringLiteral("pw"));
    typeInto(text(3), QStringLiteral("pw"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr);
    const qint64 toTheWindow = statements() - before;
    const qint64 load = windowLoadStatements(kNewNumber);
    ASSERT_GT(load, 0) << "the application window loads on the login's connection";
    const qint64 registration = toTheWindow - load;

    delete mainWindow();
    openWindow();
    before = statements();
    typeInto(text(1), kNewNumber);
    typeInto(text(2), QStringLiteral("pw"));
    clickLogin();
    ASSERT_NE(mainWindow(), nullptr);
    const qint64 returning = statements() - before - load;

    RecordProperty("registration_statements", static_cast<int>(registration));
    RecordProperty("returning_login_statements", static_cast<int>(returning));
    EXPECT_EQ(registration, 4);
    EXPECT_EQ(returning, 2);
}

QUENMOOR_ON_BOTH_ENGINES(LoginTest);
QUENMOOR_ON_BOTH_ENGINES(LoginWelcomeTest);
QUENMOOR_ON_BOTH_ENGINES(LoginRefusalTest);
QUENMOOR_ON_BOTH_ENGINES(LoginLengthTest);
QUENMOOR_ON_BOTH_ENGINES(LoginMismatchTest);

// The demo folder that quenmoor-admin makes: start-up on it, then a new
// number registers (hashed password) and the application window opens.
TEST(LoginDemo, RegistrationOnTheDemoFolder)
{
    const QString admin = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/quenmoor-admin");
    if (!QFileInfo(admin).isExecutable())
        GTEST_SKIP() << "quenmoor-admin is not built beside the tests";
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    QProcess make;
    make.start(admin, {QStringLiteral("demo"), QStringLiteral("--app-dir"), demo});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    // This process reads its data sources from one file (see useProcessOdbcIni):
    // the demo's data source joins it.
    apptest::useProcessOdbcIni();
    QFile demoIni(demo + QStringLiteral("/Model/odbc.ini"));
    ASSERT_TRUE(demoIni.open(QIODevice::ReadOnly));
    {
        QFile shared(apptest::processOdbcIni());
        ASSERT_TRUE(shared.open(QIODevice::WriteOnly | QIODevice::Append));
        shared.write("\n" + demoIni.readAll());
    }
    apptest::forgetCachedDataSources(QStringLiteral("quenmoor-demo"));

    platform::ScopedMessageRecorder boxes;
    VBDbOper oper;
    ASSERT_EQ(startup::run(winpath::fromNative(demo), boxes, oper), startup::Outcome::Ready);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(examparams::ExamPhase(), QStringLiteral("报名"));

    frmLogin w(oper);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* t1 = w.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* t2 = w.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* t3 = w.findChild<QLineEdit*>(QStringLiteral("Text3"));
    QTest::keyClicks(t1, QStringLiteral("15010220000101999X"));
    QTest::keyClick(t1, Qt::Key_Return);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(), kPromptNewApplicant);
    QTest::keyClicks(t2, QStringLiteral("demo-pw"));
    QTest::keyClick(t2, Qt::Key_Return);
    QTest::keyClicks(t3, QStringLiteral("demo-pw"));
    frmMain* opened = nullptr;
    QObject::connect(&w, &frmLogin::handedOver, [&opened](frmMain* m) { opened = m; });
    // The application window carries the run on: closing the login window
    // must not count as closing the last window.
    int lastWindowClosed = 0;
    // The counter goes with this test: the connection ends with `listening`,
    // before the counter, so a later test's last window touches neither.
    QObject listening;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &listening, [&lastWindowClosed] { ++lastWindowClosed; });
    QTest::keyClick(t3, Qt::Key_Return);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->SelectID, QStringLiteral("15010220000101999X"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(lastWindowClosed, 0);
    EXPECT_EQ(opened->windowType(), Qt::Window);

    db::Recordset rs;
    ASSERT_TRUE(oper.Query(QStringLiteral("select \"登录密码\" from \"考生\" where \"身份证号码\"=?"), &rs, false,
                           {db::Param::textValue(QStringLiteral("15010220000101999X"))}));
    ASSERT_FALSE(rs.eof());
    EXPECT_TRUE(passwords::matches(QStringLiteral("demo-pw"), rs.field(0).value().toString()));
    EXPECT_TRUE(passwords::isHash(rs.field(0).value().toString()));
    delete opened;
}

// The window as it opens: layout in twips at the screen's DPI, no frame,
// white, the fields' kinds and the first prompt.
TEST(LoginLayout, OpensAsDesigned)
{
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    VBDbOper unopened;
    frmLogin w(unopened);
    w.show();
    const double dpi = twips::screenDpi();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("用户登录"));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.size(), twips::size(4725, 2295, dpi));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed size";
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        EXPECT_LE((w.frameGeometry().center() - screen->availableGeometry().center()).manhattanLength(), 2);
    }

    auto* frame = w.findChild<QWidget*>(QStringLiteral("Frame1"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry(), twips::rect(75, 0, 4575, 1695, dpi));
    struct Field {
        const char* name;
        QRect place;
        QLineEdit::EchoMode echo;
        bool visible;
    };
    for (const Field& f : {Field{"Text1", twips::rect(1680, 480, 2355, 270, dpi), QLineEdit::Normal, true},
                           Field{"Text2", twips::rect(1680, 840, 2355, 270, dpi), QLineEdit::Password, true},
                           Field{"Text3", twips::rect(1680, 1200, 2355, 270, dpi), QLineEdit::Password, false}}) {
        SCOPED_TRACE(f.name);
        auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(f.name));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->parentWidget(), frame);
        EXPECT_EQ(e->geometry(), f.place);
        EXPECT_EQ(e->echoMode(), f.echo);
        EXPECT_EQ(e->isVisible(), f.visible);
        EXPECT_TRUE(e->text().isEmpty());
        EXPECT_EQ(e->maxLength(), 32767) << "no length limit of its own";
        if (f.echo == QLineEdit::Password) {
            EXPECT_EQ(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), int('*'))
                << "a * for every character";
        }
    }
    struct Caption {
        const char* name;
        QString text;
        int top;
        bool visible;
    };
    for (const Caption& c : {Caption{"Label2", QStringLiteral("身份证号码:"), 525, true},
                             Caption{"Label3", QStringLiteral("密码:"), 885, true},
                             Caption{"Label4", QStringLiteral("确认密码:"), 1245, false}}) {
        SCOPED_TRACE(c.name);
        auto* l = w.findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), c.text);
        EXPECT_EQ(l->geometry().right() + 1, twips::toPixels(1590, dpi)) << "right edge at 1590 twips";
        EXPECT_EQ(l->y(), twips::toPixels(c.top, dpi));
        EXPECT_GE(l->width(), l->sizeHint().width()) << "sized to its text";
        EXPECT_TRUE(l->alignment() & Qt::AlignRight);
        EXPECT_EQ(l->isVisible(), c.visible);
    }
    auto* prompt = w.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), kPromptEnterNumber);
    // The prompt reaches down to the window's bottom edge, for two lines.
    EXPECT_EQ(prompt->geometry(), twips::rect(120, 1800, 2805, 2295 - 1800, dpi));
    EXPECT_TRUE(prompt->wordWrap());
    EXPECT_EQ(prompt->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(prompt->autoFillBackground()) << "transparent";
    for (auto [name, caption, left] : {std::tuple{"Command1", QStringLiteral("登录"), 3000},
                                       std::tuple{"Command4", QStringLiteral("退出"), 3795}}) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), caption);
        EXPECT_EQ(b->geometry(), twips::rect(left, 1800, 800, 375, dpi));
    }
    EXPECT_EQ(QFontInfo(w.font()).family(), QStringLiteral("Noto Sans CJK SC"));
}

// Shows every prompt with every caption (the new applicant's state, in which
// all three are visible) at the DPI of this process's screen.
TEST(LoginTextFit, EveryPromptAndCaptionShowsWhole)
{
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    if (const QByteArray wanted = qgetenv(apptest::kDpiVariable); !wanted.isEmpty()) {
        ASSERT_EQ(twips::screenDpi(), wanted.toDouble()) << "the screen does not have the DPI asked for";
    }
    VBDbOper unopened;
    frmLogin w(unopened);
    w.show();
    w.findChild<QLabel*>(QStringLiteral("Label4"))->setVisible(true);
    w.findChild<QLineEdit*>(QStringLiteral("Text3"))->setVisible(true);
    auto* prompt = w.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(prompt, nullptr);
    for (const QString& text : {kPromptEnterNumber, kPromptNewApplicant, kPromptFound, kPromptPassword, kPromptMismatch,
                                kPromptRegistrationFailed, kPromptNoDatabase}) {
        SCOPED_TRACE(text.toStdString());
        prompt->setText(text);
        EXPECT_TRUE(apptest::textsWhollyVisible(&w));
    }
    EXPECT_GE(QFontInfo(prompt->font()).pointSizeF(), 7.5) << "the prompt stays readable";
}

// The same at the DPIs applicants run the system at, each in a process of
// its own whose screen has that DPI.
class LoginTextFitAtDpi : public ::testing::TestWithParam<int> {};

TEST_P(LoginTextFitAtDpi, EveryPromptAndCaptionShowsWhole)
{
    const testsupport::ProgramRun run
        = apptest::runAtDpi(QStringLiteral("LoginTextFit.EveryPromptAndCaptionShowsWhole"), GetParam());
    EXPECT_EQ(run.exitCode, 0) << run.outText().toStdString() << run.errText().toStdString();
    EXPECT_TRUE(run.outText().contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.outText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dpi, LoginTextFitAtDpi, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& row) { return "Dpi" + std::to_string(row.param); });

} // namespace
