/*
 * Draws a picture stretched to the frame's inner rectangle, regardless of its proportions, and
 * then the frame; both setters schedule a repaint.
 */
#include "platform/widgets/imagebox.h"

#include <QPainter>

namespace platform::widgets {

ImageBox::ImageBox(QWidget* parent) : QFrame(parent)
{
    setBorder(true);
}

void ImageBox::setBorder(bool on)
{
    setFrameStyle(on ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    setLineWidth(1);
    update();
}

void ImageBox::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void ImageBox::paintEvent(QPaintEvent* event)
{
    if (!m_picture.isNull()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(contentsRect(), m_picture);
    }
    // Called after the block has ended the painter, because a widget allows one active painter at
    // a time.
    QFrame::paintEvent(event);
}

} // namespace platform::widgets
