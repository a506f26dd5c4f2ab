// The print action of "打印准考证" on SQLite and PostgreSQL, printing through a
// real print system: a queue of the test print server that keeps each job
// as a file. The job's page is rendered and held against the panel rendered
// directly, the mark's cells are read back from it, and the applicant's row
// is checked for its 打印 flag.
#include "app/examparams.h"
#include "app/lookandfeel.h"
#include "app/mdefinition.h"
#include "app/ticketpanel.h"
#include "app/ticketprint.h"
#include "app/twips.h"
#include "platform/messagebox.h"
#include "platform/printer.h"
#include "platform/widgets/printer.h"
#include "support/printqueue.h"
#include "support/scoped.h"
#include "ticket_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>


#include <tuple>

using testsupport::Engine;
using namespace tickettest;

namespace {

// Drives PrintTicket against a test database and a test print queue, then looks for its effects in
// the recorded message boxes, the desk's controls, the applicant's row and the job files.
// TicketFixture prepares these for an engine alone or an engine paired with a case; print() runs
// the action, page() turns a job into an image and expectPageShowsThePanel() compares it with the
// panel. An applicant is inserted before print(), and waitForJobs() comes before a job is read.
// The last test does without the fixture and calls PrintPanel on a panel of another DPI.
const QString kNoRoom = QStringLiteral("还没有考场安排,请过一段时间重试！");
const QString kNoDatabase = QStringLiteral("提示:无法连接数据库,请稍后重试！");
// The job's page is rendered at four times the screen's DPI: from four times
// up pdftoppm scales pictures without smoothing, so each pixel of the panel
// is a block of its own colour.
const double kPageScale = 4.0;

// The real printer, watched: what the button showed when the page went out.
class WatchedPrinter : public platform::widgets::QtPrinter {
public:
    // The button is borrowed, not owned, and has to outlive the printer.
    explicit WatchedPrinter(QPushButton* button) : m_button(button) {}
    // The button is read before the base class prints, while the action is still under way;
    // afterwards its caption and state are restored and the moment is lost. The base call still
    // sends a real job. pages counts attempts, so a refused job counts too.
    platform::PrintOutcome printPage(const QImage& image, const QRectF& place, const QString& name) override
    {
        captionWhilePrinting = m_button->text();
        enabledWhilePrinting = m_button->isEnabled();
        ++pages;
        return QtPrinter::printPage(image, place, name);
    }
    QString captionWhilePrinting;
    // Starts as true, so a print that never reaches printPage() fails the check for a disabled
    // button.
    bool enabledWhilePrinting = true;
    int pages = 0;

private:
    QPushButton* m_button;
};

// One applicant and the ticket expected for it. The number is the room in two digits followed by
// the seat in at least two: room 1, seat 5 gives 0105, and room 3, seat 123 gives 03123.
struct PrintedCase {
    const char* name;
    QVariant roomKey; // 考生.考场编号; the sample rooms 1 to 3 have the room numbers 1 to 3
    QVariant seat;
    QString examDate;
    bool photoPicked; // a photo picked in the form and not submitted
    QString number;
    QString roomLabel;
    QString seatLabel;
    QString place;
};

struct NoRoomCase {
    const char* name;
    QVariant roomKey;
};

// GoogleTest finds these overloads through the argument's namespace and prints the case's name in
// its messages in place of the raw bytes of the struct.
void PrintTo(const PrintedCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const NoRoomCase& c, std::ostream* os) { *os << c.name; }

// The fixture's parameter is either an engine or a tuple that starts with one; overload resolution
// picks the matching form, so SetUp needs no branch.
Engine engineOf(Engine e) { return e; }
template <class C> Engine engineOf(const std::tuple<Engine, C>& p) { return std::get<0>(p); }

// Engine_Case, for the tables run on both engines.
template <class C> std::string caseName(const ::testing::TestParamInfo<std::tuple<Engine, C>>& param)
{
    // GoogleTest takes only letters, digits and underscores here, and the names in a suite must
    // differ. Room1Seat5 on SQLite becomes SQLite_Room1Seat5.
    return std::string(std::get<0>(param.param) == Engine::SQLite ? "SQLite_" : "PostgreSQL_")
        + std::get<1>(param.param).name;
}

template <class Param>
class TicketFixture : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        queue = std::make_unique<testsupport::TestPrintQueue>();
        // The skip macro returns from SetUp, so the members made below stay null; the test body
        // does not run, but TearDown does.
        if (!queue->available())
            GTEST_SKIP() << queue->unavailableReason().toStdString();
        database = std::make_unique<testsupport::TestDatabase>(engineOf(this->GetParam()));
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        database->loadSchema(true);
        boxes = std::make_unique<platform::ScopedMessageRecorder>();
        ASSERT_TRUE(oper.OpenDataBase(database->connectionString(), false));
        examparams::set(QStringLiteral("2027年3月20日"), QStringLiteral("上午9:00-11:30"), QStringLiteral("打印准考证"));
        // The printer needs the desk's button, and ScopedPrinter needs the printer, hence this
        // order.
        printer = std::make_unique<WatchedPrinter>(desk.Command9);
        installed = std::make_unique<platform::ScopedPrinter>(*printer);
    }
    void TearDown() override
    {
        // After a skipped SetUp this pointer is null, and resetting it does nothing.
        installed.reset();
        examparams::set({}, {}, {});
    }

    void print()
    {
        ticketprint::PrintTicket(oper, kNumber, *desk.Command9, *desk.Picture6, *desk.Picture7, *desk.Image1,
                                 *desk.Label6);
    }
    QString caption(const QString& tag) const
    {
        TicketLabel* label = ticketprint::FindPrintLabel(desk.Picture6->LabelPrint(), tag);
        // A missing label gives a text of its own, so a check for an empty caption cannot pass
        // just because the tag was not found.
        return label ? label->caption() : QStringLiteral("<no label>");
    }
    double dpi() const { return desk.Picture6->dpi(); }

    QImage page(const QString& job) const
    {
        QString error;
        // The resolution follows the panel's own DPI: 96 gives 384, so that one panel pixel covers
        // a block of 4 by 4 page pixels.
        const QImage image = testsupport::renderPdfPage(job, static_cast<int>(std::lround(dpi() * kPageScale)), &error);
        // ASSERT macros work only in functions that return void, so a failed rendering is noted
        // here and the null image goes back to the caller.
        EXPECT_FALSE(image.isNull()) << error.toStdString();
        return image;
    }

    // The page carries the panel as rendered directly, at the offset, with
    // the mark of number and, when there is one, the photo.
    void expectPageShowsThePanel(const QImage& pageImage, const QString& number, bool withPhoto) const
    {
        // This leaves the helper alone; the calling test goes on with its remaining checks.
        ASSERT_FALSE(pageImage.isNull());
        // The layout and colour mode are those of the default printer at the time of this call, so
        // that must still be the queue the job went to.
        const QPrinter printerOfTheJob(QPrinterInfo::defaultPrinter());
        const QPageLayout layout = printerOfTheJob.pageLayout();
        const double pageDpi = dpi() * kPageScale;
        // The picture starts 150 twips, or 150/1440 inch, right of the printable area: 40 pixels
        // at 384 DPI.
        const QPointF origin = panelOriginOnPage(layout, pageDpi);
        const QRectF points = layout.paintRect(QPageLayout::Point);
        const QRectF printable(points.topLeft() * pageDpi / 72.0, points.size() * pageDpi / 72.0);
        const QImage rendered = renderPanel(*desk.Picture6);
        EXPECT_EQ(desk.Picture7->image(), rendered) << "the print buffer holds the panel as rendered";
        // On a grey-scale queue the panel is turned grey first; otherwise its coloured parts would
        // count as differences.
        const QImage panel = asPrinted(rendered, printerOfTheJob.colorMode());
        // Panel pixels outside the printable area are left out, since the printer cannot show
        // them. Of the rest, fewer than 0.2 percent may differ, which leaves room for stray pixels
        // but not for a shifted or rescaled picture.
        EXPECT_LT(shareOfDifferentPixels(pageImage, panel, origin, kPageScale, printable), 0.002);
        // The number of differing pixels could hide one wrong cell, so the mark is also read cell
        // by cell and compared with the grid computed from the number.
        EXPECT_EQ(mark::rowsOf(markOnPage(pageImage, origin, kPageScale, dpi())).join(u'\n').toStdString(),
                  mark::rowsOf(mark::grid(number)).join(u'\n').toStdString());
        const QColor seen = photoOnPage(pageImage, origin, kPageScale, dpi());
        // The panel is sampled in its own pixels, hence no offset and a scale of 1. Both means are
        // taken over the same place, and each channel may be off by 10.
        const QColor shown = photoOnPage(panel, QPointF(), 1.0, dpi());
        EXPECT_NEAR(seen.red(), shown.red(), 10);
        EXPECT_NEAR(seen.green(), shown.green(), 10);
        EXPECT_NEAR(seen.blue(), shown.blue(), 10);
        if (withPhoto) {
            // White paper has grey level 255, and the red (200, 40, 40) of the picked photo has
            // 95, so 200 tells a photo from an empty place even in grey.
            EXPECT_LT(qGray(seen.rgb()), 200) << "the photo's place is not blank";
        }
    }

    std::unique_ptr<testsupport::TestPrintQueue> queue;
    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<platform::ScopedMessageRecorder> boxes;
    VBDbOper oper;
    Desk desk;
    // Members are destroyed in reverse order: installed goes before the printer it refers to, and
    // the printer before the desk that holds its button. Keep the three in this order.
    std::unique_ptr<WatchedPrinter> printer;
    std::unique_ptr<platform::ScopedPrinter> installed;
};

