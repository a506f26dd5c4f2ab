/*
 * Reads typed text into numbers and ODBC date stamps, and writes a stamp's time of day back as
 * text. Both parsers match the text as a whole or return false, and they write to the caller's
 * output only on success. timeOfDayText works from the stamp that parseDate fills.
 */
#include "platform/values_p.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace db::odbc {

namespace {

// QChar::isDigit would also admit digits of other scripts, which toLatin1 below cannot carry over.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

bool parseNumber(const QString& text, bool floatingColumn, BoundNumber* out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    const qsizetype intStart = i;
    while (i < t.size() && isAsciiDigit(t[i]))
        ++i;
    const qsizetype intEnd = i;
    bool point = false;
    qsizetype fracStart = i;
    qsizetype fracEnd = i;
    if (i < t.size() && t[i] == u'.') {
        point = true;
        fracStart = ++i;
        while (i < t.size() && isAsciiDigit(t[i]))
            ++i;
        fracEnd = i;
    }
    if (intEnd == intStart && fracEnd == fracStart)
        return false; // no digit at all
    bool exponent = false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        exponent = true;
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < t.size() && isAsciiDigit(t[i]))
            ++i;
        if (i == expStart)
            return false;
    }
    // Anything left over refuses the text, so 12abc and 1,000 fail.
    if (i != t.size())
        return false;

    // An exponent forces a double whatever the column; 1e400 overflows and is refused.
    if (exponent || floatingColumn) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        out->form = BoundNumber::Form::Floating;
        out->floating = d;
        return true;
    }

    qsizetype firstDigit = intStart;
    while (firstDigit < intEnd && t[firstDigit] == u'0')
        ++firstDigit;
    const QString whole = firstDigit < intEnd ? t.mid(firstDigit, intEnd - firstDigit) : QStringLiteral("0");
    const QString fraction = t.mid(fracStart, fracEnd - fracStart);
    // Eighteen digits fit a signed 64-bit integer, nineteen may not. Leading zeros are gone by
    // now, so 007 counts one digit; 42.0 goes on as a decimal because of its point.
    if (!point && whole.size() <= 18) {
        out->form = BoundNumber::Form::Integer;
        out->integer = whole.toLongLong();
        if (negative)
            out->integer = -out->integer;
        return true;
    }
    out->form = BoundNumber::Form::Decimal;
    out->decimal.clear();
    if (negative)
        out->decimal += '-';
    out->decimal += whole.toLatin1();
    if (point) {
        out->decimal += '.';
        out->decimal += fraction.toLatin1();
    }
    // A zero before the point counts no digit: 0.1 is a NUMERIC(1,1).
    out->scale = int(fraction.size());
    // 12.50 gives scale 2 and precision 4, its trailing zero counted.
    out->precision = std::max(1, (whole == u"0" ? 0 : int(whole.size())) + out->scale);
    return true;
}

bool parseDate(const QString& text, BoundDate* out)
{
    // Separators may be mixed, and month and day may have one digit; a time needs a blank or T
    // before it and at least hours and minutes.
    static const QRegularExpression dateTime(QStringLiteral(
        R"(^\s*([0-9]{4})\s*[-/.年]\s*([0-9]{1,2})\s*[-/.月]\s*([0-9]{1,2})\s*日?(?:[ T]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\.([0-9]{1,9}))?)?)?\s*$)"));
    static const QRegularExpression timeOnly(QStringLiteral(
        R"(^\s*([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\.([0-9]{1,9}))?)?\s*$)"));

    BoundDate d;
    std::memset(&d.stamp, 0, sizeof d.stamp);
    int h = 0, mi = 0, s = 0;
    QString fraction;
    QRegularExpressionMatch m = dateTime.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            return false;
        d.stamp.year = SQLSMALLINT(date.year());
        d.stamp.month = SQLUSMALLINT(date.month());
        d.stamp.day = SQLUSMALLINT(date.day());
        // Groups that took no part are captured empty and toInt makes them 0, so a date alone
        // means midnight.
        h = m.captured(4).toInt();
        mi = m.captured(5).toInt();
        s = m.captured(6).toInt();
        fraction = m.captured(7);
    } else {
        m = timeOnly.match(text);
        if (!m.hasMatch())
            return false;
        d.timeOfDay = true;
        h = m.captured(1).toInt();
        mi = m.captured(2).toInt();
        s = m.captured(3).toInt();
        fraction = m.captured(4);
    }
    if (!QTime::isValid(h, mi, s))
        return false;
    d.stamp.hour = SQLUSMALLINT(h);
    d.stamp.minute = SQLUSMALLINT(mi);
    d.stamp.second = SQLUSMALLINT(s);
    if (!fraction.isEmpty()) {
        d.fractionDigits = int(fraction.size());
        // The stamp counts billionths of a second, so the digits are padded on the right: .25
        // becomes 250000000, while fractionDigits keeps 2.
        d.stamp.fraction = SQLUINTEGER(fraction.leftJustified(9, u'0').toUInt());
    }
    *out = d;
    return true;
}

QByteArray timeOfDayText(const BoundDate& d)
{
    QByteArray t = QByteArray::number(d.stamp.hour).rightJustified(2, '0') + ':'
        + QByteArray::number(d.stamp.minute).rightJustified(2, '0') + ':'
        + QByteArray::number(d.stamp.second).rightJustified(2, '0');
    if (d.stamp.fraction != 0) {
        // Padding on the left restores the leading zeros: 50000000 becomes 050000000, then 05. The
        // loop ends because the fraction is not zero.
        QByteArray f = QByteArray::number(d.stamp.fraction).rightJustified(9, '0');
        while (f.endsWith('0'))
            f.chop(1);
        t += '.' + f;
    }
    return t;
}

} // namespace db::odbc
