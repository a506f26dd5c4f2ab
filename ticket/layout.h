#pragma once
// The ticket panel as it is placed: its size, the mark, the photo and the
// twelve labels of the group LabelPrint, in twips; the labels' typeface; and
// how a label's caption is laid out at its width. The application window's
// panel and the drawing without a window both place and draw from here.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <string_view>

class QColor;
class QPaintDevice;
class QPainter;

namespace ticket {

inline constexpr int kPanelWidth = 11245;
inline constexpr int kPanelHeight = 17000;

// Left, top, width and height in twips inside the panel.
struct Place {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr Place kMarkPlace{5160, 2040, 1200, 1200};  // Picture1, the verification mark
inline constexpr Place kPhotoPlace{8820, 3500, 2140, 2780}; // Image2, the photo stretched to the box
inline constexpr int kLabelDesignHeight = 285;              // one line, before a label grows

// One label of the group LabelPrint: its index, its tag (the column it shows)
// and its place; the height grows with the caption.
struct LabelPlace {
    int index;
    std::u16string_view tag;
    int left;
    int top;
    int width;
};

// Top to bottom, as on the panel. The labels beside the photo are the narrow ones.
inline constexpr std::array<LabelPlace, 12> kLabels{{
    {0, u"准考证号", 2520, 3580, 6135},
    {1, u"姓名", 2520, 4149, 6135},
    {2, u"身份证号码", 2520, 4718, 6135},
    {3, u"性别", 2520, 5287, 6135},
    {7, u"民族", 2520, 5856, 6135},
    {6, u"试卷语言", 2520, 6425, 8415},
    {5, u"应聘岗位", 2520, 6994, 8415},
    {4, u"考试日期", 2520, 7563, 8415},
    {10, u"考试时间", 2520, 8132, 8415},
    {9, u"考试地点", 2520, 8701, 8415},
    {8, u"考场号", 2520, 9270, 8415},
    {11, u"座位号", 2520, 9840, 8415},
}};

inline QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// A place in pixels at dpi dots per inch. As on the forms, the far edges are
// converted, so places that touch in twips touch in pixels.
QRect pixels(const Place& place, double dpi);
int pixels(int twips, double dpi);
QSize panelSize(double dpi);

// The face the ticket is printed in: 宋体 where the machine has it, else Noto
// Serif CJK SC (never a face without the Chinese characters while one with
// them is installed).
QString faceName();
// The labels' font: that face at 14.25 points.
QFont labelFont();

// A label's caption laid out at its width: broken between words, and inside
// a word wider than the label, so that all of it stays on the label, and at
// every line end it holds; lines one under the other from the top. device gives the metrics (the label, or
// the image it is drawn on). At least one line high, also when empty.
int captionHeight(const QString& caption, const QFont& font, int width, QPaintDevice* device);
// Draws the caption into rect (its width and top-left count) in colour.
void drawCaption(QPainter& painter, const QRect& rect, const QString& caption, const QFont& font,
                 const QColor& colour);

} // namespace ticket