// ---- An applicant with a room: the ticket comes out ----

using TicketPrintedTest = TicketFixture<std::tuple<Engine, PrintedCase>>;

TEST_P(TicketPrintedTest, TicketComesOutOfTheDefaultPrinterAndTheRowIsMarked)
{
    const PrintedCase& c = std::get<1>(GetParam());
    insertApplicant(*database, c.roomKey, c.seat);
    // Replaces the date set in SetUp, so that the case with an empty date can show that the ticket
    // still prints.
    examparams::set(c.examDate, QStringLiteral("上午9:00-11:30"), QStringLiteral("打印准考证"));
    const QImage picked = photo(QColor(200, 40, 40));
    if (c.photoPicked)
        desk.Image1->setPicture(picked);
    // An unreadable row gives an empty optional, which is not equal to false either, so this also
    // shows that the row is there.
    ASSERT_EQ(printedFlag(*database), false);

    print();

    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->shown.value(0).text.toStdString();
    EXPECT_EQ(caption(QStringLiteral("准考证号")), c.number);
    EXPECT_EQ(caption(QStringLiteral("姓名")), QStringLiteral("张三丰"));
    EXPECT_EQ(caption(QStringLiteral("身份证号码")), kNumber);
    EXPECT_EQ(caption(QStringLiteral("性别")), QStringLiteral("男"));
    EXPECT_EQ(caption(QStringLiteral("民族")), QStringLiteral("汉族"));
    EXPECT_EQ(caption(QStringLiteral("试卷语言")), QStringLiteral("汉语"));
    EXPECT_EQ(caption(QStringLiteral("应聘岗位")), QStringLiteral("计算机信息岗"));
    EXPECT_EQ(caption(QStringLiteral("考试日期")), c.examDate);
    EXPECT_EQ(caption(QStringLiteral("考试时间")), QStringLiteral("上午9:00-11:30"));
    EXPECT_EQ(caption(QStringLiteral("考试地点")), c.place);
    EXPECT_EQ(caption(QStringLiteral("考场号")), c.roomLabel);
    EXPECT_EQ(caption(QStringLiteral("座位号")), c.seatLabel);
    // The ticket takes the picture shown in the form, even though it was not submitted; with none
    // picked, its picture stays a null image.
    EXPECT_EQ(desk.Picture6->Image2().picture(), c.photoPicked ? picked : QImage());
    EXPECT_EQ(desk.Picture6->formTexts().organisation, QStringLiteral("青湖市人力资源和社会保障局"));

    const QStringList jobs = queue->waitForJobs(1);
    // Stops the test before first() is called on an empty list.
    ASSERT_EQ(jobs.size(), 1);
    expectPageShowsThePanel(page(jobs.first()), c.number, c.photoPicked);

    // The first two checks use what the printer saw during the print, the next two the button
    // after it: disabled with another caption meanwhile, then as before.
    EXPECT_EQ(printer->captionWhilePrinting, QStringLiteral("正在打印..."));
    EXPECT_FALSE(printer->enabledWhilePrinting);
    EXPECT_EQ(desk.Command9->text(), QStringLiteral("打印准考证"));
    EXPECT_TRUE(desk.Command9->isEnabled());
    EXPECT_EQ(printedFlag(*database), true);
}

