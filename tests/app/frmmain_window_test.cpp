// The application window as it opens, at the screen's DPI: its frame, the
// five pages in one place, every control where the form puts it with its form
// name, Tag and accessible name, the groups in index order, paging, the tab
// order and the keyboard.
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "app/twips.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/textbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <memory>
#include <string>
#include <vector>

// Drives a real frmMain with clicks and key presses and compares its widgets, found by their form
// names, with tables of positions in twips. The fixture builds a new window for each test over a
// VBDbOper that is not opened, shows it and waits until it is active, because focus and Tab mean
// nothing before that. It then reads the screen's DPI, and the expected rectangles are converted
// with that value, so the tables hold whatever the scaling. The tests look at the opening state
// first, then at paging, focus and closing. This function makes failed QString comparisons print
// as readable text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Members are destroyed in reverse order of declaration, so the window goes first, then the data
// object it was built on, then the message recorder. Keep window declared after the other two.
class WindowTest : public ::testing::Test {
protected:
    // The look is applied before the window is built, so that its fonts and colours are in force
    // when the controls are created and measured. Load is not called here, unlike in the support
    // header's openWindow; the tests expect the page and status to be right after show alone.
    void SetUp() override
    {
        // The cast gives null unless the running application is a QApplication, so the test
        // process must have created one before any test of this fixture starts.
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // By default Qt quits the application when its last window closes. The tests share one
        // application, and the exit test closes its only window.
        QApplication::setQuitOnLastWindowClosed(false);
        // No database behind it: the window still opens (and says so).
        window = std::make_unique<frmMain>(unopened);
        // The applicant is set before the window is shown, as openWindow in the support header
        // sets it before Load.
        window->SelectID = QStringLiteral("150102199001011234");
        window->show();
        window->activateWindow();
        // QApplication::focusWidget() is null while no window is active, and the keyboard tests
        // send keys to it. A failed assertion in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        dpi = twips::screenDpi();
    }

    // Searches the whole widget tree for an object with this name and of type T; a right name on a
    // widget of another type gives null too. The failure recorded here does not stop the test,
    // since a function that returns a value cannot use ASSERT, so callers assert on the result
    // where a null would be dereferenced.
    template <class T = QWidget> T* control(const QString& name) const
    {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // k counts from 0, while the test names count from one: "page five" is page(4).
    QWidget* page(int k) const { return control(QStringLiteral("Frame1(%1)").arg(k)); }
    // n is the number in the form name, not a position: 2 pages back, 3 pages forward, 6 submits,
    // 7 exits, 9 is 打印准考证 and 12 browses for a photo.
    QPushButton* button(int n) const { return control<QPushButton>(QStringLiteral("Command%1").arg(n)); }
    // Gives an empty name when nothing has the focus, so a comparison fails instead of
    // dereferencing null.
    QString focusedName() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

    // Alive before the window is built and until after it is gone; its list of shown boxes lets
    // the exit test prove that closing asked nothing.
    platform::ScopedMessageRecorder boxes;
    // No OpenDataBase is called on it, which is what disables 提交 and 打印准考证 and puts the connection
    // message in the status line.
    VBDbOper unopened;
    std::unique_ptr<frmMain> window;
    double dpi = 96;
};

// A twip is 1/1440 inch, so at 96 DPI 15 twips make one pixel and the expected 8985 × 7230 is 599
// × 482 pixels.
TEST_F(WindowTest, OpensWhiteFixedCentredWithOnlyACloseButton)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quenmoor"));
    EXPECT_EQ(window->size(), twips::size(8985, 7230, dpi));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // With no screen there is nothing to centre on, so the check is left out.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred to within the window frame's margins, which are known only
        // once the window is on screen.
        const QPoint off = window->frameGeometry().center() - screen->availableGeometry().center();
        // If the window was centred without its frame, the frame's centre is off by half the
        // difference of two opposite margins, which cannot exceed half their sum. A title bar of
        // 30 pixels over a border of 2 shifts it by 14, within the 1 + 16 allowed; the extra 1
        // takes up integer rounding.
        EXPECT_LE(std::abs(off.x()), 1 + (window->frameGeometry().width() - window->width()) / 2);
        EXPECT_LE(std::abs(off.y()), 1 + (window->frameGeometry().height() - window->height()) / 2);
    }
    EXPECT_FALSE(window->isModal());
    // QFontInfo tells which font is really used, not which was asked for, so this also fails when
    // the family is missing on the machine and Qt substitutes another.
    EXPECT_EQ(QFontInfo(window->font()).family(), QStringLiteral("Noto Sans CJK SC"));
}

