#include "platform/widgets/picturebox.h"

#include <QPainter>
#include <QResizeEvent>

namespace platform::widgets {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
    fitImage();
}

const QImage& PictureBox::image() const
{
    fitImage();
    return image_;
}

void PictureBox::fitImage() const
{
    if (image_.size() == size())
        return;
    QImage fitted(size(), QImage::Format_RGB32);
    fitted.fill(background_);
    if (!image_.isNull()) {
        QPainter painter(&fitted);
        painter.drawImage(0, 0, image_);
    }
    image_ = fitted;
}

void PictureBox::setBackgroundColor(const QColor& colour)
{
    background_ = colour;
}

void PictureBox::clear()
{
    fitImage();
    image_.fill(background_);
    update();
}

void PictureBox::fillRect(int left, int top, int right, int bottom, ports::Rgb colour)
{
    if (right <= left || bottom <= top)
        return;
    fitImage();
    QPainter painter(&image_);
    painter.fillRect(QRect(left, top, right - left, bottom - top), QColor::fromRgb(static_cast<QRgb>(colour)));
    painter.end();
    update(QRect(left, top, right - left, bottom - top));
}

void PictureBox::drawOnImage(const std::function<void(QPainter&)>& draw)
{
    fitImage();
    {
        QPainter painter(&image_);
        draw(painter);
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    fitImage();
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    fitImage();
    QWidget::resizeEvent(event);
}

} // namespace platform::widgets
