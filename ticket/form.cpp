#include "ticket/form.h"

#include "data/fieldtext.h"
#include "data/vbdboper.h"
#include "ticket/layout.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ticket {

namespace {

// The form in twips. The table's rows are centred on the labels' first lines.
constexpr int kTableLeft = 300;
constexpr int kTableRight = 11045;
constexpr int kCaptionRight = 2400;      // the captions' column ends here
constexpr int kPhotoColumnLeft = 8740;   // the photo's cell beside the first five rows
constexpr int kPhotoRows = 5;
constexpr int kRowAbove = 100;           // a row starts this far above its label
constexpr int kRowHeight = 570;

constexpr Place kHeadingOrganisation{kTableLeft, 450, kTableRight - kTableLeft, 650};
constexpr Place kHeadingExamination{kTableLeft, 1150, kTableRight - kTableLeft, 750};
constexpr Place kNotesHeading{kTableLeft, 10550, kTableRight - kTableLeft, 500};
constexpr Place kRules{500, 11150, 10345, 3200};
constexpr int kRuleGap = 60;
constexpr Place kTelephone{500, 14450, 10345, 400};
constexpr int kFooterRule = 15000;
constexpr Place kFooter{kTableLeft, 15050, kTableRight - kTableLeft, 400};

QFont faceAt(double points, bool bold = false)
{
    QFont font(faceName());
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::Serif);
    return font;
}

int rowTop(int row) { return kLabels[static_cast<size_t>(row)].top - kRowAbove; }
int tableBottom() { return rowTop(static_cast<int>(kLabels.size()) - 1) + kRowHeight; }

void centredText(QPainter& painter, const QRect& rect, const QFont& font, const QString& text)
{
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void drawTable(QPainter& painter, double dpi)
{
    const int outer = std::max(1, static_cast<int>(std::lround(dpi / 48.0)));
    const int inner = std::max(1, static_cast<int>(std::lround(dpi / 96.0)));
    const auto x = [dpi](int t) { return pixels(t, dpi); };
    const int top = x(rowTop(0));
    const int bottom = x(tableBottom());
    const int left = x(kTableLeft);
    const int right = x(kTableRight);
    const int photoBottom = x(rowTop(kPhotoRows));

    painter.setPen(QPen(Qt::black, inner));
    for (int row = 1; row < static_cast<int>(kLabels.size()); ++row) {
        const int y = x(rowTop(row));
        // The photo's cell is one: the rows beside it end at its left edge.
        painter.drawLine(left, y, row < kPhotoRows ? x(kPhotoColumnLeft) : right, y);
    }
    painter.drawLine(x(kCaptionRight), top, x(kCaptionRight), bottom);
    painter.drawLine(x(kPhotoColumnLeft), top, x(kPhotoColumnLeft), photoBottom);

    QPen border(Qt::black, outer);
    border.setJoinStyle(Qt::MiterJoin);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));

    const QFont captionFont = labelFont();
    painter.setPen(Qt::black);
    painter.setFont(captionFont);
    for (size_t row = 0; row < kLabels.size(); ++row) {
        const int y0 = x(rowTop(static_cast<int>(row)));
        const int y1 = x(rowTop(static_cast<int>(row)) + kRowHeight);
        painter.drawText(QRect(QPoint(left, y0), QPoint(x(kCaptionRight), y1)), Qt::AlignCenter,
                         toQString(kLabels[row].tag));
    }

    // The photo's frame, with its caption for a ticket printed without one.
    const QRect photo = pixels(kPhotoPlace, dpi);
    painter.setPen(QPen(Qt::gray, inner));
    painter.drawRect(photo.adjusted(-inner, -inner, 0, 0));
    painter.setPen(Qt::gray);
    centredText(painter, photo, faceAt(12), QStringLiteral("照片"));
}

void drawNotes(QPainter& painter, const FormTexts& texts, double dpi)
{
    painter.setPen(Qt::black);
    centredText(painter, pixels(kNotesHeading, dpi), faceAt(15, true), QStringLiteral("注意事项"));

    const QRect area = pixels(kRules, dpi);
    const QFont ruleFont = faceAt(11);
    const int gap = pixels(kRuleGap, dpi);
    painter.save();
    painter.setClipRect(area);
    int y = area.top();
    for (const QString& rule : texts.rules) {
        const QRect rect(area.left(), y, area.width(), area.bottom() - y);
        drawCaption(painter, rect, rule, ruleFont, Qt::black);
        y += captionHeight(rule, ruleFont, area.width(), painter.device()) + gap;
        if (y > area.bottom())
            break;
    }
    painter.restore();

    painter.setFont(faceAt(12));
    painter.drawText(pixels(kTelephone, dpi), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("咨询电话：") + texts.telephone);
}

void drawFooter(QPainter& painter, const FormTexts& texts, double dpi)
{
    const int inner = std::max(1, static_cast<int>(std::lround(dpi / 96.0)));
    painter.setPen(QPen(Qt::black, inner));
    const int y = pixels(kFooterRule, dpi);
    painter.drawLine(pixels(kTableLeft, dpi), y, pixels(kTableRight, dpi), y);
    centredText(painter, pixels(kFooter, dpi), faceAt(12), texts.organisation);
}

} // namespace

bool readParameters(VBDbOper& dbOper, QHash<QString, QString>* values)
{
    const QString name = QStringLiteral("名称");
    const QString value = QStringLiteral("值");
    const QString sql = QStringLiteral("select ") + dbOper.QuoteName(name) + QStringLiteral(", ")
        + dbOper.QuoteName(value) + QStringLiteral(" from ") + dbOper.QuoteName(QStringLiteral("参数"));
    db::Recordset rs;
    if (!dbOper.Query(sql, &rs, false))
        return false;
    QHash<QString, QString> read;
    try {
        for (; !rs.eof(); rs.moveNext()) {
            const QString key = fieldtext::FieldToText(rs, name);
            if (!read.contains(key))
                read.insert(key, fieldtext::FieldToText(rs, value));
        }
    } catch (const db::Error&) {
        return false;
    }
    *values = read;
    return true;
}

FormTexts formTextsOf(const QHash<QString, QString>& parameters)
{
    FormTexts texts;
    texts.organisation = parameters.value(toQString(kOrganisationParameter));
    texts.examination = parameters.value(toQString(kExaminationParameter));
    texts.telephone = parameters.value(toQString(kTelephoneParameter));

    static const QRegularExpression ruleName(QStringLiteral("^") + toQString(kRulesParameterPrefix)
                                             + QStringLiteral("([0-9]{1,9})$"));
    QList<std::pair<int, QString>> rules;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        const QRegularExpressionMatch m = ruleName.match(it.key());
        if (m.hasMatch())
            rules.append({m.captured(1).toInt(), it.key()});
    }
    std::sort(rules.begin(), rules.end());
    for (const auto& rule : rules)
        texts.rules.append(parameters.value(rule.second));
    return texts;
}

void drawForm(QPainter& painter, const FormTexts& texts, double dpi)
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), panelSize(dpi)), Qt::white);
    painter.setPen(Qt::black);
    centredText(painter, pixels(kHeadingOrganisation, dpi), faceAt(18, true), texts.organisation);
    centredText(painter, pixels(kHeadingExamination, dpi), faceAt(22, true), texts.examination);
    drawTable(painter, dpi);
    drawNotes(painter, texts, dpi);
    drawFooter(painter, texts, dpi);
    painter.restore();
}

} // namespace ticket
