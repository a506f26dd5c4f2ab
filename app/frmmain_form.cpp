/*
 * Lays out the application window from one constant table, kControls, and keeps its status line
 * readable. build() walks the table once: a row's page number picks the parent, its kind picks the
 * widget class, and the result goes into the caller's Widgets struct and, for fields and buttons,
 * into the tab order. The order of the rows therefore matters twice: for tabbing, and because the
 * page frames must exist before anything is put on them. setStatus() goes through the same table
 * again to find the ticket panel and print buffer by object name and move them below a window that
 * has grown.
 */
#include "app/frmmain_form.h"

#include "app/lookandfeel.h"
#include "app/ticketpanel.h"
#include "app/twips.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/textbox.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <limits>

namespace frmmainform {

namespace {

// Positions and sizes are in twips, 1440 to the inch. At 96 DPI, 2520 becomes 168 pixels and 2580
// becomes 172, so a caption ends four pixels before its field begins.
constexpr int kCaptionRight = 2520;
constexpr int kFieldLeft = 2580;
constexpr int kFieldWidth = 5535;
constexpr int kTextHeight = 270;
constexpr int kListHeight = 300;
constexpr int kHeadingPointSize = 9;

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// A field of pages 1 to 4 with its caption beside it.
constexpr Control text(int page, int top, const char16_t* caption, int index, const char16_t* tag)
{
    // The index is a fixed identity, not a position: on page 1, Text1(0) is followed by Text1(5).
    // frmMain focuses Text1(5) by that number when a submission is refused, so a row may move on
    // the page but must keep its index.
    return {Kind::TextBox, "Text1", index, page, kFieldLeft, top, kFieldWidth, kTextHeight, caption, tag, kLeft, nullptr};
}
constexpr Control list(int page, int top, const char16_t* caption, int index, const char16_t* tag)
{
    // Combo1 is numbered separately from Text1, so both groups can have a member 0. List boxes are
    // 30 twips taller than text boxes, two pixels at 96 DPI.
    return {Kind::DropDown, "Combo1", index, page, kFieldLeft, top, kFieldWidth, kListHeight, caption, tag, kLeft, nullptr};
}
// A text box of the history grids of page 5; label names its block, row and column.
constexpr Control cell(int top, int left, int width, Qt::Alignment align, int index, const char16_t* tag,
                       const char16_t* label)
{
    // With a null caption, build() makes no label beside the box, and the accessible name has to
    // come from label instead. Without it a grid cell would have no name at all, since the column
    // headings are not tied to the cells.
    return {Kind::TextBox, "Text1", index, 4, left, top, width, kTextHeight, nullptr, tag, align, label};
}
constexpr Control heading(int top, int left, int width, Qt::Alignment align, const char16_t* caption)
{
    // The index stays -1 because build() numbers the members of Label1 itself as it meets them.
    // The height of 0 is a placeholder: build() takes the height from the finished label.
    return {Kind::Heading, "Label1", -1, 4, left, top, width, 0, caption, nullptr, align, nullptr};
}
constexpr Control button(int page, const char* name, int left, int top, int width, int height, const char16_t* caption)
{
    // Buttons carry no tag and no accessible label; build() tells them apart by name alone,
    // through keepButton().
    return {Kind::Button, name, -1, page, left, top, width, height, caption, nullptr, kCentre, nullptr};
}
constexpr Control frame(int index)
{
    // All pages take the same rectangle, so which one is seen depends on visibility and stacking
    // order. Its bottom edge at 6375 stays above the paging buttons at 6480, so a raised page does
    // not cover them.
    return {Kind::Frame, "Frame1", index, -1, 50, 0, 8895, 6375, nullptr, nullptr, {}, nullptr};
}

// Study block columns: left, width, alignment.
constexpr int kPeriodLeft = 540, kPeriodWidth = 1935;
// The columns must not overlap: the period column ends at 540 + 1935 = 2475, before the school
// column at 2520, which ends at 6855, before the referee column at 6915.
constexpr int kSchoolLeft = 2520, kSchoolWidth = 4335;
constexpr int kRefereeLeft = 6915, kRefereeWidth = 1455;
// Work block columns.
constexpr int kWorkplaceLeft = 2520, kWorkplaceWidth = 3180;
// Workplace and post share the span of the school column above: 2520 + 3180 = 5700, then 5760 +
// 1095 = 6855. This lets the referee column keep the same place in both grids.
constexpr int kPostLeft = 5760, kPostWidth = 1095;

// Every control of the window: the pages, then page by page in tab order,
// then the controls below the pages.
constexpr auto kControls = std::to_array<Control>({
    frame(0),
    frame(1),
    frame(2),
    frame(3),
    frame(4),

    // Page 1, personal data.
    {Kind::ImageBox, "Image1", -1, 0, 2580, 240, 1545, 2055, nullptr, nullptr, {}, u"照片"},
    button(0, "Command12", 4200, 1975, 700, 320, u"浏览"),
    text(0, 2400, u"姓名：", 0, u"姓名"),
    list(0, 2736, u"性别：", 0, u"性别"),
    list(0, 3102, u"民族：", 1, u"民族"),
    list(0, 3468, u"婚否：", 2, u"婚否"),
    list(0, 3834, u"政治面貌：", 3, u"政治面貌"),
    text(0, 4200, u"身份证号码：", 5, u"身份证号码"),
    text(0, 4560, u"出生日期：", 6, u"出生日期"),
    text(0, 4920, u"手机号码：", 7, u"手机号码"),
    text(0, 5280, u"E-Mail：", 8, u"EMail"),
    text(0, 5640, u"户口所在地：", 9, u"户口所在地"),

    // Page 2, post and paper.
    list(1, 480, u"应聘岗位：", 4, u"应聘岗位"),
    list(1, 840, u"试卷语言：", 5, u"试卷语言"),

    // Page 3, education.
    text(2, 480, u"毕业院校：", 11, u"毕业院校"),
    text(2, 840, u"毕业时间：", 12, u"毕业时间"),
    text(2, 1200, u"毕业证号：", 13, u"毕业证号"),
    list(2, 1560, u"教育类别：", 6, u"教育类别"),
    text(2, 1920, u"学历：", 15, u"学历"),
    text(2, 2280, u"学位：", 16, u"学位"),
    text(2, 2640, u"专业：", 17, u"专业"),
    text(2, 3000, u"方向：", 18, u"方向"),
    text(2, 3360, u"外语水平：", 19, u"外语水平"),
    text(2, 3720, u"计算机水平：", 20, u"计算机水平"),
    list(2, 4080, u"蒙语水平：", 7, u"蒙语水平"),
    text(2, 4440, u"专业技术资格及取得时间：", 22, u"专业技术资格取得时间"),

    // Page 4, further facts.
    list(3, 480, u"所服务基层项目：", 8, u"所服务基层项目"),
    list(3, 840, u"是否为退役大学生士兵：", 9, u"是否为退役大学生士兵"),
    text(3, 1200, u"执业资格：", 31, u"执业资格"),
    text(3, 1560, u"工作年限：", 32, u"工作年限"),
    text(3, 1920, u"爱好特长：", 33, u"爱好特长"),

    // Page 5, study history: headings, then five rows, left to right.
    heading(435, kPeriodLeft, kPeriodWidth, kCentre, u"何年何月至何年何月"),
    heading(435, kSchoolLeft, kSchoolWidth, kLeft, u"在何地上学"),
    heading(435, kRefereeLeft, kRefereeWidth, kCentre, u"证明人"),
    cell(720, kPeriodLeft, kPeriodWidth, kCentre, 40, u"何年何月至何年何月11", u"学习经历第1行 何年何月至何年何月"),
    cell(720, kSchoolLeft, kSchoolWidth, kLeft, 35, u"在何地上学1", u"学习经历第1行 在何地上学"),
    cell(720, kRefereeLeft, kRefereeWidth, kCentre, 43, u"证明人11", u"学习经历第1行 证明人"),
    cell(1080, kPeriodLeft, kPeriodWidth, kCentre, 39, u"何年何月至何年何月12", u"学习经历第2行 何年何月至何年何月"),
    cell(1080, kSchoolLeft, kSchoolWidth, kLeft, 29, u"在何地上学2", u"学习经历第2行 在何地上学"),
    cell(1080, kRefereeLeft, kRefereeWidth, kCentre, 42, u"证明人12", u"学习经历第2行 证明人"),
    cell(1440, kPeriodLeft, kPeriodWidth, kCentre, 38, u"何年何月至何年何月13", u"学习经历第3行 何年何月至何年何月"),
    cell(1440, kSchoolLeft, kSchoolWidth, kLeft, 28, u"在何地上学3", u"学习经历第3行 在何地上学"),
    cell(1440, kRefereeLeft, kRefereeWidth, kCentre, 41, u"证明人13", u"学习经历第3行 证明人"),
    cell(1800, kPeriodLeft, kPeriodWidth, kCentre, 37, u"何年何月至何年何月14", u"学习经历第4行 何年何月至何年何月"),
    cell(1800, kSchoolLeft, kSchoolWidth, kLeft, 27, u"在何地上学4", u"学习经历第4行 在何地上学"),
    cell(1800, kRefereeLeft, kRefereeWidth, kCentre, 25, u"证明人14", u"学习经历第4行 证明人"),
    cell(2160, kPeriodLeft, kPeriodWidth, kCentre, 36, u"何年何月至何年何月15", u"学习经历第5行 何年何月至何年何月"),
    cell(2160, kSchoolLeft, kSchoolWidth, kLeft, 26, u"在何地上学5", u"学习经历第5行 在何地上学"),
    cell(2160, kRefereeLeft, kRefereeWidth, kCentre, 10, u"证明人15", u"学习经历第5行 证明人"),

    // Page 5, work history.
    heading(2640, kPeriodLeft, kPeriodWidth, kCentre, u"何年何月至何年何月"),
    heading(2640, kWorkplaceLeft, kWorkplaceWidth, kLeft, u"在何地工作"),
    heading(2640, kPostLeft, kPostWidth, kCentre, u"担任职务"),
    heading(2640, kRefereeLeft, kRefereeWidth, kCentre, u"证明人"),
    cell(2925, kPeriodLeft, kPeriodWidth, kCentre, 53, u"何年何月至何年何月21", u"工作经历第1行 何年何月至何年何月"),
    cell(2925, kWorkplaceLeft, kWorkplaceWidth, kLeft, 48, u"在何地工作1", u"工作经历第1行 在何地工作"),
    cell(2925, kPostLeft, kPostWidth, kCentre, 58, u"担任职务1", u"工作经历第1行 担任职务"),
    cell(2925, kRefereeLeft, kRefereeWidth, kCentre, 63, u"证明人21", u"工作经历第1行 证明人"),
    cell(3285, kPeriodLeft, kPeriodWidth, kCentre, 52, u"何年何月至何年何月22", u"工作经历第2行 何年何月至何年何月"),
    cell(3285, kWorkplaceLeft, kWorkplaceWidth, kLeft, 47, u"在何地工作2", u"工作经历第2行 在何地工作"),
    cell(3285, kPostLeft, kPostWidth, kCentre, 57, u"担任职务2", u"工作经历第2行 担任职务"),
    cell(3285, kRefereeLeft, kRefereeWidth, kCentre, 62, u"证明人22", u"工作经历第2行 证明人"),
    cell(3645, kPeriodLeft, kPeriodWidth, kCentre, 51, u"何年何月至何年何月23", u"工作经历第3行 何年何月至何年何月"),
    cell(3645, kWorkplaceLeft, kWorkplaceWidth, kLeft, 46, u"在何地工作3", u"工作经历第3行 在何地工作"),
    cell(3645, kPostLeft, kPostWidth, kCentre, 56, u"担任职务3", u"工作经历第3行 担任职务"),
    cell(3645, kRefereeLeft, kRefereeWidth, kCentre, 61, u"证明人23", u"工作经历第3行 证明人"),
    cell(4005, kPeriodLeft, kPeriodWidth, kCentre, 50, u"何年何月至何年何月24", u"工作经历第4行 何年何月至何年何月"),
    cell(4005, kWorkplaceLeft, kWorkplaceWidth, kLeft, 45, u"在何地工作4", u"工作经历第4行 在何地工作"),
    cell(4005, kPostLeft, kPostWidth, kCentre, 55, u"担任职务4", u"工作经历第4行 担任职务"),
    cell(4005, kRefereeLeft, kRefereeWidth, kCentre, 60, u"证明人24", u"工作经历第4行 证明人"),
    cell(4365, kPeriodLeft, kPeriodWidth, kCentre, 49, u"何年何月至何年何月25", u"工作经历第5行 何年何月至何年何月"),
    cell(4365, kWorkplaceLeft, kWorkplaceWidth, kLeft, 44, u"在何地工作5", u"工作经历第5行 在何地工作"),
    cell(4365, kPostLeft, kPostWidth, kCentre, 54, u"担任职务5", u"工作经历第5行 担任职务"),
    cell(4365, kRefereeLeft, kRefereeWidth, kCentre, 59, u"证明人25", u"工作经历第5行 证明人"),

    // Page 5, rewards and punishments.
    {Kind::BoldCaption, "Label1", -1, 4, 630, 4800, 0, 0, u"奖惩情况：", nullptr, kLeft, nullptr},
    {Kind::NoteBox, "Text1", 34, 4, 540, 5040, 8080, 975, nullptr, u"奖惩情况", kLeft, u"奖惩情况"},

    // Below the pages.
    button(-1, "Command2", 120, 6480, 975, 375, u"上一页"),
    button(-1, "Command3", 1095, 6480, 975, 375, u"下一页"),
    button(-1, "Command6", 5790, 6480, 825, 375, u"提交"),
    button(-1, "Command9", 6615, 6480, 1320, 375, u"打印准考证"),
    button(-1, "Command7", 7935, 6480, 975, 375, u"退出"),
    {Kind::Status, "Label6", -1, -1, 120, 6960, 0, 0, u"--", nullptr, kLeft, nullptr},

    // Out of sight below the visible area: the admission ticket and its print buffer.
    {Kind::TicketPanel, "Picture6", -1, -1, 0, 8880, 11245, 17000, nullptr, nullptr, {}, nullptr},
    {Kind::PictureBox, "Picture7", -1, -1, 0, 9840, 2295, 255, nullptr, nullptr, {}, nullptr},
});

// Turns a table string into a QString; a null pointer gives a null QString, so rows can leave out
// a text or tag without a check at the call.
QString qs(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

// The accessible name a caption gives its field: the caption without its colon.
QString captionName(const QString& caption)
{
    // Loops over full-width and ASCII colons alike, so "姓名：" becomes "姓名". A caption made only of
    // colons ends up empty, which also ends the loop.
    QString name = caption;
    while (name.endsWith(u'：') || name.endsWith(u':'))
        name.chop(1);
    return name;
}

// Starts from the widget's own font, so the family still follows the application font and only
// size and weight are changed.
QFont boldFont(const QWidget* w)
{
    QFont f = w->font();
    f.setPointSize(kHeadingPointSize);
    f.setBold(true);
    return f;
}

// A caption label: right-aligned with its right edge at kCaptionRight, sized to its text.
QLabel* makeCaption(QWidget* parent, const QString& caption, int top, double dpi)
{
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label must have its final width before it is moved, because its left edge is worked out
    // from the right one. A caption 60 pixels wide at 96 DPI starts at 168 - 60 = 108.
    label->adjustSize();
    label->move(twips::toPixels(kCaptionRight, dpi) - label->width(), twips::toPixels(top, dpi));
    return label;
}

// Stores the button in the Widgets member of the same name. A name that matches no branch is
// dropped silently and its member stays null, so a new button needs a row in the table, a member
// and a branch here.
void keepButton(Widgets& w, const QString& name, QPushButton* b)
{
    if (name == u"Command12")
        w.Command12 = b;
    else if (name == u"Command2")
        w.Command2 = b;
    else if (name == u"Command3")
        w.Command3 = b;
    else if (name == u"Command6")
        w.Command6 = b;
    else if (name == u"Command9")
        w.Command9 = b;
    else if (name == u"Command7")
        w.Command7 = b;
}

} // namespace

// build() names the widgets with this and setStatus() looks them up with it, so both depend on the
// same format. An index of 0 is still a group member; only a negative one gives the bare name.
QString formName(const Control& c)
{
    const QString name = QString::fromLatin1(c.name);
    return c.index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(c.index);
}

// The steps depend on each other: the text's width decides on wrapping, the wrapped height decides
// the window's height, and that decides how far the hidden widgets move. Each call starts again
// from the designed height and the table's positions, so a short text after a long one restores
// the original layout.
void setStatus(QLabel* status, const QString& text)
{
    // Wrapping left on by an earlier long text would spoil the measurement; adjustSize() has to
    // give the width of the text unwrapped.
    status->setWordWrap(false);
    status->setText(text);
    status->adjustSize();
    QWidget* window = status->window();
    // A text wider than the window (a long reason for a rejection) wraps at
    // the window's edge, and the window grows to show every line of it.
    const int room = window->width() - 2 * status->x();
    // The room keeps the same margin on the right as on the left. It can be zero or negative while
    // the window has no real width yet, and then the text stays unwrapped.
    if (room > 0 && status->width() > room) {
        status->setWordWrap(true);
        status->resize(room, status->heightForWidth(room));
    }
    // Places are measured here with screenDpi(), not with the dpi given to build(). The caller of
    // build() must pass the same value, as frmMain does, or the widgets moved below would land on
    // a different scale.
    const double dpi = twips::screenDpi();
    const int designed = twips::size(kWidthTwips, kHeightTwips, dpi).height();
    // At 96 DPI the line starts at pixel 464 and the designed height is 482. A wrapped text 60
    // pixels high needs 524, so the window grows by 42 and the ticket panel moves from 592 to 634.
    const int needed = status->y() + status->height();
    // A label without a parent is its own window, so there is nothing around it to resize or move.
    if (window == status)
        return;
    // The designed height is the lower limit, so the window never shrinks below its normal layout;
    // the comparison skips the call when nothing changes.
    if (window->height() != std::max(designed, needed))
        window->setFixedHeight(std::max(designed, needed));
    // The ticket and its print buffer stay out of sight below the window,
    // however far it grew: otherwise they would cover the status's last lines.
    const int growth = std::max(designed, needed) - designed;
    for (const Control& c : kControls) {
        if (c.kind != Kind::TicketPanel && c.kind != Kind::PictureBox)
            continue;
        // The lookup finds nothing while build() is still running, because the status row comes
        // before these two rows. Both sit directly on the window, so its direct children are
        // enough to search.
        if (auto* w = window->findChild<QWidget*>(formName(c), Qt::FindDirectChildrenOnly))
            w->move(w->x(), twips::toPixels(c.top, dpi) + growth);
    }
}

// Expects a window that already has its size, since setting the first status text reads the width
// and may change the height. The Widgets passed in should be empty; the parent widgets own
// everything created here.
void build(QWidget* window, Widgets& out, double dpi)
{
    QList<QWidget*> tabOrder;
    int nextLabel = 0;
    auto parentOf = [&](const Control& c) -> QWidget* { return c.page < 0 ? window : out.Frame1.item(c.page); };
    // Captions and headings share one running number in table order: the caption of 姓名 is
    // Label1(0), that of 性别 is Label1(1). Adding a captioned row therefore renumbers every label
    // after it.
    auto addLabel = [&](QLabel* label) {
        label->setObjectName(QStringLiteral("Label1(%1)").arg(nextLabel));
        out.Label1.add(nextLabel++, label);
    };

    for (const Control& c : kControls) {
        QWidget* parent = parentOf(c);
        const QRect place = twips::rect(c.left, c.top, c.width, c.height, dpi);
        QWidget* made = nullptr;
        switch (c.kind) {
        case Kind::Frame: {
            auto* f = new QFrame(parent);
            f->setFrameShape(QFrame::NoFrame);
            lookandfeel::setWhite(f);
            f->setGeometry(place);
            out.Frame1.add(c.index, f);
            made = f;
            break;
        }
        case Kind::TextBox:
        case Kind::NoteBox:
        case Kind::DropDown: {
            if (c.text) {
                addLabel(makeCaption(parent, qs(c.text), c.top, dpi));
            }
            QWidget* field = nullptr;
            if (c.kind == Kind::TextBox) {
                auto* e = new QLineEdit(parent);
                // Any text of any length: what the database holds comes back whole.
                e->setMaxLength(std::numeric_limits<int>::max());
                e->setAlignment(c.align);
                field = e;
                out.Text1.add(c.index, e);
            } else if (c.kind == Kind::NoteBox) {
                auto* box = new platform::widgets::TextBox(parent);
                // Tab leaves the box, as in every other field.
                box->setTabChangesFocus(true);
                field = box;
                // Text1(34) is a TextBox while the other members are QLineEdit objects, so code
                // that walks the group cannot assume one widget class.
                out.Text1.add(c.index, box);
            } else {
                auto* combo = new QComboBox(parent);
                combo->setEditable(false);
                // The list is empty here and nothing is chosen. Qt selects the first item once one
                // is added to an empty list, so code that fills it has to set the index itself if
                // the field should stay blank.
                combo->setCurrentIndex(-1);
                field = combo;
                out.Combo1.add(c.index, combo);
            }
            platform::widgets::setTag(field, qs(c.tag));
            field->setGeometry(place);
            field->setAccessibleName(c.text ? captionName(qs(c.text)) : qs(c.label));
            tabOrder << field;
            made = field;
            break;
        }
        case Kind::Heading:
        case Kind::BoldCaption: {
            auto* label = new QLabel(qs(c.text), parent);
            label->setFont(boldFont(parent));
            label->setAlignment(c.align);
            // Sizing comes first because a heading keeps the label's natural height while taking
            // its width from the column; that width is what makes the alignment visible. A bold
            // caption keeps both natural dimensions.
            label->adjustSize();
            if (c.kind == Kind::Heading)
                label->setGeometry(place.x(), place.y(), place.width(), label->height());
            else
                label->move(place.topLeft());
            addLabel(label);
            break;
        }
        case Kind::Button: {
            auto* b = new QPushButton(qs(c.text), parent);
            // Enter on a focused button clicks it, as Space does.
            b->setAutoDefault(true);
            b->setGeometry(place);
            keepButton(out, QString::fromLatin1(c.name), b);
            tabOrder << b;
            made = b;
            break;
        }
        case Kind::ImageBox: {
            auto* box = new platform::widgets::ImageBox(parent);
            box->setGeometry(place);
            box->setAccessibleName(qs(c.label));
            out.Image1 = box;
            made = box;
            break;
        }
        case Kind::Status: {
            auto* label = new QLabel(parent);
            // The review's reason is shown as stored, never read as markup.
            label->setTextFormat(Qt::PlainText);
            QPalette red = label->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            label->setPalette(red);
            label->setAutoFillBackground(false);
            // The label must be in place before setStatus() runs, which reads its x for the
            // wrapping width and its y for the height the window needs.
            label->move(place.topLeft());
            setStatus(label, qs(c.text));
            out.Label6 = label;
            made = label;
            break;
        }
        case Kind::TicketPanel: {
            auto* panel = new TicketPanel(parent);
            // Only the position is taken from the table; the width and height in this row are not
            // applied.
            panel->move(place.topLeft());
            out.Picture6 = panel;
            made = panel;
            break;
        }
        case Kind::PictureBox: {
            auto* box = new platform::widgets::PictureBox(parent);
            box->setGeometry(place);
            out.Picture7 = box;
            made = box;
            break;
        }
        }
        // Headings and bold captions leave made null because addLabel() has already named them;
        // formName() would give each of them the bare name "Label1".
        if (made)
            made->setObjectName(formName(c));
    }

    // Linking each widget to the next turns the list into one chain across all pages and on to the
    // buttons below them. Hidden pages are skipped when tabbing, so the chain need not change when
    // the page does.
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder.at(i), tabOrder.at(i + 1));
    for (QLabel* label : window->findChildren<QLabel*>())
        label->setFocusPolicy(Qt::NoFocus);
    // An explicit hide lasts when the window itself is shown later; otherwise all pages would
    // appear together. Page 0 is left out and so becomes visible with the window.
    for (int page = 1; page < out.Frame1.Count(); ++page)
        out.Frame1.item(page)->setVisible(false);
    out.Frame1.item(0)->raise();
}

} // namespace frmmainform
