#include "platform/widgets/picturebox.h"

#include <QPainter>
#include <QResizeEvent>

namespace platform::widgets {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent), image_(size(), QImage::Format_RGB32)
{
    image_.fill(background_);
}

void PictureBox::setBackgroundColor(const QColor& colour)
{
    background_ = colour;
}

void PictureBox::clear()
{
    image_.fill(background_);
    update();
}

void PictureBox::fillRect(int left, int top, int right, int bottom, ports::Rgb colour)
{
    if (right <= left || bottom <= top)
        return;
    QPainter painter(&image_);
    painter.fillRect(QRect(left, top, right - left, bottom - top), QColor::fromRgb(static_cast<QRgb>(colour)));
    painter.end();
    update(QRect(left, top, right - left, bottom - top));
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

// A larger box keeps what was drawn and shows the background around it.
void PictureBox::resizeEvent(QResizeEvent* event)
{
    QImage resized(event->size(), QImage::Format_RGB32);
    resized.fill(background_);
    QPainter painter(&resized);
    painter.drawImage(0, 0, image_);
    painter.end();
    image_ = resized;
    QWidget::resizeEvent(event);
}

} // namespace platform::widgets
