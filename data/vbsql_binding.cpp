// Control binding of VBSQL: tagged text boxes and drop-down lists filled from
// the current row of a recordset, cleared, or gathered into the record under
// construction as column/value pairs.
//
// The text shown for a value is one that the typed statements take back for
// the same column, so a form shown and saved unchanged writes the values it
// was shown.

#include "data/vbsql.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <variant>

namespace {

using Kind = platform::Control::Kind;

bool isBound(const platform::Control& control)
{
    return control.kind() == Kind::TextBox || control.kind() == Kind::DropDown;
}

bool isDateColumn(int ado)
{
    return ado == db::ado::Date || ado == db::ado::DBDate || ado == db::ado::DBTimeStamp;
}

bool isExactNumberColumn(int ado)
{
    return ado == db::ado::Decimal || ado == db::ado::Numeric || ado == db::ado::Currency;
}

// Decimal digits of a fraction without its trailing zeros.
QString fractionText(const QString& digits)
{
    qsizetype end = digits.size();
    while (end > 0 && digits.at(end - 1) == u'0')
        --end;
    return digits.left(end);
}

// A date or date-time as yyyy-MM-dd, followed by HH:mm:ss (and the fraction
// of a second that is not zero) only when the time is not midnight. A text of
// any other shape (a time zone, an era) is left as the database gave it.
QString dateText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})(?:[ T](\d{2}:\d{2}:\d{2})(?:\.(\d+))?)?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    const QString time = m.captured(2);
    const QString fraction = fractionText(m.captured(3));
    if ((time.isEmpty() || time == u"00:00:00") && fraction.isEmpty())
        return m.captured(1);
    QString out = m.captured(1) + QLatin1Char(' ') + (time.isEmpty() ? QStringLiteral("00:00:00") : time);
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

// A time of day as HH:mm:ss, with the fraction of a second only when it is not zero.
QString timeText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^(\d{2}:\d{2}:\d{2})(?:\.(\d+))?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    const QString fraction = fractionText(m.captured(2));
    return fraction.isEmpty() ? m.captured(1) : m.captured(1) + QLatin1Char('.') + fraction;
}

// An exact decimal as the database wrote it ("12.50") in its shortest form
// ("12.5"); texts of other shapes stay as they are.
QString decimalText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^([+-]?)(\d+)\.(\d+)$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return text;
    const QString fraction = fractionText(m.captured(3));
    QString out = m.captured(2);
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    // Minus zero is zero.
    const bool zero = std::all_of(out.cbegin(), out.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    if (m.captured(1) == u"-" && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

// The shortest text that reads back as the same double: plain decimal
// notation for ordinary magnitudes, an exponent only for very large or very
// small ones.
QString doubleText(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(v);
    const char format = (magnitude >= 1e-6 && magnitude < 1e21) ? 'f' : 'e';
    return QString::number(v, format, QLocale::FloatingPointShortest);
}

QString valueText(const QVariant& v, int ado)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
        return doubleText(v.toDouble());
    case QMetaType::QByteArray:
        // A picture or file has no text form; the typed update leaves such
        // columns alone, so gathering the empty text back loses nothing.
        return {};
    default:
        break;
    }
    const QString text = v.toString();
    if (isDateColumn(ado))
        return dateText(text);
    if (ado == db::ado::DBTime)
        return timeText(text);
    if (isExactNumberColumn(ado))
        return decimalText(text);
    return text;
}

// Applies one single-control operation to every control of the list: a group
// (a member count above 0) member by member in its order, anything else as a
// single control. A failure at one control is dropped and the walk goes on.
template <class Apply>
void walk(const platform::ControlList& Controls, Apply apply)
{
    const auto applyTo = [&apply](platform::Control* control) {
        if (!control)
            return;
        try {
            apply(*control);
        } catch (const std::exception&) {
            // Dropped: the next control is served all the same.
        }
    };
    for (const platform::ControlElement& element : Controls) {
        if (platform::Control* const* single = std::get_if<platform::Control*>(&element)) {
            applyTo(*single);
            continue;
        }
        platform::ControlGroup* group = std::get<platform::ControlGroup*>(element);
        if (!group)
            continue;
        QList<platform::Control*> members;
        try {
            if (group->Count() > 0)
                members = group->members();
        } catch (const std::exception&) {
            members.clear();
        }
        if (members.isEmpty()) {
            // A member count of 0 means the element itself is the control.
            applyTo(dynamic_cast<platform::Control*>(group));
            continue;
        }
        for (platform::Control* member : members)
            applyTo(member);
    }
}

} // namespace

QString VBSQL::FieldToText(const db::Field* field)
{
    if (!field)
        return {};
    try {
        const QVariant v = field->value();
        if (!v.isValid() || v.isNull())
            return {};
        return valueText(v, field->type());
    } catch (...) {
        // No current row, a closed recordset: whatever the reason, nothing to show.
        return {};
    }
}

void VBSQL::SetComboText(platform::Control& myCombo, const QString& text)
{
    if (!myCombo.setText(text))
        myCombo.setListIndex(-1);
}

bool VBSQL::SetControlValue(const db::Recordset& rs, platform::Control& Control)
{
    if (!isBound(Control))
        return true;
    std::optional<db::Field> field;
    try {
        field = rs.field(Control.tag());
    } catch (const std::exception&) {
        // A tag naming no column of the row source: the control keeps what it shows.
        return false;
    }
    const QString text = FieldToText(&*field);
    if (Control.kind() == Kind::TextBox)
        Control.setText(text);
    else
        SetComboText(Control, text);
    return true;
}

void VBSQL::ClearControlValue(platform::Control& Control)
{
    if (Control.kind() == Kind::TextBox)
        Control.setText(QString());
    else if (Control.kind() == Kind::DropDown)
        SetComboText(Control, QString());
}

bool VBSQL::AddRecord_Control(platform::Control& Control)
{
    if (!isBound(Control))
        return true;
    try {
        AddRecord(Control.tag(), Control.text());
    } catch (const std::exception&) {
        // The record is full; it keeps the pairs it has.
        return false;
    }
    return true;
}

void VBSQL::SetControlsValue(const db::Recordset& rs, const platform::ControlList& Controls)
{
    walk(Controls, [&](platform::Control& control) { SetControlValue(rs, control); });
}

void VBSQL::ClearControlsValue(const platform::ControlList& Controls)
{
    walk(Controls, [&](platform::Control& control) { ClearControlValue(control); });
}

void VBSQL::AddRecord_Controls(const platform::ControlList& Controls)
{
    walk(Controls, [&](platform::Control& control) { AddRecord_Control(control); });
}