TEST_F(WindowTest, FivePagesShareOnePlaceAndOnlyTheFirstIsSeen)
{
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(page(k)->parentWidget(), window.get());
        EXPECT_EQ(page(k)->geometry(), twips::rect(50, 0, 8895, 6375, dpi));
        EXPECT_EQ(page(k)->palette().color(QPalette::Window), QColor(Qt::white));
        // A plain child widget does not paint its own background, so the white palette colour
        // takes effect only with this property set.
        EXPECT_TRUE(page(k)->autoFillBackground());
        // isVisible also needs the window itself to be shown, which SetUp has done; a false here
        // therefore comes from the page's own state.
        EXPECT_EQ(page(k)->isVisible(), k == 0);
    }
    EXPECT_EQ(window->CurrentPage(), 0);
}

// One caption and the field beside it. The page counts from 0, top is in twips and shared by both,
// and the prefix of the field's form name decides which kind of control is expected.
struct Captioned {
    int page;
    int top;
    QString caption;
    QString field;
};

// Pages 1 to 4: every caption right-aligned at 2520, every field at 2580 and
// 5535 wide, text boxes 270 and drop-downs 300 high.
TEST_F(WindowTest, CaptionsAndFieldsOfPagesOneToFourStandWhereTheFormPutsThem)
{
    // Each top is written out because the rows are not evenly spaced: the first page goes 2400,
    // 2736, 3102, steps of 336 and then 366.
    const std::vector<Captioned> rows = {
        {0, 2400, QStringLiteral("姓名："), QStringLiteral("Text1(0)")},
        {0, 2736, QStringLiteral("性别："), QStringLiteral("Combo1(0)")},
        {0, 3102, QStringLiteral("民族："), QStringLiteral("Combo1(1)")},
        {0, 3468, QStringLiteral("婚否："), QStringLiteral("Combo1(2)")},
        {0, 3834, QStringLiteral("政治面貌："), QStringLiteral("Combo1(3)")},
        {0, 4200, QStringLiteral("身份证号码："), QStringLiteral("Text1(5)")},
        {0, 4560, QStringLiteral("出生日期："), QStringLiteral("Text1(6)")},
        {0, 4920, QStringLiteral("手机号码："), QStringLiteral("Text1(7)")},
        {0, 5280, QStringLiteral("E-Mail："), QStringLiteral("Text1(8)")},
        {0, 5640, QStringLiteral("户口所在地："), QStringLiteral("Text1(9)")},
        {1, 480, QStringLiteral("应聘岗位："), QStringLiteral("Combo1(4)")},
        {1, 840, QStringLiteral("试卷语言："), QStringLiteral("Combo1(5)")},
        {2, 480, QStringLiteral("毕业院校："), QStringLiteral("Text1(11)")},
        {2, 840, QStringLiteral("毕业时间："), QStringLiteral("Text1(12)")},
        {2, 1200, QStringLiteral("毕业证号："), QStringLiteral("Text1(13)")},
        {2, 1560, QStringLiteral("教育类别："), QStringLiteral("Combo1(6)")},
        {2, 1920, QStringLiteral("学历："), QStringLiteral("Text1(15)")},
        {2, 2280, QStringLiteral("学位："), QStringLiteral("Text1(16)")},
        {2, 2640, QStringLiteral("专业："), QStringLiteral("Text1(17)")},
        {2, 3000, QStringLiteral("方向："), QStringLiteral("Text1(18)")},
        {2, 3360, QStringLiteral("外语水平："), QStringLiteral("Text1(19)")},
        {2, 3720, QStringLiteral("计算机水平："), QStringLiteral("Text1(20)")},
        {2, 4080, QStringLiteral("蒙语水平："), QStringLiteral("Combo1(7)")},
        {2, 4440, QStringLiteral("专业技术资格及取得时间："), QStringLiteral("Text1(22)")},
        {3, 480, QStringLiteral("所服务基层项目："), QStringLiteral("Combo1(8)")},
        {3, 840, QStringLiteral("是否为退役大学生士兵："), QStringLiteral("Combo1(9)")},
        {3, 1200, QStringLiteral("执业资格："), QStringLiteral("Text1(31)")},
        {3, 1560, QStringLiteral("工作年限："), QStringLiteral("Text1(32)")},
        {3, 1920, QStringLiteral("爱好特长："), QStringLiteral("Text1(33)")},
    };
    for (const Captioned& r : rows) {
        SCOPED_TRACE(r.field.toStdString());
        QWidget* field = control(r.field);
        ASSERT_NE(field, nullptr);
        // "Combo1(0)" is checked as a drop-down 300 twips high, "Text1(0)" as a line edit 270
        // high. The casts below rely on this prefix.
        const bool list = r.field.startsWith(u"Combo1");
        EXPECT_EQ(field->parentWidget(), page(r.page));
        EXPECT_EQ(field->geometry(), twips::rect(2580, r.top, 5535, list ? 300 : 270, dpi));
        // QLineEdit accepts 32767 characters unless told otherwise, so the form has to raise the
        // limit itself for the second branch to hold.
        if (list)
            EXPECT_FALSE(qobject_cast<QComboBox*>(field)->isEditable()) << "list-only";
        else
            EXPECT_EQ(qobject_cast<QLineEdit*>(field)->maxLength(), std::numeric_limits<int>::max()) << "any length";
        QString name = r.caption;
        // Drops the full-width colon, so "姓名：" must be read out as "姓名".
        name.chop(1);
        EXPECT_EQ(field->accessibleName(), name);

        // The table holds no label index, so the caption is looked up by its text, within its own
        // page.
        QLabel* caption = nullptr;
        for (QLabel* l : page(r.page)->findChildren<QLabel*>()) {
            if (l->text() == r.caption)
                caption = l;
        }
        ASSERT_NE(caption, nullptr) << "caption " << r.caption.toStdString();
        EXPECT_TRUE(caption->objectName().startsWith(u"Label1(")) << caption->objectName().toStdString();
        // QRect::right() is the last pixel inside the rectangle, hence the + 1: at 96 DPI 2520
        // twips are 168 pixels and right() must be 167.
        EXPECT_EQ(caption->geometry().right() + 1, twips::toPixels(2520, dpi)) << "right edge at 2520";
        EXPECT_EQ(caption->y(), twips::toPixels(r.top, dpi));
        EXPECT_TRUE(caption->alignment() & Qt::AlignRight);
        // The right edge is fixed, so a longer caption or a wider font grows to the left. This
        // check catches text that is cut off, the next one a caption that has run out of the page.
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << "sized to its text";
        EXPECT_GE(caption->x(), 0) << "wholly inside its page";
        EXPECT_FALSE(caption->autoFillBackground()) << "transparent";
    }
}

