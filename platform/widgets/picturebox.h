#pragma once
// A picture box with a persistent image: what is drawn on it stays in its
// image (in device pixels, top-left origin) and is painted from there, so it
// survives repaints and can be copied onto a printed page.

#include "util/ports.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

namespace platform::widgets {

class PictureBox : public QWidget, public ports::DrawingSurface {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    QColor backgroundColor() const { return background_; }
    // Takes effect at the next clear(), as the background colour of a picture does.
    void setBackgroundColor(const QColor& colour);

    // The persistent image, as large as the box.
    const QImage& image() const;

    // Lets draw paint on the persistent image (device pixels, top-left
    // origin); what it paints stays, as with the box's own drawing.
    void drawOnImage(const std::function<void(QPainter&)>& draw);

    void clear() override;
    void fillRect(int left, int top, int right, int bottom, ports::Rgb colour) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Follows the box's size (also while it is hidden, when Qt delays resize
    // events): a larger box keeps what was drawn and shows the background
    // around it.
    void fitImage() const;

    QColor background_ = Qt::white;
    mutable QImage image_;
};

} // namespace platform::widgets
