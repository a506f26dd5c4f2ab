// What every window shares: Qt's standard buttons in Chinese, Enter clicking
// the focused push button, and a prompt label's font fitted to its texts.
#include "app/lookandfeel.h"
#include "platform/messagebox.h"
#include "platform/widgets/messageboxes.h"
#include "textfit_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

QApplication& app()
{
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// A button's text as the applicant reads it: without the mnemonic that
// Qt's translation adds, such as "(&Y)".
QString readAs(const QString& text)
{
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return plain;
}

// The texts of the buttons of the box shown through the seam, in its order.
QStringList buttonsOfTheBox(platform::MessageButtons buttons)
{
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No}) {
            if (QAbstractButton* button = box->button(b))
                texts.append(readAs(button->text()));
        }
        box->reject();
    });
    platform::widgets::installMessageBoxes();
    platform::showMessage(QStringLiteral("数据库连接失败！"), QStringLiteral("提示"), platform::MessageIcon::Information,
                          buttons);
    platform::setMessageBoxes(nullptr);
    return texts;
}

TEST(QtChineseTest, MessageBoxesReadChineseButtons)
{
    lookandfeel::apply(app());
    EXPECT_TRUE(lookandfeel::installQtChinese(app())) << "qt6-translations-l10n is installed";
    EXPECT_EQ(buttonsOfTheBox(platform::MessageButtons::Ok), QStringList{QStringLiteral("确定")});
    EXPECT_EQ(buttonsOfTheBox(platform::MessageButtons::YesNo), (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    // The file dialogs' dates, whatever the machine's locale.
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 31), QLocale::LongFormat), QStringLiteral("2026年12月31日星期四"));
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    bool enabled;
    int clicks;
};

class EnterClicksButtonTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EnterClicksButtonTest, ClicksTheFocusedButtonOnce)
{
    const KeyCase& c = GetParam();
    lookandfeel::apply(app());
    // A plain window, no dialog: Qt itself would not click there.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("登录"));
    auto* other = new QPushButton(QStringLiteral("退出"));
    layout->addWidget(button);
    layout->addWidget(other);
    button->setAutoDefault(false);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    button->setEnabled(c.enabled);
    int clicks = 0;
    int otherClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QObject::connect(other, &QPushButton::clicked, [&otherClicks] { ++otherClicks; });
    QTest::sendKeyEvent(QTest::KeyAction::Press, button, c.key, QString(), c.modifiers);
    if (c.autoRepeat) {
        QKeyEvent repeat(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
        QApplication::sendEvent(button, &repeat);
        QApplication::sendEvent(button, &repeat);
    }
    QTest::sendKeyEvent(QTest::KeyAction::Release, button, c.key, QString(), c.modifiers);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(otherClicks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterClicksButtonTest,
    ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, false, true, 1},
                      KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, false, true, 1},
                      KeyCase{"HeldReturnClicksOnce", Qt::Key_Return, Qt::NoModifier, true, true, 1},
                      KeyCase{"SpaceStillClicks", Qt::Key_Space, Qt::NoModifier, false, true, 1},
                      KeyCase{"ShiftReturnDoesNot", Qt::Key_Return, Qt::ShiftModifier, false, true, 0},
                      KeyCase{"DisabledButtonDoesNot", Qt::Key_Return, Qt::NoModifier, false, false, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

TEST(EnterClicksButtonTest, EnterInATextBoxIsLeftToIt)
{
    lookandfeel::apply(app());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* button = new QPushButton(QStringLiteral("登录"));
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    int returns = 0;
    int clicks = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&returns] { ++returns; });
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(clicks, 0);
}

struct FitCase {
    const char* name;
    QSize size;
    QStringList texts;
    bool shrinks;
};

class FitFontTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFontTest, EveryTextShowsWholeAtTheLargestFittingSize)
{
    const FitCase& c = GetParam();
    lookandfeel::apply(app());
    QWidget window;
    window.resize(c.size + QSize(20, 20));
    auto* label = new QLabel(&window);
    label->setGeometry(QRect(QPoint(10, 10), c.size));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const double before = label->font().pointSizeF();
    lookandfeel::fitFontToTexts(label, c.texts);
    const double after = label->font().pointSizeF();
    EXPECT_EQ(after < before, c.shrinks);
    for (const QString& text : c.texts) {
        label->setText(text);
        EXPECT_TRUE(apptest::textWhollyVisible(label, &window));
    }
    if (after < before) {
        // Half a point more and some text would be cut.
        QFont larger = label->font();
        larger.setPointSizeF(after + 0.5);
        label->setFont(larger);
        bool anyCut = false;
        for (const QString& text : c.texts) {
            label->setText(text);
            anyCut = anyCut || !apptest::textWhollyVisible(label, &window);
        }
        EXPECT_TRUE(anyCut);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitFontTest,
    ::testing::Values(FitCase{"RoomyLabelKeepsItsFont", {400, 80}, {QStringLiteral("提示:请输入有效密码！")}, false},
                      FitCase{"TwoLinesInALowLabel",
                              {187, 33},
                              {QStringLiteral("提示:请输入有效密码！"), QStringLiteral("提示:已找到您的报名信息,请输入密码！")},
                              true},
                      FitCase{"OneLongTextDecidesForAll",
                              {187, 20},
                              {QStringLiteral("短"), QStringLiteral("提示:两次输入的密码不同,请重新输入！")},
                              true}),
    [](const ::testing::TestParamInfo<FitCase>& row) { return std::string(row.param.name); });

// The file where the fitted sizes are remembered, emptied; in Qt's test
// folders, so that no run of the client sees what a test leaves there, and
// under a name of the test's own, as the tests of this file may run at once
// in processes of their own.
QString freshFitsFile()
{
    QStandardPaths::setTestModeEnabled(true);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QCoreApplication::setApplicationName(QStringLiteral("lookandfeel_test-%1").arg(QLatin1String(test->name())));
    const QString path
        = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/prompt-font-sizes");
    QFile::remove(path);
    return path;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A window with a prompt label as low as the login window's, whose texts
// take a smaller font than its own to show whole.
struct PromptWindow {
    QWidget window;
    QLabel* label = new QLabel(&window);
    const QStringList texts{QStringLiteral("提示:请输入有效密码！"), QStringLiteral("提示:已找到您的报名信息,请输入密码！")};

    PromptWindow()
    {
        window.resize(207, 53);
        label->setGeometry(10, 10, 187, 33);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setText(texts.constFirst());
    }
    double measured() const
    {
        QLabel probe;
        probe.setGeometry(label->geometry());
        probe.setWordWrap(true);
        probe.setAlignment(label->alignment());
        lookandfeel::fitFontToTexts(&probe, texts);
        return probe.font().pointSizeF();
    }
};

TEST(RememberedFitTest, TheSizeIsMeasuredOnceAndTakenFromTheFileAfterwards)
{
    lookandfeel::apply(app());
    const QString file = freshFitsFile();
    PromptWindow first;
    const double fitted = first.measured();
    ASSERT_LT(fitted, first.label->font().pointSizeF()) << "the texts must need a smaller font";
    lookandfeel::fitFontToTextsRemembered(first.label, first.texts);
    EXPECT_EQ(first.label->font().pointSizeF(), fitted);
    const QByteArray remembered = contentOf(file);
    ASSERT_TRUE(remembered.endsWith('\t' + QByteArray::number(fitted) + '\n')) << remembered.toStdString();

    // A size the file holds is taken as it stands, without measuring...
    QByteArray smaller = remembered;
    smaller.replace('\t' + QByteArray::number(fitted), QByteArrayLiteral("\t6.5"));
    writeFile(file, smaller);
    PromptWindow second;
    lookandfeel::fitFontToTextsRemembered(second.label, second.texts);
    EXPECT_EQ(second.label->font().pointSizeF(), 6.5);
    // ...and checked once the label has been painted: one that no longer
    // agrees with the fonts is put right, in the label and in the file.
    second.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second.window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.label->font().pointSizeF() == fitted; }));
    EXPECT_EQ(contentOf(file), remembered);
    for (const QString& text : second.texts) {
        second.label->setText(text);
        EXPECT_TRUE(apptest::textWhollyVisible(second.label, &second.window));
    }

    // Other texts are another fit.
    PromptWindow third;
    third.label->setText(QStringLiteral("短"));
    lookandfeel::fitFontToTextsRemembered(third.label, {QStringLiteral("短")});
    EXPECT_EQ(third.label->font().pointSizeF(), PromptWindow().label->font().pointSizeF());
    EXPECT_EQ(contentOf(file).count('\n'), 2);
}

TEST(RememberedFitTest, AFileThatIsNotOneOfOursIsMeasuredOver)
{
    lookandfeel::apply(app());
    const QString file = freshFitsFile();
    PromptWindow probe;
    const double fitted = probe.measured();
    lookandfeel::fitFontToTextsRemembered(probe.label, probe.texts);
    const QByteArray ours = contentOf(file);
    const QByteArray key = ours.left(ours.indexOf('\t'));
    // Lines that are no fit of ours, and one whose size could not be one.
    const QByteArray foreign[] = {
        QByteArrayLiteral("not a cache\n\t\t\n"),
        key + QByteArrayLiteral("\t99\n"),
        key + QByteArrayLiteral("\t2\n"),
        key + QByteArrayLiteral("\tnan\n"),
        key + QByteArrayLiteral(" 6.5\n"),
    };
    for (const QByteArray& content : foreign) {
        writeFile(file, content);
        PromptWindow w;
        lookandfeel::fitFontToTextsRemembered(w.label, w.texts);
        EXPECT_EQ(w.label->font().pointSizeF(), fitted) << content.toStdString();
        EXPECT_TRUE(contentOf(file).startsWith(key + '\t' + QByteArray::number(fitted) + '\n'))
            << content.toStdString();
    }
}

} // namespace
