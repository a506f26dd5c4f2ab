#pragma once
// Form layouts are given in twips (1/1440 inch). They become pixels at the
// screen's real logical DPI, so that a form keeps its proportions to the text
// whatever scaling the desktop uses.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>

#include <cmath>

namespace twips {

inline constexpr double kPerInch = 1440.0;

// The logical DPI of the primary screen; 96 when there is no screen.
inline double screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

// pixels = twips * dpi / 1440, rounded to the nearest pixel.
inline int toPixels(int twipsValue, double dpi)
{
    return static_cast<int>(std::lround(twipsValue * dpi / kPerInch));
}
inline int toPixels(int twipsValue) { return toPixels(twipsValue, screenDpi()); }

// The pixel rectangle of left, top, width and height in twips. Width and
// height come from the converted far edges, so that neighbouring controls
// that touch in twips still touch in pixels.
inline QRect rect(int left, int top, int width, int height, double dpi)
{
    const int x = toPixels(left, dpi);
    const int y = toPixels(top, dpi);
    return {x, y, toPixels(left + width, dpi) - x, toPixels(top + height, dpi) - y};
}
inline QRect rect(int left, int top, int width, int height)
{
    return rect(left, top, width, height, screenDpi());
}

inline QSize size(int width, int height, double dpi)
{
    return {toPixels(width, dpi), toPixels(height, dpi)};
}
inline QSize size(int width, int height) { return size(width, height, screenDpi()); }

} // namespace twips