// No applicant's row can be read here, so the photo box must come up empty.
TEST_F(WindowTest, PageOneHasThePhotoBoxAndItsBrowseButton)
{
    auto* photo = control<platform::widgets::ImageBox>(QStringLiteral("Image1"));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->parentWidget(), page(0));
    EXPECT_EQ(photo->geometry(), twips::rect(2580, 240, 1545, 2055, dpi));
    EXPECT_NE(photo->frameShape(), QFrame::NoFrame) << "thin border";
    EXPECT_FALSE(photo->hasPicture());
    EXPECT_EQ(photo->accessibleName(), QStringLiteral("照片"));
    QPushButton* browse = button(12);
    EXPECT_EQ(browse->parentWidget(), page(0));
    EXPECT_EQ(browse->text(), QStringLiteral("浏览"));
    // The button stands flush with the bottom of the photo box: 1975 + 320 and 240 + 2055 both
    // give 2295 twips.
    EXPECT_EQ(browse->geometry(), twips::rect(4200, 1975, 700, 320, dpi));
}

// One column of a history grid, with left and width in twips. indexes[r] is the Text1 index of the
// box in row r + 1; these follow no usable pattern (43, 42, 41, 25, 10), so they are listed.
struct Column {
    int left;
    int width;
    QString heading;
    Qt::Alignment align;
    std::vector<int> indexes;  // rows 1 to 5
};

