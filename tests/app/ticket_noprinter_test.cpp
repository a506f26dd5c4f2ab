// A machine without any print system: the print action says so in the
// printer failure box, still marks the row printed, and offers the same page
// as a PDF file, written where the save dialog says.
#include "app/examparams.h"
#include "app/lookandfeel.h"
#include "app/ticketpanel.h"
#include "app/ticketprint.h"
#include "platform/messagebox.h"
#include "platform/printer.h"
#include "platform/widgets/printer.h"
#include "support/printqueue.h"
#include "support/scoped.h"
#include "ticket_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>


using testsupport::Engine;
using namespace tickettest;

namespace {

// Before anything in this process asks for printers: the print server it
// would reach is not there, so there is no printer at all.
const bool kNoPrintServer = [] {
    qputenv("CUPS_SERVER", QByteArray("/nonexistent/quenmoor-no-print-server.sock"));
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return true;
}();

const QString kPdfQuestion = QStringLiteral("是否将准考证保存为PDF文件？");

// The real printer, with the save dialog answered by the test.
class SavingPrinter : public platform::widgets::QtPrinter {
public:
    QString askPdfFileName(const QString& suggestedName) override
    {
        suggested << suggestedName;
        return answer;
    }
    QString answer;
    QStringList suggested;
};

class TicketNoPrinterTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kNoPrintServer);
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        database->loadSchema(true);
        insertApplicant(*database, 1, 5);
        examparams::set(QStringLiteral("2027年3月20日"), QStringLiteral("上午9:00-11:30"), QStringLiteral("打印准考证"));
        installed = std::make_unique<platform::ScopedPrinter>(printer);
    }
    void TearDown() override
    {
        installed.reset();
        examparams::set({}, {}, {});
        EngineTest::TearDown();
    }
    void print()
    {
        ticketprint::PrintTicket(*oper, kNumber, *desk.Command9, *desk.Picture6, *desk.Picture7, *desk.Image1,
                                 *desk.Label6);
    }
    void expectFailureBox() const
    {
        ASSERT_GE(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].text, QStringLiteral("打印机连接失败:") + platform::noDefaultPrinterDescription());
        EXPECT_EQ(boxes->shown[0].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes->shown[0].icon, platform::MessageIcon::Information);
        ASSERT_GE(boxes->shown.size(), 2);
        EXPECT_EQ(boxes->shown[1].text, kPdfQuestion);
        EXPECT_EQ(boxes->shown[1].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes->shown[1].buttons, platform::MessageButtons::YesNo);
    }

    Desk desk;
    SavingPrinter printer;
    std::unique_ptr<platform::ScopedPrinter> installed;
    QTemporaryDir folder;
};