// The room key decides the place and the first two digits, the seat the rest. Seat 123 shows that
// a third digit is kept, and seat 7 that a single digit gets a leading zero: room 2 gives 0207.
const PrintedCase kPrinted[] = {
    {"Room1Seat5", 1, 5, QStringLiteral("2027年3月20日"), false, QStringLiteral("0105"), QStringLiteral("1号考场"),
     QStringLiteral("5号座位"), QStringLiteral("第一中学 教学楼一层101室")},
    {"Seat123", 3, 123, QStringLiteral("2027年3月20日"), false, QStringLiteral("03123"), QStringLiteral("3号考场"),
     QStringLiteral("123号座位"), QStringLiteral("第一中学 教学楼二层201室")},
    {"EmptyExamDate", 2, 7, QString(), false, QStringLiteral("0207"), QStringLiteral("2号考场"),
     QStringLiteral("7号座位"), QStringLiteral("第一中学 教学楼一层102室")},
    {"PhotoPickedAndNotSubmitted", 2, 30, QStringLiteral("2027年3月20日"), true, QStringLiteral("0230"),
     QStringLiteral("2号考场"), QStringLiteral("30号座位"), QStringLiteral("第一中学 教学楼一层102室")},
};

// Two engines times four rows make eight tests.
INSTANTIATE_TEST_SUITE_P(Cases, TicketPrintedTest,
                         ::testing::Combine(::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                                            ::testing::ValuesIn(kPrinted)),
                         caseName<PrintedCase>);

