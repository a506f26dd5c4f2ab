#pragma once
// The look and feel every window shares: the Simplified Chinese face for the
// whole application (otherwise Qt may draw the Han characters with Japanese
// glyphs), Qt's own Chinese texts on its standard buttons, and Enter clicking
// the push button that has the focus, as applicants know it from Windows.

#include <QStringList>

class QApplication;
class QFont;
class QRect;
class QLabel;
class QWidget;

namespace lookandfeel {

inline constexpr const char* kFontFamily = "Noto Sans CJK SC";
inline constexpr int kFontPointSize = 9;

// Sets all of the above up for the application; calling it again changes
// nothing more.
void apply(QApplication& app);

// Loads and installs Qt's Simplified Chinese translation (qtbase_zh_CN from
// Qt's translations folder), so that message boxes read "确定", "是" and "否".
// Once per process; false, after a warning on standard error, when the
// translation is not installed (the buttons then stay in English).
bool installQtChinese(QApplication& app);

// Makes Enter and the keypad's Enter on a focused, enabled push button click
// it, in every window of the application. Once per process.
void installEnterClicksButtons(QApplication& app);

// A white background filling the widget.
void setWhite(QWidget* w);

// A white window of a fixed size in twips (at the screen's DPI), centred on
// the primary screen.
void fixWhiteCentred(QWidget* window, int widthTwips, int heightTwips);

// Gives label the largest font, in half points and not above its own, at
// which each of texts lies wholly inside the label (wrapped when the label
// wraps), so that no prompt it can show is cut off at this DPI. Never below
// 6 points.
void fitFontToTexts(QLabel* label, const QStringList& texts);

// As fitFontToTexts, but the size found is remembered in the user's cache
// folder, for this face, size, DPI, room and these texts. A later window that
// finds it there takes it at once, without measuring a text, and checks it
// once the label has been painted for the first time: should the fonts have
// changed since, the label then gets the size that fits, which is remembered
// instead. Measuring every prompt at two sizes is a fifth of building the
// login window.
void fitFontToTextsRemembered(QLabel* label, const QStringList& texts);

// The size fitFontToTexts gives a label of this room and these text flags
// whose font is font; 0 for a face sized in pixels.
double fittingPointSize(QFont font, const QRect& room, int flags, const QStringList& texts);
// The text flags a label lays its text out with.
int textFlags(const QLabel* label);

} // namespace lookandfeel
