#include "ticket/layout.h"

#include <QColor>
#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace ticket {

namespace {

// The caption as the layout takes it: a line end (CR LF, LF or CR) starts a
// new line.
QString withLineSeparators(QString caption)
{
    caption.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    caption.replace(QLatin1Char('\n'), QChar::LineSeparator);
    caption.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return caption;
}

// Lays caption out in lines of width; returns the height of all lines.
qreal layOut(QTextLayout& layout, int width)
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

int pixels(int twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

QRect pixels(const Place& place, double dpi)
{
    const int x = pixels(place.left, dpi);
    const int y = pixels(place.top, dpi);
    return {x, y, pixels(place.left + place.width, dpi) - x, pixels(place.top + place.height, dpi) - y};
}

QSize panelSize(double dpi) { return {pixels(kPanelWidth, dpi), pixels(kPanelHeight, dpi)}; }

QString faceName()
{
    // 宋体 is listed under its Chinese or its English name, as the system has it.
    static const QString face = [] {
        for (const char16_t* name : {u"宋体", u"SimSun", u"Noto Serif CJK SC", u"Noto Sans CJK SC"}) {
            const QString family = QString::fromUtf16(name);
            if (QFontDatabase::hasFamily(family))
                return family;
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return face;
}

QFont labelFont()
{
    QFont font(faceName());
    font.setPointSizeF(14.25);
    font.setStyleHint(QFont::Serif);
    return font;
}

int captionHeight(const QString& caption, const QFont& font, int width, QPaintDevice* device)
{
    QTextLayout layout(withLineSeparators(caption), font, device);
    const qreal height = layOut(layout, width);
    return static_cast<int>(std::ceil(height));
}

void drawCaption(QPainter& painter, const QRect& rect, const QString& caption, const QFont& font,
                 const QColor& colour)
{
    QTextLayout layout(withLineSeparators(caption), font, painter.device());
    layOut(layout, rect.width());
    painter.save();
    painter.setPen(colour);
    layout.draw(&painter, rect.topLeft());
    painter.restore();
}

} // namespace ticket
