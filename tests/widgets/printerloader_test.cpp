// The client's printer seam loads the printing module at the first print: a
// PDF file written through it is the module's QPrinter output, and a module
// that is not there fails each call with the reason until it is there.
#include "platform/widgets/printerloader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

QImage page()
{
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

const QRectF kPlace(0, 0, 2880, 4320);

QByteArray head(const QString& path, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

TEST(PrinterFromModule, WritesThePdfFileThroughTheModule)
{
    QTemporaryDir dir;
    const std::unique_ptr<platform::Printer> printer
        = platform::widgets::printerFromModule(QStringLiteral(QUENMOOR_PRINTING_MODULE));
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    const platform::PrintOutcome outcome = printer->writePdf(page(), kPlace, pdf);
    ASSERT_TRUE(outcome.ok) << outcome.description.toStdString();
    EXPECT_EQ(head(pdf, 5), QByteArray("%PDF-"));
}

TEST(PrinterFromModule, FailsWithTheReasonUntilTheModuleIsThere)
{
    QTemporaryDir dir;
    const QString module = dir.filePath(QStringLiteral("quenmoor-printing"));
    const std::unique_ptr<platform::Printer> printer = platform::widgets::printerFromModule(module);
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));

    const platform::PrintOutcome missing = printer->writePdf(page(), kPlace, pdf);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.description.startsWith(QStringLiteral("无法加载打印模块:"))) << missing.description.toStdString();
    EXPECT_TRUE(missing.description.contains(QStringLiteral("quenmoor-printing"))) << missing.description.toStdString();
    EXPECT_FALSE(printer->printPage(page(), kPlace, QStringLiteral("ticket")).ok);
    EXPECT_TRUE(printer->askPdfFileName(QStringLiteral("ticket.pdf")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pdf));

    ASSERT_TRUE(QFile::copy(QStringLiteral(QUENMOOR_PRINTING_MODULE), module + QStringLiteral(".so")));
    const platform::PrintOutcome found = printer->writePdf(page(), kPlace, pdf);
    EXPECT_TRUE(found.ok) << found.description.toStdString();
    EXPECT_EQ(head(pdf, 5), QByteArray("%PDF-"));
}

} // namespace
