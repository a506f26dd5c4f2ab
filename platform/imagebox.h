#pragma once
// What binary field storage and the windows need of an image box: a picture
// that can be read, set and cleared. An empty picture is a null QImage (width
// and height 0). The widget lives in platform/widgets/imagebox.h; pictures are
// read and written by platform/pictures.h.

#include <QImage>
#include <QString>

namespace platform {

class ImageBox {
public:
    virtual ~ImageBox() = default;
    virtual QImage picture() const = 0;
    // A null image clears the box.
    virtual void setPicture(const QImage& picture) = 0;
    void clearPicture() { setPicture(QImage()); }
    bool hasPicture() const
    {
        const QImage p = picture();
        return p.width() > 0 && p.height() > 0;
    }
    // Shows the picture of a file (a native path). A file that is not a
    // picture, or one too large, leaves the box as it was; the result is then
    // false and *error says why.
    bool loadPicture(const QString& nativePath, QString* error = nullptr);
};

} // namespace platform
