#pragma once
// Private to the data access layer: how the text of a number or date
// parameter becomes the value that is bound. Pure functions, no driver.

#include <sql.h>

#include <QByteArray>
#include <QString>

namespace db::odbc {

// A number parameter as it is bound.
struct BoundNumber {
    enum class Form {
        Integer,  // a whole number that fits 64 bits: `integer`
        Decimal,  // plain decimal notation, carried exactly: `decimal`, `precision`, `scale`
        Floating, // exponent notation, or any number for a floating column: `floating`
    };
    Form form = Form::Integer;
    qint64 integer = 0;
    double floating = 0;
    // An optional '-', the digits without leading zeros (at least one), and
    // when the text had a point, the point and every digit written after it.
    QByteArray decimal;
    int precision = 0; // significant digits in `decimal`, at least 1
    int scale = 0;     // digits after the point
};

// Reads a number written in decimal notation: blanks around it, an optional
// sign, digits with an optional point, an optional exponent; ASCII digits
// only. A whole number of up to 18 digits becomes a 64-bit integer, any other
// number without exponent the exact decimal it writes (so the database
// converts it as it converts the literal), and a number with an exponent, or
// any number meant for a floating column, a double. False when the text is no
// number or its double would be infinite.
bool parseNumber(const QString& text, bool floatingColumn, BoundNumber* out);

// A date parameter as it is bound.
struct BoundDate {
    bool timeOfDay = false;       // the text gave a time of day alone
    SQL_TIMESTAMP_STRUCT stamp{}; // the date and time (for a time of day: only the time)
    int fractionDigits = 0;       // digits of the fraction of a second written, at most 9
};

// Reads a date ("2001-02-03", "2001/2/3", "2001年2月3日"), optionally followed
// by a time ("08:30", "08:30:09", "08:30:09.5"), or a time of day alone. The
// date must exist and the time lie within the day. False otherwise.
bool parseDate(const QString& text, BoundDate* out);

// The time of day of d as bound for a time column: "HH:MM:SS", followed by
// the fraction of a second without its trailing zeros when there is one.
QByteArray timeOfDayText(const BoundDate& d);

} // namespace db::odbc
