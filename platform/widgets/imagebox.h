#pragma once
// The image box: shows its picture stretched to the box's own size, inside a
// thin border. The picture keeps its own size; only the display is stretched.

#include "platform/imagebox.h"

#include <QFrame>

namespace platform::widgets {

class ImageBox : public QFrame, public platform::ImageBox {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    QImage picture() const override { return m_picture; }
    void setPicture(const QImage& picture) override;

    // Whether the thin border is drawn (on by default).
    void setBorder(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace platform::widgets