// ---- No room assigned: a box, and nothing changes ----

using TicketNoRoomTest = TicketFixture<std::tuple<Engine, NoRoomCase>>;

TEST_P(TicketNoRoomTest, BoxSaysSoAndNothingChanges)
{
    // The seat is given all the same, so it is the missing room alone that stops the print.
    insertApplicant(*database, std::get<1>(GetParam()).roomKey, 5);

    print();

    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, kNoRoom);
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes->shown[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(printer->pages, 0);
    // The label exists but is empty: the panel is not filled before the room is known.
    EXPECT_EQ(caption(QStringLiteral("准考证号")), QString());
    EXPECT_EQ(desk.Command9->text(), QStringLiteral("打印准考证"));
    EXPECT_TRUE(desk.Command9->isEnabled());
    // The message goes to the box, so the status line keeps the text the desk started with.
    EXPECT_EQ(desk.Label6->text(), QStringLiteral("--"));
    EXPECT_EQ(printedFlag(*database), false);
    EXPECT_TRUE(queue->jobs().isEmpty());
}

// A null key and a key that matches none of the sample rooms 1 to 3 must lead to the same box.
const NoRoomCase kNoRoomCases[] = {
    {"NoRoomNumber", QVariant()},
    {"RoomNumberNamingNoRoom", 99},
};

