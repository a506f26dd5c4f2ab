#include "ticket/render.h"

#include "ticket/layout.h"
#include "util/mark.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace ticket {

namespace {

// The mark's picture: cleared white, cells drawn from its top-left corner.
class ImageSurface final : public ports::DrawingSurface {
public:
    explicit ImageSurface(QSize size) : image(size, QImage::Format_RGB32) { image.fill(Qt::white); }
    void clear() override { image.fill(Qt::white); }
    void fillRect(int left, int top, int right, int bottom, ports::Rgb colour) override
    {
        if (right <= left || bottom <= top)
            return;
        QPainter painter(&image);
        painter.fillRect(QRect(left, top, right - left, bottom - top), QColor::fromRgb(static_cast<QRgb>(colour)));
    }
    QImage image;
};

} // namespace

QImage render(const Content& content, double dpi)
{
    QImage image(panelSize(dpi), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    drawForm(painter, content.form, dpi);

    const QFont font = labelFont();
    const QColor colour = QGuiApplication::palette().color(QPalette::WindowText);
    for (const LabelPlace& label : kLabels) {
        const QString caption = content.captions.value(toQString(label.tag));
        const int width = pixels(label.width, dpi);
        const int height = captionHeight(caption, font, width, &image);
        const QRect rect(pixels(label.left, dpi), pixels(label.top, dpi), width, height);
        drawCaption(painter, rect, caption, font, colour);
    }

    if (!content.photo.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pixels(kPhotoPlace, dpi), content.photo);
        painter.restore();
    }

    const QRect markRect = pixels(kMarkPlace, dpi);
    ImageSurface mark(markRect.size());
    VBMD5_().Encode(mark, content.markText);
    painter.drawImage(markRect.topLeft(), mark.image);
    return image;
}

} // namespace ticket
