#pragma once
// The look every window shares: the Simplified Chinese face for the whole
// application (otherwise Qt may draw the Han characters with Japanese glyphs).

class QApplication;
class QWidget;

namespace lookandfeel {

inline constexpr const char* kFontFamily = "Noto Sans CJK SC";
inline constexpr int kFontPointSize = 9;

void apply(QApplication& app);

// A white background filling the widget.
void setWhite(QWidget* w);

// A white window of a fixed size in twips (at the screen's DPI), centred on
// the primary screen.
void fixWhiteCentred(QWidget* window, int widthTwips, int heightTwips);

} // namespace lookandfeel
