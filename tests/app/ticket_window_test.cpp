// "打印准考证" clicked in the real application window, on SQLite and
// PostgreSQL, printing to a queue of the test print server: the ticket comes
// out with the photo the form shows, the row is marked, and the window's own
// controls say what happened.
#include "app/ticketpanel.h"
#include "app/ticketprint.h"
#include "frmmain_support.h"
#include "platform/printer.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/printer.h"
#include "support/printqueue.h"
#include "ticket_support.h"

#include <gtest/gtest.h>

namespace {

using mainwindowtest::kPhasePrinting;

// Checks the main window's print button from the click through to paper. SetUp adds a room, an
// organisation name and an applicant to the database, then installs a printer for the length of
// the test. The clicking tests open the window on that applicant, press button 9 and compare up to
// four traces: the panel's labels and photo, the print queue, the mark in the row, and the message
// boxes or status line. For a finished job the PDF page is rendered and compared with the panel's
// own picture.
class TicketWindowTest : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the code below would go on with a fixture that isn't ready.
        if (IsSkipped())
            return;
        queue = std::make_unique<testsupport::TestPrintQueue>();
        // The skip leaves before the printer is installed. TearDown still runs then, and resetting
        // the empty pointer there does nothing.
        if (!queue->available())
            GTEST_SKIP() << queue->unavailableReason().toStdString();
        // The room's key, 7, differs from its number, 4, so a ticket that printed the key instead
        // of the number would fail the label checks.
        database->exec(QStringLiteral("INSERT INTO \"考场\" (\"编号\", \"考场号\", \"地点\") VALUES (7, 4, '第二中学 实验楼305室')"));
        database->exec(QStringLiteral("INSERT INTO \"参数\" (\"名称\", \"值\") VALUES ('招聘单位', '青湖市人力资源和社会保障局')"));
        insertApplicant(mainwindowtest::kNumber, {{QStringLiteral("姓名"), QStringLiteral("张三丰")},
                                                  {QStringLiteral("审核"), QStringLiteral("True")},
                                                  {QStringLiteral("通过"), QStringLiteral("True")},
                                                  {QStringLiteral("考场编号"), QStringLiteral("7")},
                                                  {QStringLiteral("座位号"), QStringLiteral("9")}});
        installed = std::make_unique<platform::ScopedPrinter>(printer);
    }
    void TearDown() override
    {
        installed.reset();
        MainWindowTest::TearDown();
    }

    TicketPanel* panel() const { return control<TicketPanel>(QStringLiteral("Picture6")); }
    platform::widgets::PictureBox* buffer() const
    {
        return control<platform::widgets::PictureBox>(QStringLiteral("Picture7"));
    }
    // A missing label gives a marker text, so a comparison fails with a readable message instead
    // of following a null pointer.
    QString caption(const QString& tag) const
    {
        TicketLabel* label = ticketprint::FindPrintLabel(panel()->LabelPrint(), tag);
        return label ? label->caption() : QStringLiteral("<no label>");
    }
    std::optional<QString> printed() { return storedRow(mainwindowtest::kNumber).value(QStringLiteral("打印")); }

    // The job's page shows the panel as rendered, with the mark of number.
    void expectJobShowsThePanel(const QString& job, const QString& number)
    {
        const double dpi = panel()->dpi();
        QString error;
        // Four times the panel's DPI makes one panel pixel a block of 4 by 4 page pixels; at 96
        // DPI the page is rendered at 384.
        const QImage page = testsupport::renderPdfPage(job, static_cast<int>(std::lround(dpi * 4)), &error);
        // ASSERT ends only this helper; the test that called it carries on.
        ASSERT_FALSE(page.isNull()) << error.toStdString();
        const QPrinter printerOfTheJob(QPrinterInfo::defaultPrinter());
        const QPageLayout layout = printerOfTheJob.pageLayout();
        const QRectF points = layout.paintRect(QPageLayout::Point);
        // Points are 1/72 inch, so at 96 DPI a 36-point margin becomes 36 * 384 / 72 = 192 page
        // pixels.
        const QRectF printable(points.topLeft() * dpi * 4 / 72.0, points.size() * dpi * 4 / 72.0);
        const QPointF origin = tickettest::panelOriginOnPage(layout, dpi * 4);
        const QImage panelImage = tickettest::asPrinted(tickettest::renderPanel(*panel()), printerOfTheJob.colorMode());
        EXPECT_LT(tickettest::shareOfDifferentPixels(page, panelImage, origin, 4.0, printable), 0.002);
        // The pixel comparison only proves that page and panel agree, and a wrong mark on both
        // would pass it. The mark is therefore read back from the page and held against a grid
        // built from the number itself.
        EXPECT_EQ(mark::rowsOf(tickettest::markOnPage(page, origin, 4.0, dpi)).join(u'\n').toStdString(),
                  mark::rowsOf(mark::grid(number)).join(u'\n').toStdString());
    }

    std::unique_ptr<testsupport::TestPrintQueue> queue;
    platform::widgets::QtPrinter printer;
    // Declared after printer, so it is destroyed before the printer it was built on, even if
    // TearDown did not reset it.
    std::unique_ptr<platform::ScopedPrinter> installed;
};

