// quenmoor-admin ticket-preview, run as the office runs it, draws the ticket
// that the client prints: its PNG is the panel as the print action leaves it,
// its PDF the printed page; on both engines.
#include "app/examparams.h"
#include "app/lookandfeel.h"
#include "app/ticketpanel.h"
#include "app/ticketprint.h"
#include "platform/printer.h"
#include "support/printqueue.h"
#include "support/programs.h"
#include "ticket/layout.h"
#include "ticket_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace tickettest;

namespace {

// Runs the admin program's ticket-preview command and holds the picture or PDF it writes against a
// panel that PrintTicket fills inside the test process. SetUp stores one applicant with room 3,
// seat 105 and a photo; each test then starts the program, checks its exit code and looks at the
// output file. printedPanel() is what fills the desk's panel, so the comparisons call it before
// they read the ticket's pixels.
class TicketPreviewTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        EngineTest::SetUp();
        // A skip in the base SetUp leaves just that function, so this one has to stop by itself
        // before it touches the database.
        if (IsSkipped())
            return;
        database->loadSchema(true);
        insertApplicant(*database, 3, 105);
        // The stored photo: a picture file, byte for byte.
        QBuffer bmp;
        bmp.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo(QColor(30, 140, 60)).save(&bmp, "BMP"));
        stored = bmp.data();
        // The bytes are bound as a binary parameter, and the row must already exist, because an
        // update that matches no row would store nothing.
        ASSERT_TRUE(oper->Query(QStringLiteral("update \"考生\" set \"照片\" = ? where \"身份证号码\" = ?"), nullptr, false,
                                {db::Param::binaryValue(stored), db::Param::textValue(kNumber)}));
    }

    testsupport::ProgramRun preview(const QStringList& more)
    {
        return testsupport::runProgram(testsupport::adminProgram(),
                                       QStringList{QStringLiteral("ticket-preview"), QStringLiteral("--odbc"),
                                                   database->connectionString(), QStringLiteral("--id"), kNumber}
                                           + more);
    }

    // The panel as the client's print action leaves it, the photo shown being
    // the stored one.
    QImage printedPanel()
    {
        // The program runs as a process of its own and does not see these values, so its ticket
        // matches only if it comes to the same date and time by itself.
        examparams::set(QStringLiteral("2027年3月20日"), QStringLiteral("上午9:00-11:30"), QStringLiteral("打印准考证"));
        desk.Image1->setPicture(QImage::fromData(stored));
        ticketprint::PrintTicket(*oper, kNumber, *desk.Command9, *desk.Picture6, *desk.Picture7, *desk.Image1,
                                 *desk.Label6);
        // Cleared again so that the exam texts do not carry over into later tests of this process.
        examparams::set({}, {}, {});
        return renderPanel(*desk.Picture6);
    }

    QByteArray stored;
    Desk desk;
    QTemporaryDir folder;
};

TEST_P(TicketPreviewTest, PngIsThePanelThatTheClientPrints)
{
    const QString out = folder.filePath(QStringLiteral("准考证.png"));
    const testsupport::ProgramRun run = preview({QStringLiteral("--out"), out});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // Room 3 gives "03" and seat 105 gives "105", together 03105.
    EXPECT_TRUE(run.outText().contains(QStringLiteral("03105"))) << run.outText().toStdString();

    // No printer installed: the print fails, and the panel stays filled.
    const QImage panel = printedPanel();
    // QImage treats images of different formats as unequal, so the loaded PNG is first brought to
    // the panel's format.
    const QImage png = QImage(out).convertToFormat(panel.format());
    ASSERT_EQ(png.size(), panel.size());
    EXPECT_TRUE(png == panel) << "the preview differs from the client's ticket";
}