TEST_F(WindowTest, PageFiveHoldsTheTwoHistoryGridsAndTheNoteBox)
{
    const std::vector<int> studyTops = {720, 1080, 1440, 1800, 2160};
    const std::vector<int> workTops = {2925, 3285, 3645, 4005, 4365};
    const std::vector<Column> study = {
        {540, 1935, QStringLiteral("何年何月至何年何月"), Qt::AlignHCenter, {40, 39, 38, 37, 36}},
        {2520, 4335, QStringLiteral("在何地上学"), Qt::AlignLeft, {35, 29, 28, 27, 26}},
        {6915, 1455, QStringLiteral("证明人"), Qt::AlignHCenter, {43, 42, 41, 25, 10}},
    };
    const std::vector<Column> work = {
        {540, 1935, QStringLiteral("何年何月至何年何月"), Qt::AlignHCenter, {53, 52, 51, 50, 49}},
        {2520, 3180, QStringLiteral("在何地工作"), Qt::AlignLeft, {48, 47, 46, 45, 44}},
        {5760, 1095, QStringLiteral("担任职务"), Qt::AlignHCenter, {58, 57, 56, 55, 54}},
        {6915, 1455, QStringLiteral("证明人"), Qt::AlignHCenter, {63, 62, 61, 60, 59}},
    };
    // Checks one grid, column by column. Each column's indexes and the tops must hold five
    // entries, because the row loop reads them without a bounds check.
    auto check = [&](const std::vector<Column>& block, int headingTop, const std::vector<int>& tops) {
        for (const Column& c : block) {
            SCOPED_TRACE(c.heading.toStdString());
            QLabel* heading = nullptr;
            for (QLabel* l : page(4)->findChildren<QLabel*>()) {
                // Text alone is not enough: 何年何月至何年何月 and 证明人 head columns in both grids. Position
                // is part of the match, so a heading in the wrong place is reported as not found.
                if (l->text() == c.heading && l->y() == twips::toPixels(headingTop, dpi)
                    && l->x() == twips::toPixels(c.left, dpi))
                    heading = l;
            }
            // Inside the lambda a failed assertion leaves only this call, so the other grid is
            // still checked.
            ASSERT_NE(heading, nullptr);
            // Measured from a rectangle at the column's own left edge, as for the boxes below, so
            // that any rounding that depends on position is the same for both.
            EXPECT_EQ(heading->width(), twips::rect(c.left, 0, c.width, 0, dpi).width());
            EXPECT_TRUE(heading->font().bold());
            EXPECT_EQ(heading->font().pointSize(), 9);
            EXPECT_TRUE(heading->alignment() & c.align);
            EXPECT_GE(heading->width(), heading->sizeHint().width()) << "the heading fits its column";
            for (int r = 0; r < 5; ++r) {
                auto* box = control<QLineEdit>(QStringLiteral("Text1(%1)").arg(c.indexes[r]));
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->parentWidget(), page(4));
                EXPECT_EQ(box->geometry(), twips::rect(c.left, tops[r], c.width, 270, dpi));
                EXPECT_TRUE(box->alignment() & c.align);
                EXPECT_TRUE(box->accessibleName().contains(c.heading));
                // Rows are named from one: r = 0 expects 第1行. Heading and row together describe a
                // box to a screen reader, which cannot see the grid.
                EXPECT_TRUE(box->accessibleName().contains(QStringLiteral("第%1行").arg(r + 1)));
            }
        }
    };
    check(study, 435, studyTops);
    check(work, 2640, workTops);

    QLabel* noteCaption = nullptr;
    for (QLabel* l : page(4)->findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("奖惩情况："))
            noteCaption = l;
    }
    ASSERT_NE(noteCaption, nullptr);
    // Only the corner is compared, so the rectangle is given no size; the same is done for the
    // status line.
    EXPECT_EQ(noteCaption->pos(), twips::rect(630, 4800, 0, 0, dpi).topLeft());
    EXPECT_TRUE(noteCaption->font().bold());
    // Asking for TextBox, not QLineEdit, also proves that the note box is the control with a
    // scroll bar of its own.
    auto* note = control<platform::widgets::TextBox>(QStringLiteral("Text1(34)"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->geometry(), twips::rect(540, 5040, 8080, 975, dpi));
    EXPECT_EQ(note->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(platform::widgets::tag(note), QStringLiteral("奖惩情况"));
    EXPECT_EQ(note->accessibleName(), QStringLiteral("奖惩情况"));
}

// Left and width are in twips. All the buttons share one top and height, which the loop supplies.
struct ButtonRow {
    int n;
    QString caption;
    int left;
    int width;
    bool enabled;  // with no database behind the window
};

TEST_F(WindowTest, ButtonsAndStatusLineBelowThePages)
{
    // Neighbours touch: 120 + 975 = 1095 for the paging pair, and 5790 + 825 = 6615, 6615 + 1320 =
    // 7935 for the right-hand three. 上一页 is disabled because the first page is in front, not for
    // want of a database.
    const std::vector<ButtonRow> rows = {
        {2, QStringLiteral("上一页"), 120, 975, false},  {3, QStringLiteral("下一页"), 1095, 975, true},
        {6, QStringLiteral("提交"), 5790, 825, false},   {9, QStringLiteral("打印准考证"), 6615, 1320, false},
        {7, QStringLiteral("退出"), 7935, 975, true},
    };
    for (const ButtonRow& r : rows) {
        SCOPED_TRACE(r.n);
        QPushButton* b = button(r.n);
        EXPECT_EQ(b->parentWidget(), window.get());
        EXPECT_EQ(b->text(), r.caption);
        EXPECT_EQ(b->geometry(), twips::rect(r.left, 6480, r.width, 375, dpi));
        EXPECT_EQ(b->isEnabled(), r.enabled);
    }
    auto* status = control<QLabel>(QStringLiteral("Label6"));
    EXPECT_EQ(status->pos(), twips::rect(120, 6960, 0, 0, dpi).topLeft());
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(status->autoFillBackground()) << "transparent";
    EXPECT_EQ(status->text(), QStringLiteral("提示:无法连接数据库,请稍后重试！"));
    EXPECT_GE(status->width(), status->sizeHint().width()) << "sized to its text";
    // The line starts at 6960 of 7230 twips, which leaves 18 pixels at 96 DPI, so a taller font
    // would soon push it out of the window.
    EXPECT_LE(status->geometry().bottom(), window->height()) << "wholly inside the window";
}

// The binding walks the groups in index order; Text1 has gaps.
TEST_F(WindowTest, TextAndListGroupsHoldTheirMembersInIndexOrderWithTheirTags)
{
    QList<int> texts;
    // findChildren follows the object tree, not the form's indexes, so the numbers are gathered as
    // they come and sorted before the comparison.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.startsWith(u"Text1(")) {
            // Cuts the index out of the name: "Text1(34)" has 9 characters, so from position 6 it
            // takes 9 - 7 = 2, giving 34.
            texts << name.mid(6, name.size() - 7).toInt();
            EXPECT_FALSE(platform::widgets::tag(w).isEmpty()) << name.toStdString();
            EXPECT_TRUE(qobject_cast<QLineEdit*>(w) || qobject_cast<platform::widgets::TextBox*>(w));
        }
    }
    std::sort(texts.begin(), texts.end());
    // 1 to 4, 14, 21, 23, 24 and 30 are not in the form.
    QList<int> expected = {0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 22, 25, 26, 27, 28, 29};
    // The 22 indexes listed above and the 33 from 31 to 63 make the 55 expected below. A list,
    // unlike a set, also shows an index used twice.
    for (int i = 31; i <= 63; ++i)
        expected << i;
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(texts.size(), 55);
    const QStringList listTags = {QStringLiteral("性别"),     QStringLiteral("民族"),     QStringLiteral("婚否"),
                                  QStringLiteral("政治面貌"), QStringLiteral("应聘岗位"), QStringLiteral("试卷语言"),
                                  QStringLiteral("教育类别"), QStringLiteral("蒙语水平"), QStringLiteral("所服务基层项目"),
                                  QStringLiteral("是否为退役大学生士兵")};
    // The position in listTags is the Combo1 index, so the order of that list matters.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(platform::widgets::tag(control(QStringLiteral("Combo1(%1)").arg(i))), listTags[i]);
    // These two Tags differ from the captions, E-Mail： and 专业技术资格及取得时间：, so a Tag cannot be
    // derived from the text beside the field.
    EXPECT_EQ(platform::widgets::tag(control(QStringLiteral("Text1(8)"))), QStringLiteral("EMail"));
    EXPECT_EQ(platform::widgets::tag(control(QStringLiteral("Text1(22)"))), QStringLiteral("专业技术资格取得时间"));
}

