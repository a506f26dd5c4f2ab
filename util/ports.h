#pragma once
// What the toolkit needs of the windowing layer, without needing Widgets: a
// multi-line text box to append to, and a picture's drawing surface. The Qt
// implementations live in platform/widgets/.

#include <QString>
#include <QtGlobal>

namespace ports {

// A colour as 0xRRGGBB.
using Rgb = quint32;
constexpr Rgb kBlack = 0x000000;

// A multi-line text box. Its text uses the system's line breaks (CR LF).
class TextBox {
public:
    virtual ~TextBox() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    // Puts the caret before character position (0 = start; the text's length =
    // end) and brings it into view.
    virtual void setSelStart(int position) = 0;
};

// The persistent drawing surface of a picture box, in device pixels from its
// top-left corner.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;
    // Clears the whole surface to the picture's background colour.
    virtual void clear() = 0;
    // Fills the pixels x in [left, right) and y in [top, bottom) with colour.
    virtual void fillRect(int left, int top, int right, int bottom, Rgb colour) = 0;
};

} // namespace ports