TEST_P(TicketWindowTest, PanelAndBufferLieBelowTheVisibleArea)
{
    frmMain& w = openWindow(mainwindowtest::kNumber, kPhasePrinting);
    EXPECT_EQ(panel()->geometry(), twips::rect(0, 8880, 11245, 17000));
    EXPECT_EQ(buffer()->geometry(), twips::rect(0, 9840, 2295, 255));
    // The window has to stay shorter than the panel's top, 8880 twips or 592 pixels at 96 DPI, or
    // the panel would come into view.
    EXPECT_FALSE(w.rect().intersects(panel()->geometry()));
    EXPECT_FALSE(w.rect().intersects(buffer()->geometry()));
}

TEST_P(TicketWindowTest, ClickPrintsTheTicketWithTheStoredPhotoAndMarksTheRow)
{
    storePhoto(mainwindowtest::kNumber, mainwindowtest::encoded(mainwindowtest::samplePhoto(150, 200), "BMP"));
    openWindow(mainwindowtest::kNumber, kPhasePrinting);
    ASSERT_TRUE(button(9)->isEnabled());
    const QString statusBefore = status();
    // The row must start unmarked, or the "True" expected after the click would prove nothing.
    ASSERT_EQ(printed(), QStringLiteral("False"));

    click(button(9));

    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->shown.value(0).text.toStdString();
    // Two digits of room number and two of seat: room 4 and seat 9 give 0409.
    EXPECT_EQ(caption(QStringLiteral("准考证号")), QStringLiteral("0409"));
    EXPECT_EQ(caption(QStringLiteral("姓名")), QStringLiteral("张三丰"));
    EXPECT_EQ(caption(QStringLiteral("考场号")), QStringLiteral("4号考场"));
    EXPECT_EQ(caption(QStringLiteral("座位号")), QStringLiteral("9号座位"));
    EXPECT_EQ(caption(QStringLiteral("考试地点")), QStringLiteral("第二中学 实验楼305室"));
    EXPECT_EQ(caption(QStringLiteral("考试日期")), QStringLiteral("2027年3月20日"));
    EXPECT_EQ(panel()->Image2().picture(), photoBox()->picture());
    // Two null images compare equal, so the line above would also pass with no photo on either
    // side.
    EXPECT_FALSE(panel()->Image2().picture().isNull());
    EXPECT_EQ(panel()->formTexts().organisation, QStringLiteral("青湖市人力资源和社会保障局"));
    const QStringList jobs = queue->waitForJobs(1);
    // first() may not be called on an empty list, so the count has to stop the test here.
    ASSERT_EQ(jobs.size(), 1);
    expectJobShowsThePanel(jobs.first(), QStringLiteral("0409"));
    EXPECT_EQ(printed(), QStringLiteral("True"));
    EXPECT_EQ(button(9)->text(), QStringLiteral("打印准考证"));
    EXPECT_TRUE(button(9)->isEnabled());
    EXPECT_EQ(status(), statusBefore);
}

TEST_P(TicketWindowTest, PhotoPickedAndNotSubmittedIsTheOnePrinted)
{
    storePhoto(mainwindowtest::kNumber, mainwindowtest::encoded(mainwindowtest::samplePhoto(150, 200), "BMP"));
    openWindow(mainwindowtest::kNumber, kPhasePrinting);
    const QString file = photoFile(QStringLiteral("新照片.png"));
    // Size and colour both differ from the stored photo, so the two pictures can't be taken for
    // each other.
    ASSERT_TRUE(mainwindowtest::samplePhoto(120, 160, qRgb(30, 140, 60)).save(file));
    pickPhoto(file);
    // Kept before the click, so the panel is compared with what the form showed at that moment.
    const QImage picked = photoBox()->picture();

    click(button(9));

    EXPECT_EQ(panel()->Image2().picture(), picked);
    ASSERT_EQ(queue->waitForJobs(1).size(), 1);
    EXPECT_NE(storedPhoto(mainwindowtest::kNumber), std::nullopt);
}

TEST_P(TicketWindowTest, NoRoomIsABoxAndNothingChanges)
{
    // Taking away the room key must end the click before the job and before the mark, hence the
    // unmarked row and the empty queue below.
    setColumn(mainwindowtest::kNumber, QStringLiteral("考场编号"), std::nullopt);
    openWindow(mainwindowtest::kNumber, kPhasePrinting);

    click(button(9));

    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("还没有考场安排,请过一段时间重试！"));
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(printed(), QStringLiteral("False"));
    EXPECT_TRUE(queue->jobs().isEmpty());
    EXPECT_TRUE(button(9)->isEnabled());
}

TEST_P(TicketWindowTest, LostConnectionIsSaidInTheStatusLine)
{
    openWindow(mainwindowtest::kNumber, kPhasePrinting);
    // The connection goes only after the form has loaded, so the failure met is that of the click
    // and not of opening the window.
    loseConnection();

    click(button(9));

    EXPECT_EQ(status(), mainwindowtest::kPromptNoDatabase);
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_TRUE(queue->jobs().isEmpty());
    EXPECT_EQ(button(9)->text(), QStringLiteral("打印准考证"));
    EXPECT_TRUE(button(9)->isEnabled());
    EXPECT_EQ(printed(), QStringLiteral("False"));
}

QUENMOOR_ON_BOTH_ENGINES(TicketWindowTest);

} // namespace