// Text is typed on the first and third pages and read again after the whole trip, which shows that
// hiding a page leaves its fields alone.
TEST_F(WindowTest, FourPagesForwardAndBackKeepWhatWasTyped)
{
    auto* name = control<QLineEdit>(QStringLiteral("Text1(0)"));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Zhang"));
    for (int k = 1; k <= 4; ++k) {
        QTest::mouseClick(button(3), Qt::LeftButton);
        EXPECT_EQ(window->CurrentPage(), k);
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(page(other)->isVisible(), other == k) << "page " << other;
        EXPECT_TRUE(button(2)->isEnabled());
        EXPECT_EQ(button(3)->isEnabled(), k < 4);
        // Text1(11) is on the page with index 2, and a field can take the click and the focus only
        // while its page is shown.
        if (k == 2) {
            auto* school = control<QLineEdit>(QStringLiteral("Text1(11)"));
            QTest::mouseClick(school, Qt::LeftButton);
            QTest::keyClicks(school, QStringLiteral("IMU"));
        }
    }
    QTest::mouseClick(button(3), Qt::LeftButton);
    EXPECT_EQ(window->CurrentPage(), 4) << "a disabled button does nothing";
    // Page 4 is still in front, so the first click back must arrive at 3 and the last at 0, where
    // 上一页 is disabled again.
    for (int k = 3; k >= 0; --k) {
        QTest::mouseClick(button(2), Qt::LeftButton);
        EXPECT_EQ(window->CurrentPage(), k);
        EXPECT_TRUE(page(k)->isVisible());
        EXPECT_EQ(button(2)->isEnabled(), k > 0);
        EXPECT_TRUE(button(3)->isEnabled());
    }
    EXPECT_EQ(name->text(), QStringLiteral("Zhang"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("Text1(11)"))->text(), QStringLiteral("IMU"));
}

