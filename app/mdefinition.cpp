#include "app/mdefinition.h"

#include "app/ticketpanel.h"
#include "app/twips.h"
#include "platform/messagebox.h"
#include "platform/printer.h"
#include "platform/widgets/picturebox.h"

#include <QPainter>
#include <QWidget>

namespace mDefinition {

namespace {

const QString kTitle = QStringLiteral("提示");
constexpr int kPageLeft = 150; // twips from the printable area's left edge
constexpr int kPageTop = 0;

void information(const QString& text)
{
    platform::showMessage(text, kTitle, platform::MessageIcon::Information, platform::MessageButtons::Ok);
}

// Without a printer the applicant can still take the same page to a shop.
void offerPdf(const QImage& image, const QRectF& place)
{
    if (platform::showMessage(QStringLiteral("是否将准考证保存为PDF文件？"), kTitle, platform::MessageIcon::Question,
                              platform::MessageButtons::YesNo)
        != platform::MessageAnswer::Yes)
        return;
    const QString path = platform::printer().askPdfFileName(QStringLiteral("准考证.pdf"));
    if (path.isEmpty())
        return;
    const platform::PrintOutcome written = platform::printer().writePdf(image, place, path);
    if (!written.ok)
        information(QStringLiteral("PDF文件保存失败:") + written.description);
}

} // namespace

void PrintPanel(QWidget& source, platform::widgets::PictureBox& buffer)
{
    buffer.resize(source.size());
    buffer.clear();
    // Qt's rendering of the widget stands for the paint and print messages:
    // the background form, the labels, the photo and the mark box, as placed.
    buffer.drawOnImage([&source](QPainter& painter) {
        source.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    });

    const QImage image = buffer.image();
    // The image's own size is that of the panel as it was laid out, which
    // may have been at another DPI than the screen's now.
    const auto* panel = qobject_cast<const TicketPanel*>(&source);
    const double dpi = panel ? panel->dpi() : twips::screenDpi();
    const QRectF place(kPageLeft, kPageTop, image.width() * twips::kPerInch / dpi,
                       image.height() * twips::kPerInch / dpi);
    const platform::PrintOutcome printed = platform::printer().printPage(image, place, QStringLiteral("准考证"));
    if (printed.ok)
        return;
    information(QStringLiteral("打印机连接失败:") + printed.description);
    offerPdf(image, place);
}

} // namespace mDefinition
