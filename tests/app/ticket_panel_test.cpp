// The ticket panel Picture6: its controls at their places with their tags,
// FindPrintLabel, the labels' face and how they grow, and its rendering
// against the drawing without a window (what quenmoor-admin ticket-preview
// draws), which must give the same ticket.
#include "app/lookandfeel.h"
#include "app/ticketpanel.h"
#include "app/ticketprint.h"
#include "app/twips.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/picturebox.h"
#include "ticket/layout.h"
#include "ticket/render.h"
#include "textfit_support.h"
#include "ticket_support.h"
#include "util/mark.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

namespace {

// Checks the ticket panel in three ways: where its controls stand and how they are tagged, how its
// labels grow with their captions, and whether its rendering equals the drawing made without a
// window, pixel for pixel. Two parameterised suites derive from this fixture, so their cases work
// on a panel of the same kind as the plain tests. The last suite touches no panel itself: it
// starts this executable again at other DPIs, and the child process runs the plain tests and both
// parameterised suites there. Expected places are given in twips or measured with the label's own
// font, so the same checks hold at each DPI.
class TicketPanelTest : public ::testing::Test {
protected:
    // gtest constructs the fixture, and with it the panel, before it calls SetUp, so the look is
    // applied while the panel already exists.
    void SetUp() override { lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }
    TicketLabel* label(int index) const
    {
        // The labels are found by object name, for example LabelPrint(3); an index without a label
        // gives nullptr.
        return panel.findChild<TicketLabel*>(QStringLiteral("LabelPrint(%1)").arg(index));
    }
    // Each test gets a fresh panel, so tags and captions changed in one test do not reach the
    // next.
    TicketPanel panel;
};

struct LabelRow {
    int index;
    const char16_t* tag;
    // In twips. The narrow rows end at 2520 + 6135 = 8655, left of the photo that starts at 8820.
    // The photo reaches down to 3500 + 2780 = 6280, and the first wide row starts below that, at
    // 6425.
    int left, top, width;
};

// The panel's labels as the form places them.
const LabelRow kForm[] = {
    {0, u"准考证号", 2520, 3580, 6135},  {1, u"姓名", 2520, 4149, 6135},     {2, u"身份证号码", 2520, 4718, 6135},
    {3, u"性别", 2520, 5287, 6135},      {7, u"民族", 2520, 5856, 6135},     {6, u"试卷语言", 2520, 6425, 8415},
    {5, u"应聘岗位", 2520, 6994, 8415},  {4, u"考试日期", 2520, 7563, 8415}, {10, u"考试时间", 2520, 8132, 8415},
    {9, u"考试地点", 2520, 8701, 8415},  {8, u"考场号", 2520, 9270, 8415},   {11, u"座位号", 2520, 9840, 8415},
};

TEST_F(TicketPanelTest, ControlsAtTheirPlacesWithTheirTags)
{
    EXPECT_EQ(panel.objectName(), QStringLiteral("Picture6"));
    // The variable is set in the child processes of runAtDpi; there this shows that the panel
    // really works at the DPI asked for, without which the run would only repeat the parent's
    // checks.
    if (qEnvironmentVariableIsSet(apptest::kDpiVariable)) {
        EXPECT_DOUBLE_EQ(panel.dpi(), qEnvironmentVariable(apptest::kDpiVariable).toDouble());
    }
    EXPECT_EQ(panel.size(), twips::size(11245, 17000));
    EXPECT_EQ(panel.Picture1().objectName(), QStringLiteral("Picture1"));
    EXPECT_EQ(panel.Picture1().geometry(), twips::rect(5160, 2040, 1200, 1200));
    EXPECT_EQ(panel.Image2().objectName(), QStringLiteral("Image2"));
    EXPECT_EQ(panel.Image2().geometry(), twips::rect(8820, 3500, 2140, 2780));
    EXPECT_EQ(panel.Image2().frameStyle(), QFrame::NoFrame) << "the photo fills its box";
    // Together with the twelve different indexes in kForm this leaves no room for a label the
    // table does not know.
    EXPECT_EQ(panel.LabelPrint().Count(), 12);
    for (const LabelRow& row : kForm) {
        SCOPED_TRACE(row.index);
        TicketLabel* l = label(row.index);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(panel.LabelPrint().item(row.index), l);
        EXPECT_EQ(platform::widgets::tag(l), QString::fromUtf16(row.tag));
        // The height of 285 only completes the rectangle: position and width are compared, while
        // the height is left to the growth tests because it follows the caption.
        const QRect place = twips::rect(row.left, row.top, row.width, 285);
        EXPECT_EQ(l->pos(), place.topLeft());
        EXPECT_EQ(l->width(), place.width());
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
        EXPECT_EQ(ticketprint::FindPrintLabel(panel.LabelPrint(), QString::fromUtf16(row.tag)), l);
    }
    // The narrow labels end before the photo.
    EXPECT_LT(label(0)->geometry().right(), panel.Image2().geometry().left());
}

TEST_F(TicketPanelTest, FindPrintLabelTakesTheFirstByIndexAndNothingForAnUnknownTag)
{
    EXPECT_EQ(ticketprint::FindPrintLabel(panel.LabelPrint(), QStringLiteral("照片")), nullptr);
    EXPECT_EQ(ticketprint::FindPrintLabel(panel.LabelPrint(), QStringLiteral("准考证号 ")), nullptr) << "exact";
    // Now labels 1 and 11 share a tag and the lower index must win; once label 1 is retagged
    // below, the same search must go on to label 11.
    platform::widgets::setTag(label(11), QStringLiteral("姓名"));
    EXPECT_EQ(ticketprint::FindPrintLabel(panel.LabelPrint(), QStringLiteral("姓名")), label(1));
    platform::widgets::setTag(label(1), QStringLiteral("x"));
    EXPECT_EQ(ticketprint::FindPrintLabel(panel.LabelPrint(), QStringLiteral("姓名")), label(11));
}

TEST_F(TicketPanelTest, LabelsIn14PointSongtiOrTheSerifFaceWithEveryCharacterOnTheTicket)
{
    // The first installed family in this order is expected, so the test can run on machines with
    // different Chinese fonts.
    const QString expected = QFontDatabase::hasFamily(QStringLiteral("宋体"))   ? QStringLiteral("宋体")
                             : QFontDatabase::hasFamily(QStringLiteral("SimSun")) ? QStringLiteral("SimSun")
                                                                                  : QStringLiteral("Noto Serif CJK SC");
    const QFont font = label(0)->font();
    // QFontInfo tells the family actually used, not the one requested, so a silent substitution
    // shows up here.
    EXPECT_EQ(QFontInfo(font).family(), expected);
    // 14.25 points are 14.25 * 20 = 285 twips, the same figure as the row height used for the
    // labels' places.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 14.25);

    // No boxes: the face has a glyph for every character the sample ticket prints.
    const QString printed = QStringLiteral(
        "准考证号姓名身份证号码性别民族试卷语言应聘岗位考试日期时间地点考场号座位照片注意事项咨询电话："
        "张三丰男女汉蒙古族回满达斡尔鄂温克伦春其他综合管理岗财务会计计算机信息文秘汉语"
        "第一中学教学楼一层101室二层201室2027年3月20日上午9:00-11:30号考场号座位"
        "青湖市人力资源和社会保障局公开招聘工作人员笔试准考证"
        "考生须持本准考证和本人有效居民身份证，于考试开始前30分钟进入考场，对号入座，并将两证放在桌面右上角以备查验。"
        "迟到不得进入；60内交卷离场只携带黑色字迹的钢笔或签字笔、2B铅橡皮严禁手机等各类通讯工具电子设备"
        "应在试卷答题卡规定位置准确填写做任何标记服从监考管理遵守纪律违规者按有关处理请妥善保资格复审面时再次出示0471-1234567");
    // A raw font is one physical face, so a glyph that normal drawing would borrow from a fallback
    // font does not count as supported.
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    // This walks UTF-16 units, which suits the text above; a character beyond the basic plane
    // would be tested as two surrogate halves.
    for (QChar ch : printed)
        EXPECT_TRUE(raw.supportsCharacter(ch)) << QString(ch).toStdString();
}

struct GrowthCase {
    const char* name;
    // Chooses the width too: labels 0, 1 and 2 are narrow, 5 and 9 wide.
    int index;
    QString caption;
    int lines; // at least this many lines
};

class TicketLabelGrowthTest : public TicketPanelTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(TicketLabelGrowthTest, KeepsItsWidthAndGrowsDownwards)
{
    const GrowthCase& c = GetParam();
    TicketLabel* l = label(c.index);
    const int width = l->width();
    // One line is measured with the label's own font and width instead of being a fixed pixel
    // count, so the expectations move with DPI and font.
    const int line = ticket::captionHeight(QStringLiteral("短"), l->font(), width, l);
    l->setCaption(c.caption);
    EXPECT_EQ(l->width(), width);
    EXPECT_EQ(l->pos(), label(c.index)->pos());
    EXPECT_EQ(l->caption(), c.caption);
    EXPECT_GE(l->height(), c.lines * line - 1);
    // The height must be within a pixel of a multiple of the line height. With a line of 19, a
    // height of 58 passes (nearest multiple 57), while 60 fails because it is 3 away.
    EXPECT_LE(std::abs(l->height() - line * std::lround(double(l->height()) / line)), 1) << "whole lines";
    // A label must also shrink again, or a long caption would leave its height behind for the next
    // one.
    l->setCaption(QStringLiteral("短"));
    EXPECT_EQ(l->height(), line) << "back to one line";
}

const GrowthCase kGrowth[] = {
    {"EmptyIsOneLine", 0, QString(), 1},
    {"ShortIsOneLine", 1, QStringLiteral("张三丰"), 1},
    {"LongChineseWraps", 9, QString(60, QChar(u'中')), 2},
    {"DigitsWithoutBlanksWrapInsideTheWord", 2, QString(90, QLatin1Char('9')), 2},
    {"LineEndsStartNewLines", 5, QStringLiteral("一\r\n二\n三"), 3},
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores. The prefix Captions is also used in the filter of TicketPanelAtDpi.
INSTANTIATE_TEST_SUITE_P(Captions, TicketLabelGrowthTest, ::testing::ValuesIn(kGrowth),
                         [](const ::testing::TestParamInfo<GrowthCase>& p) { return std::string(p.param.name); });

// A full-width character at 14.25 points takes about 285 twips, so some 21 fit in 6135 and 29 in
// 8415: 50 characters need three lines in the narrow label and two in the wide one.
TEST_F(TicketPanelTest, NarrowLabelsBesideThePhotoTakeMoreLinesThanWideOnes)
{
    const QString caption(50, QChar(u'中'));
    label(1)->setCaption(caption); // narrow, 6135 twips
    label(9)->setCaption(caption); // wide, 8415 twips
    EXPECT_GT(label(1)->height(), label(9)->height());
}

// ---- The panel and the drawing without a window give the same ticket ----

struct SameTicketCase {
    const char* name;
    // Keyed by label tag; a tag left out means an empty caption.
    QHash<QString, QString> captions;
    QString markText;
    QColor photo; // invalid: none
    bool form;
};

class TicketSameDrawingTest : public TicketPanelTest, public ::testing::WithParamInterface<SameTicketCase> {};

// The same captions, mark text, photo and form texts go into a Content for the windowless drawing
// and, through the controls, into the panel. An input given to only one side would make the
// pictures differ.
TEST_P(TicketSameDrawingTest, PanelRenderedEqualsTheTicketDrawnWithoutAWindow)
{
    const SameTicketCase& c = GetParam();
    ticket::Content content;
    content.captions = c.captions;
    content.markText = c.markText;
    if (c.photo.isValid())
        content.photo = tickettest::photo(c.photo);
    if (c.form) {
        content.form.organisation = QStringLiteral("青湖市人力资源和社会保障局");
        content.form.examination = QStringLiteral("2027年公开招聘工作人员笔试准考证");
        content.form.rules = {QStringLiteral("1. 考生须持本准考证和本人有效居民身份证进入考场。"),
                              QStringLiteral("2. ") + QString(120, QChar(u'长'))};
        content.form.telephone = QStringLiteral("0471-1234567");
        panel.setFormTexts(content.form);
    }
    // Goes through the layout's own labels and finds each on the panel by tag, so both sides must
    // use the same tags.
    for (const ticket::LabelPlace& place : ticket::kLabels) {
        const QString tag = ticket::toQString(place.tag);
        ticketprint::FindPrintLabel(panel.LabelPrint(), tag)->setCaption(c.captions.value(tag));
    }
    VBMD5_().Encode(panel.Picture1(), c.markText);
    panel.Image2().setPicture(content.photo);

    const QImage rendered = tickettest::renderPanel(panel);
    // Drawn at the panel's DPI and converted to its image format, since QImage treats images of
    // different formats as unequal. The comparison has no tolerance: one pixel rounded differently
    // fails it.
    const QImage drawn = ticket::render(content, panel.dpi()).convertToFormat(rendered.format());
    ASSERT_EQ(rendered.size(), drawn.size());
    EXPECT_TRUE(rendered == drawn) << "the two drawings differ";
}

QHash<QString, QString> sampleCaptions()
{
    return {{QStringLiteral("准考证号"), QStringLiteral("0105")},
            {QStringLiteral("姓名"), QStringLiteral("张三丰")},
            {QStringLiteral("身份证号码"), QStringLiteral("150102199001011234")},
            {QStringLiteral("性别"), QStringLiteral("男")},
            {QStringLiteral("民族"), QStringLiteral("汉族")},
            {QStringLiteral("试卷语言"), QStringLiteral("汉语")},
            {QStringLiteral("应聘岗位"), QStringLiteral("计算机信息岗")},
            {QStringLiteral("考试日期"), QStringLiteral("2027年3月20日")},
            {QStringLiteral("考试时间"), QStringLiteral("上午9:00-11:30")},
            {QStringLiteral("考试地点"), QStringLiteral("第一中学 教学楼一层101室")},
            {QStringLiteral("考场号"), QStringLiteral("1号考场")},
            {QStringLiteral("座位号"), QStringLiteral("5号座位")}};
}

// Forty characters overflow a narrow line and seventy a wide one, so these labels grow towards the
// rows below, which start only 569 twips further down. The tags in the place caption would reveal
// a side that reads captions as markup.
QHash<QString, QString> longCaptions()
{
    QHash<QString, QString> c = sampleCaptions();
    c[QStringLiteral("姓名")] = QString(40, QChar(u'名'));
    c[QStringLiteral("考试地点")] = QString(70, QChar(u'地')) + QStringLiteral(" <b>not bold</b>");
    return c;
}

const SameTicketCase kSame[] = {
    {"EmptyPanel", {}, QString(), QColor(), false},
    {"SampleTicketWithPhoto", sampleCaptions(), QStringLiteral("0105"), QColor(200, 40, 40), true},
    {"LongCaptionsGrowOverTheForm", longCaptions(), QStringLiteral("12105"), QColor(), true},
};

INSTANTIATE_TEST_SUITE_P(Tickets, TicketSameDrawingTest, ::testing::ValuesIn(kSame),
                         [](const ::testing::TestParamInfo<SameTicketCase>& p) { return std::string(p.param.name); });

// The panel's places, the labels' growth and the same drawing hold at other
// screen DPIs too, where twips and points become other pixel counts.
class TicketPanelAtDpi : public ::testing::TestWithParam<int> {};

TEST_P(TicketPanelAtDpi, SameTicketAndPlaces)
{
    // runAtDpi sets this variable for its child, so a child that came here would stop instead of
    // starting further processes.
    if (qEnvironmentVariableIsSet(apptest::kDpiVariable))
        GTEST_SKIP() << "runs in the parent process only";
    const testsupport::ProgramRun run = apptest::runAtDpi(
        QStringLiteral("TicketPanelTest.*:Captions/*:Tickets/*"), GetParam());
    EXPECT_EQ(run.exitCode, 0) << run.outText().toStdString() << run.errText().toStdString();
    // Four plain tests, five caption cases and three ticket cases make 12; adding or removing one
    // means changing this number. The exit code alone is not enough, as gtest by default also
    // returns 0 when the filter matches nothing.
    EXPECT_TRUE(run.outText().contains(QStringLiteral("[  PASSED  ] 12 tests"))) << run.outText().toStdString();
    // Skipped tests do not make the exit code nonzero, so they are looked for in the output.
    EXPECT_FALSE(run.outText().contains(QStringLiteral("SKIPPED"))) << run.outText().toStdString();
}

// These are 125, 150 and 200 percent of 96 DPI. A length of 285 twips is 285 * DPI / 1440 pixels:
// 19 at 96, but 23.75 at 120 and 28.5 at 144, where rounding comes into play, and 38 at 192.
INSTANTIATE_TEST_SUITE_P(Dpi, TicketPanelAtDpi, ::testing::Values(120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& row) { return "Dpi" + std::to_string(row.param); });

} // namespace