// The names the Tab key visits, starting from the one focused, until it comes
// back round or count names are collected.
QStringList tabRound(QWidget* start, int count)
{
    // The start is the first name collected, so count names take count - 1 key presses. The loop
    // does not stop by itself on coming round; a full circle shows as the first name repeated at
    // the end.
    start->setFocus(Qt::TabFocusReason);
    QStringList names{start->objectName()};
    for (int i = 1; i < count; ++i) {
        // Each Tab goes to whatever has the focus now, so the window must be active and something
        // in it focused.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names << QApplication::focusWidget()->objectName();
    }
    return names;
}

TEST_F(WindowTest, TabRunsTopToBottomOnPageOneAndRowByRowOnPageFive)
{
    // Thirteen stops and the start again. Command2, Command6 and Command9 are missing because Tab
    // passes over disabled buttons.
    EXPECT_EQ(tabRound(button(12), 14),
              (QStringList{"Command12", "Text1(0)", "Combo1(0)", "Combo1(1)", "Combo1(2)", "Combo1(3)", "Text1(5)",
                           "Text1(6)", "Text1(7)", "Text1(8)", "Text1(9)", "Command3", "Command7", "Command12"}));

    for (int k = 0; k < 4; ++k)
        QTest::mouseClick(button(3), Qt::LeftButton);
    // 15 study boxes, 20 work boxes, the note box and a button make 37. Reaching Command2 shows
    // that Tab leaves the note box instead of being typed into it, and that the disabled 下一页 is
    // skipped.
    EXPECT_EQ(tabRound(control(QStringLiteral("Text1(40)")), 37),
              (QStringList{"Text1(40)", "Text1(35)", "Text1(43)", "Text1(39)", "Text1(29)", "Text1(42)", "Text1(38)",
                           "Text1(28)", "Text1(41)", "Text1(37)", "Text1(27)", "Text1(25)", "Text1(36)", "Text1(26)",
                           "Text1(10)", "Text1(53)", "Text1(48)", "Text1(58)", "Text1(63)", "Text1(52)", "Text1(47)",
                           "Text1(57)", "Text1(62)", "Text1(51)", "Text1(46)", "Text1(56)", "Text1(61)", "Text1(50)",
                           "Text1(45)", "Text1(55)", "Text1(60)", "Text1(49)", "Text1(44)", "Text1(54)", "Text1(59)",
                           "Text1(34)", "Command2"}));
}

