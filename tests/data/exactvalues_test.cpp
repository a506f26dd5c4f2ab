// Values come back as they were written: whole numbers of any length the
// column takes, exact decimals, fractions of seconds, times of day; a text
// holding U+0000 is refused rather than cut. On a real SQLite file and on the
// real PostgreSQL server, through the typed statements of the data access
// object.

#include "data/vbdboper.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

#include <optional>

using testsupport::Engine;

namespace {

// The CREATE statements in SetUp spell this name out again, so a change has to be made in all
// three places.
const QString kTable = QStringLiteral("值表");

// The tests write through EditInsert and then judge the result by different routes: a comparison
// made by the database, a value read back, or the duplicate test. An error in one conversion is
// thus not hidden by the same error in another.
class ExactValuesTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal failure in the base SetUp also returns just from there, so both outcomes are
        // checked before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The two statements give the same column names in the same order and differ in quoting
        // and in the names of two types, so the tests can address either table alike.
        if (sqlite()) {
            database->exec(QStringLiteral(
                "CREATE TABLE [值表] ([编号] INTEGER NOT NULL PRIMARY KEY, [大数] BIGINT NULL, [长数] NUMERIC(30,0) NULL,"
                " [金额] NUMERIC(10,2) NULL, [比率] NUMERIC(20,10) NULL, [浮点] DOUBLE PRECISION NULL,"
                " [时刻] DATETIME NULL, [时间] TIME NULL, [文本] NVARCHAR(50) NULL)"));
        } else {
            database->exec(QStringLiteral(
                "CREATE TABLE \"值表\" (\"编号\" INTEGER NOT NULL PRIMARY KEY, \"大数\" BIGINT NULL, \"长数\" NUMERIC(30,0) NULL,"
                " \"金额\" NUMERIC(10,2) NULL, \"比率\" NUMERIC(20,10) NULL, \"浮点\" DOUBLE PRECISION NULL,"
                " \"时刻\" TIMESTAMP NULL, \"时间\" TIME NULL, \"文本\" VARCHAR(50) NULL)"));
        }
        // The tests count boxes, or expect none, from their own first statement on.
        boxes->shown.clear();
    }

    bool sqlite() const { return GetParam() == Engine::SQLite; }
    QString q(const QString& name) const { return oper->QuoteName(name); }

    // The id travels as text beside the value, and both are typed by their columns. The prompt is
    // on, so a refusal leaves a box as well as returning false.
    bool insert(int id, const QString& column, const QString& value)
    {
        return oper->EditInsert(kTable, {QStringLiteral("编号"), column}, {QString::number(id), value}, nullptr, true);
    }

    // The rows whose column equals what the SQL literal writes, as the
    // database converts that literal.
    qint64 rowsEqualToLiteral(const QString& column, const QString& literal)
    {
        // The literal is written into the SQL and not bound, so the database converts it by itself
        // and the typed parameter is measured against that. A failed query gives -1, which matches
        // no expected count.
        auto rs = oper->QueryR(QStringLiteral("select * from %1 where %2 = %3").arg(q(kTable), q(column), literal), true);
        return rs ? rs->recordCount() : -1;
    }

    // No value stands for a failed query, a missing row and a NULL alike, so it shows that nothing
    // readable is there but not why.
    std::optional<QString> stored(int id, const QString& column)
    {
        auto rs = oper->QueryR(QStringLiteral("select %1 from %2 where %3 = %4")
                                   .arg(q(column), q(kTable), q(QStringLiteral("编号")))
                                   .arg(id),
                               true);
        if (!rs || rs->eof() || rs->field(0).isNull())
            return std::nullopt;
        return rs->field(0).value().toString();
    }

    // Uses the same column for the search and for the fields to compare, with no exception given,
    // so true means that some row already holds the value.
    bool duplicate(const QString& column, const QString& value)
    {
        return oper->EqualRecord(kTable, {column}, {value}, {column}, {}, nullptr, true);
    }
};