TEST_P(TicketPreviewTest, PdfIsThePrintedPage)
{
    const QString out = folder.filePath(QStringLiteral("准考证.pdf"));
    const testsupport::ProgramRun run = preview({QStringLiteral("--out"), out});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QImage panel = printedPanel();

    const double dpi = desk.Picture6->dpi();
    // Four page pixels for each panel pixel in both directions: a panel at 96 DPI is compared on a
    // page rendered at 384 DPI. The 4.0 passed to the helpers below must stay equal to this
    // factor.
    const double pageDpi = dpi * 4;
    QString error;
    const QImage page = testsupport::renderPdfPage(out, static_cast<int>(std::lround(pageDpi)), &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    const QPageLayout layout = platform::pdfPageLayout();
    const QRectF points = layout.paintRect(QPageLayout::Point);
    // A point is 1/72 inch, so at 384 DPI an offset of 18 points becomes 96 pixels.
    const QRectF printable(points.topLeft() * pageDpi / 72.0, points.size() * pageDpi / 72.0);
    const QPointF origin = panelOriginOnPage(layout, pageDpi);
    // Fewer than 2 in 1000 compared pixels may differ. If no pixel lies in the printable area the
    // helper returns 1.0, so an empty comparison fails.
    EXPECT_LT(shareOfDifferentPixels(page, panel, origin, 4.0, printable), 0.002);
    EXPECT_EQ(mark::rowsOf(markOnPage(page, origin, 4.0, dpi)).join(u'\n').toStdString(),
              mark::rowsOf(mark::grid(QStringLiteral("03105"))).join(u'\n').toStdString());
    const QColor photoSeen = photoOnPage(page, origin, 4.0, dpi);
    // The photo is (30, 140, 60) with a dark stripe. A blank white place would have red 255 and
    // fail here; a grey photo would have a level of about 89 and fail the green check below.
    EXPECT_LT(photoSeen.red(), 120) << "the stored photo, in colour";
    EXPECT_GT(photoSeen.green(), 100);
}

TEST_P(TicketPreviewTest, ApplicantWithoutARoomHasNoTicket)
{
    database->exec(QStringLiteral("UPDATE \"考生\" SET \"考场编号\" = NULL"));
    const QString out = folder.filePath(QStringLiteral("t.png"));
    const testsupport::ProgramRun run = preview({QStringLiteral("--out"), out});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("还没有考场安排"))) << run.errText().toStdString();
    // A refused preview must not leave a file behind that could be taken for a ticket.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_P(TicketPreviewTest, NumberTypedWithASmallLetterAndTrailingBlanksFindsTheApplicant)
{
    const QString number = QStringLiteral("15010219900101123X");
    database->exec(QStringLiteral("UPDATE \"考生\" SET \"身份证号码\" = '%1'").arg(number));
    // preview() passes kNumber, which the update above has just replaced, so the number is given
    // by hand here.
    const auto run = [&](const QString& typed, const QString& out) {
        return testsupport::runProgram(testsupport::adminProgram(),
                                       {QStringLiteral("ticket-preview"), QStringLiteral("--odbc"), database->connectionString(),
                                        QStringLiteral("--id"), typed, QStringLiteral("--out"), folder.filePath(out)});
    };
    const testsupport::ProgramRun exact = run(number, QStringLiteral("exact.png"));
    ASSERT_EQ(exact.exitCode, 0) << exact.errText().toStdString();
    const testsupport::ProgramRun typed = run(QStringLiteral("15010219900101123x  "), QStringLiteral("typed.png"));
    ASSERT_EQ(typed.exitCode, 0) << typed.errText().toStdString();
    // The message names the number as stored, with the capital X and no blanks, not as it was
    // typed.
    EXPECT_TRUE(typed.outText().contains(QStringLiteral(" of 15010219900101123X written"))) << typed.outText().toStdString();
    // The same ticket, the stored photo on it.
    EXPECT_TRUE(QImage(folder.filePath(QStringLiteral("typed.png"))) == QImage(folder.filePath(QStringLiteral("exact.png"))));
}

TEST_P(TicketPreviewTest, HigherDpiGivesALargerPicture)
{
    const QString out = folder.filePath(QStringLiteral("t.png"));
    const testsupport::ProgramRun run = preview({QStringLiteral("--out"), out, QStringLiteral("--dpi"), QStringLiteral("192")});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // The size is worked out from the layout at 192 DPI, so a picture drawn at the default DPI
    // fails.
    EXPECT_EQ(QImage(out).size(), ticket::panelSize(192));
}

QUENMOOR_ON_BOTH_ENGINES(TicketPreviewTest);

} // namespace
