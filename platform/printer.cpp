#include "platform/printer.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <utility>

namespace platform {

namespace {

// Without a print system: nothing prints, no file is chosen.
class NoPrinter final : public Printer {
public:
    PrintOutcome printPage(const QImage&, const QRectF&, const QString&) override
    {
        return PrintOutcome::failure(noDefaultPrinterDescription());
    }
    PrintOutcome writePdf(const QImage&, const QRectF&, const QString&) override
    {
        return PrintOutcome::failure(QStringLiteral("没有可用的PDF输出"));
    }
    QString askPdfFileName(const QString&) override { return {}; }
};

NoPrinter& fallback()
{
    static NoPrinter p;
    return p;
}

Printer* g_installed = nullptr;

} // namespace

QPageLayout pdfPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Point);
}

QByteArray pdfDocument(const QImage& image, const QRectF& placeTwips)
{
    QBuffer page;
    page.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&page);
        writer.setPageLayout(pdfPageLayout());
        writer.setResolution(1200);
        writer.setTitle(QStringLiteral("准考证"));
        writer.setCreator(QStringLiteral("Quenmoor"));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        drawOnPage(painter, image, placeTwips, writer.resolution());
        painter.end();
    }
    return page.data();
}

void drawOnPage(QPainter& painter, const QImage& image, const QRectF& placeTwips, double resolution)
{
    const double scale = resolution / 1440.0;
    const QRectF target(placeTwips.x() * scale, placeTwips.y() * scale, placeTwips.width() * scale,
                        placeTwips.height() * scale);
    painter.drawImage(target, image);
}

QString noDefaultPrinterDescription() { return QStringLiteral("系统中没有默认打印机"); }

Printer& printer() { return g_installed ? *g_installed : fallback(); }

Printer* setPrinter(Printer* p) { return std::exchange(g_installed, p); }

} // namespace platform