// A value written through EditInsert is the value its SQL literal stands for.
TEST_P(ExactValuesTest, NumbersAreStoredAsTheirLiteralWouldBe)
{
    struct Case {
        const char* name;
        const char* column;
        const char* value;
        const char* literal;
        bool postgresqlOnly; // SQLite holds no integer beyond 64 bits
    };
    // The bigint limits are 2^63 - 1 and -2^63. The value with blanks, plus sign and zeros must
    // equal the plain nineteen digits, and 1.5e3 is 1500. The twenty digits of "many decimals" are
    // beyond a double, which is what SQLite would keep them in, so that case is left out there
    // too.
    const Case cases[] = {
        {"nineteen digits", "大数", "1234567890123456789", "1234567890123456789", false},
        {"largest bigint", "大数", "9223372036854775807", "9223372036854775807", false},
        {"smallest bigint", "大数", "-9223372036854775808", "-9223372036854775808", false},
        {"leading zeros and sign", "大数", " +0001234567890123456789 ", "1234567890123456789", false},
        {"thirty digits", "长数", "123456789012345678901234567890", "123456789012345678901234567890", true},
        {"one tenth", "比率", "0.1", "0.1", false},
        {"many decimals", "比率", "1234567890.0123456789", "1234567890.0123456789", true},
        {"negative amount", "金额", "-12345678.99", "-12345678.99", false},
        {"point without digits after it", "金额", "7.", "7", false},
        {"point without digits before it", "金额", ".25", "0.25", false},
        {"exponent", "浮点", "1.5e3", "1500", false},
    };
    int id = 0;
    for (const Case& c : cases) {
        if (c.postgresqlOnly && sqlite())
            continue;
        SCOPED_TRACE(c.name);
        ++id;
        // Emptied before each case: several cases write the same number, and a row left over would
        // raise the count above 1.
        ASSERT_TRUE(oper->Query(QStringLiteral("delete from %1").arg(q(kTable))));
        ASSERT_TRUE(insert(id, QString::fromUtf8(c.column), QString::fromUtf8(c.value)));
        EXPECT_EQ(rowsEqualToLiteral(QString::fromUtf8(c.column), QString::fromUtf8(c.literal)), 1);
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_P(ExactValuesTest, ExactValuesReadBackAsWritten)
{
    ASSERT_TRUE(insert(1, QStringLiteral("大数"), QStringLiteral("1234567890123456789")));
    EXPECT_EQ(stored(1, QStringLiteral("大数")), QStringLiteral("1234567890123456789"));
    ASSERT_TRUE(insert(2, QStringLiteral("比率"), QStringLiteral("0.1")));
    // PostgreSQL fills a NUMERIC(20,10) up to its ten decimals, while SQLite keeps no scale and
    // gives 0.1 back. The number is the same in both.
    EXPECT_EQ(stored(2, QStringLiteral("比率")), sqlite() ? QStringLiteral("0.1") : QStringLiteral("0.1000000000"));
    if (!sqlite()) {
        ASSERT_TRUE(insert(3, QStringLiteral("长数"), QStringLiteral("123456789012345678901234567890")));
        EXPECT_EQ(stored(3, QStringLiteral("长数")), QStringLiteral("123456789012345678901234567890"));
    }
}

// The duplicate test compares as the database compares the literal: 1.1 is
// the 1.10 of a two-decimal column, 08:30:09 is not 08:30:09.5.
TEST_P(ExactValuesTest, DuplicateTestComparesExactly)
{
    struct Case {
        const char* name;
        const char* column;
        const char* stored;
        const char* probe;
        bool duplicate;
    };
    // The two neighbours ending in 789 and 788 are one and the same value as doubles, which lie
    // 256 apart at that size, so a comparison through a double would call them duplicates. A time
    // without seconds counts as 08:30:00, and a trailing zero in a fraction changes nothing.
    const Case cases[] = {
        {"decimal without its trailing zero", "金额", "1.10", "1.1", true},
        {"decimal that differs in the last place", "金额", "1.10", "1.11", false},
        {"nineteen-digit number", "大数", "1234567890123456789", "1234567890123456789", true},
        {"nineteen-digit neighbour", "大数", "1234567890123456789", "1234567890123456788", false},
        {"time stamp with a fraction", "时刻", "2024-05-06 08:30:09.5", "2024-05-06 08:30:09.5", true},
        {"time stamp without that fraction", "时刻", "2024-05-06 08:30:09.5", "2024-05-06 08:30:09", false},
        {"time stamp with another fraction", "时刻", "2024-05-06 08:30:09.5", "2024-05-06 08:30:09.25", false},
        {"time of day", "时间", "08:30:00", "08:30:00", true},
        {"time of day without seconds", "时间", "08:30:00", "08:30", true},
        {"another time of day", "时间", "08:30:00", "08:30:01", false},
        {"time of day with a fraction", "时间", "08:30:09.5", "08:30:09.50", true},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row of the case before has to go, or a probe meant to find nothing could meet it.
        ASSERT_TRUE(oper->Query(QStringLiteral("delete from %1").arg(q(kTable))));
        ASSERT_TRUE(insert(++id, QString::fromUtf8(c.column), QString::fromUtf8(c.stored)));
        EXPECT_EQ(duplicate(QString::fromUtf8(c.column), QString::fromUtf8(c.probe)), c.duplicate);
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_P(ExactValuesTest, FractionOfASecondIsKept)
{
    ASSERT_TRUE(insert(1, QStringLiteral("时刻"), QStringLiteral("2024-05-06 08:30:09.5")));
    const std::optional<QString> back = stored(1, QStringLiteral("时刻"));
    ASSERT_TRUE(back);
    // Compares the beginning only, so further zeros after the fraction are accepted, but a lost
    // ".5" is not.
    EXPECT_TRUE(back->startsWith(QStringLiteral("2024-05-06 08:30:09.5"))) << back->toStdString();
}

// A time of day for a TIME column (type code 134, a "日期" column) is taken
// by insert and update alike.
TEST_P(ExactValuesTest, TimeOfDayIsTakenForATimeColumn)
{
    std::optional<db::Recordset> schema;
    EXPECT_FALSE(oper->EqualRecord(kTable, {}, {}, {}, {}, &schema)); // compares nothing, fetches the schema
    ASSERT_TRUE(schema);
    EXPECT_EQ(schema->field(QStringLiteral("时间")).type(), db::ado::DBTime);

    ASSERT_TRUE(insert(1, QStringLiteral("时间"), QStringLiteral("08:30:00")));
    EXPECT_EQ(stored(1, QStringLiteral("时间")), QStringLiteral("08:30:00"));
    // The condition carries its own parameter, bound as a number, so the id is compared as one and
    // not as text.
    EXPECT_TRUE(oper->EditUpdate(kTable, {QStringLiteral("时间")}, {QStringLiteral("17:05:30")},
                                 BoundCondition{q(QStringLiteral("编号")) + QStringLiteral(" = ?"),
                                                {db::Param::numberValue(QStringLiteral("1"))}},
                                 nullptr, true));
    EXPECT_EQ(stored(1, QStringLiteral("时间")), QStringLiteral("17:05:30"));
    EXPECT_TRUE(boxes->shown.isEmpty());
    // Hour 25 does not exist and must be refused. It comes after the check for no boxes, since
    // insert prompts when it fails.
    EXPECT_FALSE(insert(2, QStringLiteral("时间"), QStringLiteral("25:00:00")));
}

// Both drivers would cut a text at U+0000 and store or compare what is left.
TEST_P(ExactValuesTest, TextHoldingU0000IsRefused)
{
    // Row 1 holds exactly what would remain of the longer texts below if they were cut, so a cut
    // look-up would wrongly find it.
    const QString cut = QStringLiteral("123456");
    ASSERT_TRUE(insert(1, QStringLiteral("文本"), cut));

    QString withNul = cut;
    withNul += QChar(0);
    EXPECT_FALSE(insert(2, QStringLiteral("文本"), withNul + QStringLiteral(" 89012345")));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("U+0000"))) << boxes->shown[0].text.toStdString();
    // The refusal comes before anything is stored: there is no shortened text under number 2.
    EXPECT_FALSE(stored(2, QStringLiteral("文本")));

    // A look-up with such a text finds nothing: it does not run.
    db::Recordset rs;
    EXPECT_FALSE(oper->Query(QStringLiteral("select * from %1 where %2 = ?").arg(q(kTable), q(QStringLiteral("文本"))), &rs,
                             false, {db::Param::textValue(withNul + QStringLiteral("anything"))}));
    EXPECT_NE(rs.state(), 1);
    // The duplicate test must not match row 1 either; with the text cut to 123456 it would return
    // true.
    EXPECT_FALSE(duplicate(QStringLiteral("文本"), withNul + QStringLiteral("anything")));
}

QUENMOOR_ON_BOTH_ENGINES(ExactValuesTest);

} // namespace
