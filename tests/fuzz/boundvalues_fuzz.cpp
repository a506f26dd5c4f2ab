// The texts of number and date parameters turned into the values that are
// bound: every text is either refused or gives a value of the promised shape,
// an exact decimal keeps the digits it was written with, and a time of day
// reads back as itself.
#include "fuzzinput.h"

#include "platform/values_p.h"

#include <QDate>
#include <QRegularExpression>

using fuzzinput::require;
using db::odbc::BoundDate;
using db::odbc::BoundNumber;

namespace {

// The digits of a plain decimal text without sign, leading zeros or
// trailing zeros after the point: equal for texts of equal value.
QString digitsOf(QString t)
{
    t = t.trimmed();
    if (t.startsWith(u'+') || t.startsWith(u'-'))
        t.remove(0, 1);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    while (t.startsWith(u'0'))
        t.remove(0, 1);
    return t;
}

void number(const QString& text, bool floatingColumn)
{
    BoundNumber n;
    if (!db::odbc::parseNumber(text, floatingColumn, &n))
        return;
    switch (n.form) {
    case BoundNumber::Form::Integer:
        require(!floatingColumn);
        require(QString::number(n.integer).remove(u'-') == (digitsOf(text).isEmpty() ? QStringLiteral("0") : digitsOf(text)));
        break;
    case BoundNumber::Form::Decimal: {
        require(!floatingColumn);
        static const QRegularExpression shape(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*)?$"));
        const QString d = QString::fromLatin1(n.decimal);
        require(shape.match(d).hasMatch());
        require(n.precision >= 1 && n.scale >= 0 && n.scale <= n.precision);
        const qsizetype point = d.indexOf(u'.');
        require(n.scale == (point < 0 ? 0 : d.size() - point - 1));
        require(digitsOf(d) == digitsOf(text));
        require(d.startsWith(u'-') == text.trimmed().startsWith(u'-'));
        break;
    }
    case BoundNumber::Form::Floating:
        require(qIsFinite(n.floating));
        break;
    }
}

void date(const QString& text)
{
    BoundDate d;
    if (!db::odbc::parseDate(text, &d))
        return;
    require(d.stamp.hour < 24 && d.stamp.minute < 60 && d.stamp.second < 60);
    require(d.stamp.fraction < 1000000000u);
    require(d.fractionDigits >= 0 && d.fractionDigits <= 9);
    require((d.stamp.fraction == 0) || d.fractionDigits > 0);
    if (!d.timeOfDay) {
        require(QDate(d.stamp.year, d.stamp.month, d.stamp.day).isValid());
        return;
    }
    BoundDate again;
    require(db::odbc::parseDate(QString::fromLatin1(db::odbc::timeOfDayText(d)), &again));
    require(again.timeOfDay && again.stamp.hour == d.stamp.hour && again.stamp.minute == d.stamp.minute
            && again.stamp.second == d.stamp.second && again.stamp.fraction == d.stamp.fraction);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const bool floatingColumn = data.ConsumeBool();
    const QString text = fuzzinput::text(data, fuzzinput::kLongText);
    number(text, floatingColumn);
    date(text);
    return 0;
}