INSTANTIATE_TEST_SUITE_P(Cases, TicketNoRoomTest,
                         ::testing::Combine(::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                                            ::testing::ValuesIn(kNoRoomCases)),
                         caseName<NoRoomCase>);

// ---- Further behaviour, on each engine ----

using TicketPrintTest = TicketFixture<Engine>;

TEST_P(TicketPrintTest, TwoPrintsInARowGiveTwoEqualJobs)
{
    insertApplicant(*database, 1, 5);
    print();
    print();
    const QStringList jobs = queue->waitForJobs(2);
    ASSERT_EQ(jobs.size(), 2);
    const QImage first = page(jobs[0]);
    // Compared pixel for pixel: anything the first print left behind in the panel or the buffer
    // would show in the second job. Checking one of them against the panel is then enough.
    EXPECT_EQ(first, page(jobs[1]));
    expectPageShowsThePanel(first, QStringLiteral("0105"), false);
    EXPECT_EQ(printedFlag(*database), true);
}

// Disabled while it prints, the button hands its focus on (to 退出 in the
// window); it takes it back after, so that the next Enter prints again.
TEST_P(TicketPrintTest, FocusedButtonKeepsTheFocusAfterThePrint)
{
    insertApplicant(*database, 1, 5);
    auto* next = new QPushButton(QStringLiteral("退出"), desk.window.get());
    // Gives Qt a widget to move the focus to when the button is disabled; without one, the loss of
    // focus might not occur.
    QWidget::setTabOrder(desk.Command9, next);
    desk.window->show();
    desk.window->activateWindow();
    // A widget has the focus only in an active window, so the checks below would mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(desk.window.get()));
    desk.Command9->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(desk.Command9->hasFocus());
    print();
    EXPECT_TRUE(desk.Command9->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_EQ(queue->waitForJobs(1).size(), 1);
}

TEST_P(TicketPrintTest, QueueThatRefusesTheJobIsReportedTheRowIsMarkedAndNoPdfWhenDeclined)
{
    insertApplicant(*database, 1, 5);
    // Makes another queue the default for this test; the watched printer stays installed, and the
    // job is refused by the print system itself.
    const testsupport::ScopedDefaultPrinter refusing(QStringLiteral("quenmoor-refusing"));
    // Answers the offer to save a PDF, the second box; the first one just informs.
    boxes->answers = {platform::MessageAnswer::No};

    print();

    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_TRUE(boxes->shown[0].text.startsWith(QStringLiteral("打印机连接失败:"))) << boxes->shown[0].text.toStdString();
    EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("quenmoor-refusing"))) << "the print system's own words";
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes->shown[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(boxes->shown[1].text, QStringLiteral("是否将准考证保存为PDF文件？"));
    EXPECT_EQ(boxes->shown[1].buttons, platform::MessageButtons::YesNo);
    // The flag records that a print was tried, not that paper came out.
    EXPECT_EQ(printedFlag(*database), true) << "marked after every attempt";
    EXPECT_EQ(desk.Command9->text(), QStringLiteral("打印准考证"));
    EXPECT_TRUE(desk.Command9->isEnabled());
}

// A job cut short while it is written (a full disk; here a limit on the size
// of the files the process writes) is not handed to the queue.
TEST_P(TicketPrintTest, JobCutShortIsNotPrintedAndIsSaid)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "the limit would cut the SQLite file's own writes too";
    insertApplicant(*database, 1, 5);
    boxes->answers = {platform::MessageAnswer::No};
    {
        // The block lifts the limit before the checks below, so that it affects nothing but the
        // print. 4000 bytes must stay less than the job needs, or the job would be complete.
        const testsupport::ScopedFileSizeLimit limit(4000);
        ASSERT_TRUE(limit.ok());
        print();
    }

    ASSERT_EQ(boxes->shown.size(), 2);
    // Here the reason is a fixed text and not the queue's words, because the job fails before the
    // queue gets it.
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("打印机连接失败:无法生成打印内容"));
    EXPECT_EQ(boxes->shown[1].text, QStringLiteral("是否将准考证保存为PDF文件？"));
    EXPECT_TRUE(queue->jobs().isEmpty());
    EXPECT_EQ(printedFlag(*database), true) << "marked after every attempt";
}