// Key_Return is the main Enter key and Key_Enter the one on the keypad; both must work like Space.
// The page goes 0, 1, 0, 1, so a key without effect shows at once.
TEST_F(WindowTest, EnterOnAFocusedButtonClicksIt)
{
    button(3)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button(3), Qt::Key_Return);
    EXPECT_EQ(window->CurrentPage(), 1);
    button(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button(2), Qt::Key_Enter);
    EXPECT_EQ(window->CurrentPage(), 0);
    button(3)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button(3), Qt::Key_Space);
    EXPECT_EQ(window->CurrentPage(), 1);
}

// Paging by Enter to an end leaves the focus on the other paging button: the
// button that comes next in the tab order (提交 after 下一页) is never
// pressed by one Enter too many.
TEST_F(WindowTest, EnterPressedPastTheLastPageOrTheFirstPagesBackAndNeverSubmits)
{
    // Kept to compare later: an attempt to submit would report its outcome in this line.
    const QString status = control<QLabel>(QStringLiteral("Label6"))->text();
    button(3)->setFocus(Qt::TabFocusReason);
    // Keys go to the focused widget, not to button(3), since where the focus moves is the point of
    // the test. Four presses lead from page 0 to page 4, where 下一页 is disabled and the focus must
    // have passed to Command2.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentPage(), 4);
    EXPECT_EQ(focusedName(), QStringLiteral("Command2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentPage(), 3);
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label6"))->text(), status) << "nothing was submitted";

    // The fifth Enter has already gone back to page 3, so three more reach page 0. There the focus
    // must pass to Command3, and one Enter too many pages forward to 1.
    button(2)->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentPage(), 0);
    EXPECT_EQ(focusedName(), QStringLiteral("Command3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentPage(), 1);
}

TEST_F(WindowTest, ExitButtonClosesTheWindow)
{
    QTest::mouseClick(button(7), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Closing must not bring up a question or a message.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
