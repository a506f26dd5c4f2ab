// How number and date texts become bound values: the form each takes, and
// the texts that are refused.
#include "platform/values_p.h"

#include <gtest/gtest.h>

namespace {

using db::odbc::BoundDate;
using db::odbc::BoundNumber;
using Form = BoundNumber::Form;

// Only the Decimal rows have their text, precision and scale compared; in the other rows those
// columns are fillers.
TEST(BoundNumbers, FormsAndDigits)
{
    struct Case {
        const char* name;
        const char* text;
        bool floatingColumn;
        Form form;
        const char* decimal; // for Decimal
        int precision;
        int scale;
    };
    // Eighteen digits still bind as an integer; nineteen go to Decimal, even though 64 bits would
    // hold this one. Precision leaves out leading zeros, so -000123456789012345678901 has 21 and
    // 0.1 has 1; scale counts the digits after the point, so 1.10 has precision 3 and scale 2. A
    // point is enough for Decimal, as 7. shows, while an exponent or a floating column gives
    // Floating.
    const Case cases[] = {
        {"whole number", "42", false, Form::Integer, "", 0, 0},
        {"eighteen digits", "123456789012345678", false, Form::Integer, "", 0, 0},
        {"nineteen digits", "1234567890123456789", false, Form::Decimal, "1234567890123456789", 19, 0},
        {"leading zeros dropped", "-000123456789012345678901", false, Form::Decimal, "-123456789012345678901", 21, 0},
        {"decimal keeps its trailing zero", "1.10", false, Form::Decimal, "1.10", 3, 2},
        {"blanks and plus sign", "  +0.1 ", false, Form::Decimal, "0.1", 1, 1},
        {"no digit before the point", "-.5", false, Form::Decimal, "-0.5", 1, 1},
        {"no digit after the point", "7.", false, Form::Decimal, "7.", 1, 0},
        {"exponent", "1e3", false, Form::Floating, "", 0, 0},
        {"floating column", "0.1", true, Form::Floating, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundNumber n;
        ASSERT_TRUE(db::odbc::parseNumber(QString::fromUtf8(c.text), c.floatingColumn, &n));
        EXPECT_EQ(n.form, c.form);
        if (c.form == Form::Decimal) {
            EXPECT_EQ(n.decimal, QByteArray(c.decimal));
            EXPECT_EQ(n.precision, c.precision);
            EXPECT_EQ(n.scale, c.scale);
        }
    }
    BoundNumber n;
    // The table checks only the form of Integer rows; this covers the value and its sign.
    ASSERT_TRUE(db::odbc::parseNumber(QStringLiteral("-9"), false, &n));
    EXPECT_EQ(n.integer, -9);
}

TEST(BoundNumbers, TextsThatAreNoNumber)
{
    // Blanks may stand around a number but not inside it, and an exponent needs digits. The
    // full-width １２ is refused although Unicode counts both as digits, and 1e999 is well formed
    // but beyond the range of a double.
    for (const char* text : {"", " ", "12abc", "1.2.3", "+", ".", "1e", "1e+", "--1", "1 2", "１２", "1e999", "0x10", "∞"}) {
        BoundNumber n;
        EXPECT_FALSE(db::odbc::parseNumber(QString::fromUtf8(text), false, &n)) << text;
    }
}

TEST(BoundDates, DatesTimesAndFractions)
{
    struct Case {
        const char* name;
        const char* text;
        bool timeOfDay;
        int year, month, day, hour, minute, second;
        unsigned fraction;
        int digits;
    };
    // The fraction is in nanoseconds however many digits were written: .5 gives 500000000 with 1
    // digit, .25 gives 250000000 with 2. A date alone gets midnight; a time alone leaves year,
    // month and day at 0, and timeOfDay tells the two apart.
    const Case cases[] = {
        {"date", "2001-02-03", false, 2001, 2, 3, 0, 0, 0, 0, 0},
        {"Chinese date", "2001年2月3日", false, 2001, 2, 3, 0, 0, 0, 0, 0},
        {"date and time", "2001/2/3 08:30:09", false, 2001, 2, 3, 8, 30, 9, 0, 0},
        {"fraction of a second", "2024-05-06T08:30:09.5", false, 2024, 5, 6, 8, 30, 9, 500000000, 1},
        {"nanoseconds", "2024-05-06 08:30:09.123456789", false, 2024, 5, 6, 8, 30, 9, 123456789, 9},
        {"time of day", "08:30:00", true, 0, 0, 0, 8, 30, 0, 0, 0},
        {"time without seconds", " 8:05 ", true, 0, 0, 0, 8, 5, 0, 0, 0},
        {"time with a fraction", "23:59:59.25", true, 0, 0, 0, 23, 59, 59, 250000000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundDate d;
        ASSERT_TRUE(db::odbc::parseDate(QString::fromUtf8(c.text), &d));
        EXPECT_EQ(d.timeOfDay, c.timeOfDay);
        EXPECT_EQ(d.stamp.year, c.year);
        EXPECT_EQ(d.stamp.month, c.month);
        EXPECT_EQ(d.stamp.day, c.day);
        EXPECT_EQ(d.stamp.hour, c.hour);
        EXPECT_EQ(d.stamp.minute, c.minute);
        EXPECT_EQ(d.stamp.second, c.second);
        EXPECT_EQ(d.stamp.fraction, c.fraction);
        EXPECT_EQ(d.fractionDigits, c.digits);
    }
}

TEST(BoundDates, TextsThatAreNoDate)
{
    // The right shape is not enough: 2001-02-30 fails on the calendar, 24:00 and second 60 are out
    // of range, and a tenth fraction digit is refused rather than cut off.
    for (const char* text : {"", "2001-13-01", "2001-02-30", "2001-02-03 24:00", "25:00", "08:60", "08:30:60",
                             "08:30:09.1234567890", "２００１-02-03", "yesterday", "2001-02-03 08"}) {
        BoundDate d;
        EXPECT_FALSE(db::odbc::parseDate(QString::fromUtf8(text), &d)) << text;
    }
}

TEST(BoundDates, TimeOfDayWrittenInOneForm)
{
    struct Case { const char* text; const char* bound; };
    // Zeros at the end of a fraction are dropped, and the point too when nothing is left, but
    // leading zeros stay: one nanosecond is .000000001.
    const Case cases[] = {{"8:5", "08:05:00"}, {"08:30:09.50", "08:30:09.5"}, {"08:30:09.000", "08:30:09"},
                          {"00:00:00.000000001", "00:00:00.000000001"}};
    for (const Case& c : cases) {
        BoundDate d;
        ASSERT_TRUE(db::odbc::parseDate(QString::fromUtf8(c.text), &d)) << c.text;
        EXPECT_EQ(db::odbc::timeOfDayText(d), QByteArray(c.bound)) << c.text;
    }
}

} // namespace