TEST_P(TicketPrintTest, JoinThatCannotRunIsSaidInTheStatusLineAndChangesNothing)
{
    insertApplicant(*database, 1, 5);
    // Dropped after the applicant is stored, so the connection works and the query itself fails. A
    // failed query must be told apart from one that finds no room: this one writes to the status
    // line and opens no box.
    database->exec(QStringLiteral("DROP TABLE \"考场\""));

    print();

    EXPECT_EQ(desk.Label6->text(), kNoDatabase);
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(printer->pages, 0);
    EXPECT_EQ(desk.Command9->text(), QStringLiteral("打印准考证"));
    EXPECT_TRUE(desk.Command9->isEnabled());
    EXPECT_EQ(printedFlag(*database), false);
}

TEST_P(TicketPrintTest, MissingFormRowLeavesItsPlaceEmpty)
{
    insertApplicant(*database, 1, 5);
    database->exec(QStringLiteral("DELETE FROM \"参数\" WHERE \"名称\" = '咨询电话'"));

    print();

    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(desk.Picture6->formTexts().telephone, QString());
    // The other form texts are still read: one missing row does not empty the rest.
    EXPECT_EQ(desk.Picture6->formTexts().rules.size(), 6);
    ASSERT_EQ(queue->waitForJobs(1).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, TicketPrintTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::engineName);


// A panel laid out at another DPI than the screen's (the desktop's scaling
// changed after the window was built) prints at the size it was laid out
// for, not at its pixels read at the screen's DPI.
TEST(TicketPanelPrint, PrintsAtTheDpiThePanelWasLaidOutAt)
{
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    testsupport::TestPrintQueue queue;
    if (!queue.available())
        GTEST_SKIP() << queue.unavailableReason().toStdString();
    platform::ScopedMessageRecorder boxes;
    platform::widgets::QtPrinter printer;
    const platform::ScopedPrinter installed(printer);
    // Half the screen's DPI, for example 48 on a screen of 96. Read at 96, the same pixels would
    // come out at half the intended size on paper.
    const double dpi = twips::screenDpi() / 2;
    TicketPanel panel(dpi);
    EXPECT_EQ(panel.size(), ticket::panelSize(dpi));
    platform::widgets::PictureBox buffer;

    // Called without PrintTicket, so no database is needed and the panel has no applicant on it.
    mDefinition::PrintPanel(panel, buffer);

    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    const QStringList jobs = queue.waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1);
    // Taken from the panel's DPI, not the screen's: 48 gives a page at 192 DPI, where each panel
    // pixel again covers 4 by 4 page pixels. A ticket printed at the wrong size would not line up.
    const double pageDpi = dpi * kPageScale;
    QString error;
    const QImage page = testsupport::renderPdfPage(jobs.first(), static_cast<int>(std::lround(pageDpi)), &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    const QPrinter printerOfTheJob(QPrinterInfo::defaultPrinter());
    const QPageLayout layout = printerOfTheJob.pageLayout();
    const QRectF points = layout.paintRect(QPageLayout::Point);
    const QRectF printable(points.topLeft() * pageDpi / 72.0, points.size() * pageDpi / 72.0);
    const QImage printed = asPrinted(renderPanel(panel), printerOfTheJob.colorMode());
    EXPECT_LT(shareOfDifferentPixels(page, printed, panelOriginOnPage(layout, pageDpi), kPageScale, printable), 0.002);
}

} // namespace