TEST_P(TicketNoPrinterTest, FailureBoxRowMarkedAndTheSamePageSavedAsPdf)
{
    boxes->answers = {platform::MessageAnswer::Yes};
    printer.answer = folder.filePath(QStringLiteral("准考证.pdf"));

    print();

    expectFailureBox();
    EXPECT_EQ(boxes->shown.size(), 2) << "nothing more once the file is written";
    EXPECT_EQ(printer.suggested, QStringList{QStringLiteral("准考证.pdf")});
    EXPECT_EQ(printedFlag(*database), true);
    EXPECT_EQ(desk.Command9->text(), QStringLiteral("打印准考证"));
    EXPECT_TRUE(desk.Command9->isEnabled());

    // The file's page: the panel at 150 twips from the printable area's
    // corner of an A4 page, with the mark of 0105.
    const double dpi = desk.Picture6->dpi();
    const double pageDpi = dpi * 4;
    QString error;
    const QImage page = testsupport::renderPdfPage(printer.answer, static_cast<int>(std::lround(pageDpi)), &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    const QPageLayout layout = platform::pdfPageLayout();
    EXPECT_NEAR(page.width(), layout.fullRect(QPageLayout::Inch).width() * pageDpi, 2);
    const QRectF points = layout.paintRect(QPageLayout::Point);
    const QRectF printable(points.topLeft() * pageDpi / 72.0, points.size() * pageDpi / 72.0);
    const QPointF origin = panelOriginOnPage(layout, pageDpi);
    const QImage panel = renderPanel(*desk.Picture6);
    EXPECT_LT(shareOfDifferentPixels(page, panel, origin, 4.0, printable), 0.002);
    EXPECT_EQ(mark::rowsOf(markOnPage(page, origin, 4.0, dpi)).join(u'\n').toStdString(),
              mark::rowsOf(mark::grid(QStringLiteral("0105"))).join(u'\n').toStdString());
}

TEST_P(TicketNoPrinterTest, DeclinedOfferAsksForNoFile)
{
    boxes->answers = {platform::MessageAnswer::No};

    print();

    expectFailureBox();
    EXPECT_EQ(boxes->shown.size(), 2);
    EXPECT_TRUE(printer.suggested.isEmpty());
    EXPECT_EQ(printedFlag(*database), true);
}

TEST_P(TicketNoPrinterTest, CancelledSaveDialogWritesNothing)
{
    boxes->answers = {platform::MessageAnswer::Yes};
    printer.answer.clear();

    print();

    expectFailureBox();
    EXPECT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(printer.suggested.size(), 1);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_P(TicketNoPrinterTest, FileThatCannotBeWrittenIsSaid)
{
    boxes->answers = {platform::MessageAnswer::Yes};
    printer.answer = folder.filePath(QStringLiteral("no such folder/准考证.pdf"));

    print();

    expectFailureBox();
    ASSERT_EQ(boxes->shown.size(), 3);
    EXPECT_TRUE(boxes->shown[2].text.startsWith(QStringLiteral("PDF文件保存失败:"))) << boxes->shown[2].text.toStdString();
    EXPECT_EQ(boxes->shown[2].title, QStringLiteral("提示"));
    EXPECT_EQ(printedFlag(*database), true);
}

// A file cut short (a full disk; here a limit on the size of the files the
// process writes) is a failure, and the file the applicant chose to replace
// keeps what it held.
TEST_P(TicketNoPrinterTest, FileCutShortIsSaidAndTheOldFileStays)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "the limit would cut the SQLite file's own writes too";
    boxes->answers = {platform::MessageAnswer::Yes};
    printer.answer = folder.filePath(QStringLiteral("准考证.pdf"));
    {
        QFile old(printer.answer);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    {
        const testsupport::ScopedFileSizeLimit limit(4000);
        ASSERT_TRUE(limit.ok());
        print();
    }

    ASSERT_EQ(boxes->shown.size(), 3);
    EXPECT_TRUE(boxes->shown[2].text.startsWith(QStringLiteral("PDF文件保存失败:"))) << boxes->shown[2].text.toStdString();
    QFile kept(printer.answer);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old file"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("准考证.pdf")}) << "nothing left beside it";
    EXPECT_EQ(printedFlag(*database), true) << "marked after every attempt";
}

QUENMOOR_ON_BOTH_ENGINES(TicketNoPrinterTest);

// The save dialog opens in the documents folder, or in the home folder when
// there is none (the documents folder's name is given all the same).
TEST(SavePdfDialog, OpensInTheDocumentsFolderOrElseTheHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The user's folders are named in $XDG_CONFIG_HOME/user-dirs.dirs: none
    // there, the documents folder is ~/Documents.
    const testsupport::ScopedEnvironment homeFolder("HOME", QFile::encodeName(home.path()));
    const testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const auto folderShown = [] {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->objectName() == QLatin1String("SavePdfDialog")) {
                    shown = QDir(d->directory()).absolutePath();
                    d->reject();
                }
            }
        });
        platform::widgets::QtPrinter printer;
        EXPECT_TRUE(printer.askPdfFileName(QStringLiteral("准考证.pdf")).isEmpty());
        return shown;
    };
    EXPECT_EQ(folderShown(), QDir(home.path()).absolutePath());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    EXPECT_EQ(folderShown(), QDir(home.filePath(QStringLiteral("Documents"))).absolutePath());
}

} // namespace
