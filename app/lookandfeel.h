#pragma once
// The look every window shares: the Simplified Chinese face for the whole
// application (otherwise Qt may draw the Han characters with Japanese glyphs).

class QApplication;

namespace lookandfeel {

inline constexpr const char* kFontFamily = "Noto Sans CJK SC";
inline constexpr int kFontPointSize = 9;

void apply(QApplication& app);

} // namespace lookandfeel
