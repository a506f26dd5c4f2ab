// PurposeValues and PurposeValues2 on a real SQLite file and on the real
// PostgreSQL server.

#include "data/vbdboper.h"
#include "support/dbfixture.h"
#include "support/sampletable.h"

#include <gtest/gtest.h>

using testsupport::kSampleTable;

namespace {

// Fixture for look-ups over the shared sample table. Expected values in the cases below rest on
// that table's rows: 编号 1 and 3 both have the 名称 甲, 编号 2 has 乙 and a null 备注. A change to the
// sample rows therefore changes what these tests must expect.
class LookupTest : public testsupport::EngineTest {
protected:
    // The base SetUp comes first because it provides the database that the table is made in. A
    // skip or fatal failure inside it returns only from that function, so the check has to be
    // repeated here before the database is used.
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::createSampleTable(*database);
    }
    QString q(const QString& name) const { return oper->QuoteName(name); }
    // A running count for the connection, so a test takes it before and after a call and compares
    // the difference.
    qint64 sent() { return oper->Connection().statementsSent(); }
};

// One look-up: the row whose key column equals value, and the text expected from column. An empty
// expected text also matches a null QString, since Qt compares the two as equal.
struct KeyCase {
    const char* name;
    const char16_t* key;
    const char16_t* value;
    const char16_t* column;
    const char16_t* expected;
    int statements; // sent by the look-up: the type query, then the look-up itself
};

// The statement count separates two kinds of empty result. For 丁 both statements are sent and no
// row matches (2). For a boolean or binary key the type query alone is sent and the look-up never
// follows (1).
const KeyCase kKeyCases[] = {
    {"TextKey", u"名称", u"乙", u"编号", u"2", 2},
    {"SeveralMatchingRowsGiveTheFirst", u"名称", u"甲", u"编号", u"1", 2},
    {"NumberKey", u"编号", u"3", u"名称", u"甲", 2},
    {"QuotesAndSqlWordsInTheKeyAreAValue", u"名称", u"O'Brien\"; drop table x", u"备注", u"d", 2},
    {"FlagValueReadAsTrue", u"编号", u"1", u"标志", u"True", 2},
    {"FlagValueReadAsFalse", u"编号", u"2", u"标志", u"False", 2},
    {"NoMatchingRow", u"名称", u"丁", u"编号", u"", 2},
    {"BoolKeyIsNotLookedUp", u"标志", u"True", u"编号", u"", 1},
    {"BinaryKeyIsNotLookedUp", u"数据", u"0102", u"编号", u"", 1},
};

TEST_P(LookupTest, PurposeValuesBindsTheKeyByItsColumnsType)
{
    // Prompting is on throughout, so zero boxes means that neither a missing row nor a key type
    // that is not looked up counts as an error.
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        const qint64 before = sent();
        EXPECT_EQ(oper->PurposeValues(kSampleTable, QString::fromUtf16(c.key), QString::fromUtf16(c.value),
                                      QString::fromUtf16(c.column), true),
                  QString::fromUtf16(c.expected));
        EXPECT_EQ(sent() - before, c.statements);
        testsupport::expectErrorBoxes(*boxes, 0);
    }
}

// The date travels as a date: the row is found whatever text the engine keeps
// for it (SQLite keeps the text its driver makes of a bound date).
TEST_P(LookupTest, PurposeValuesDateKeyIsBoundAsADate)
{
    // Row 5 is added with a bound date parameter, the same way the look-up is expected to send its
    // key, so both sides go through the driver's own conversion.
    ASSERT_TRUE(oper->Query(QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                                .arg(q(kSampleTable), q(QStringLiteral("编号")), q(QStringLiteral("日期"))),
                            nullptr, true,
                            {db::Param::numberValue(QStringLiteral("5")), db::Param::dateValue(QStringLiteral("2009-10-11 12:13:14"))}));
    EXPECT_EQ(oper->PurposeValues(kSampleTable, QStringLiteral("日期"), QStringLiteral("2009-10-11 12:13:14"),
                                  QStringLiteral("编号"), true),
              QStringLiteral("5"));
    // One second later than the stored value: no row may match, which shows that the time of day
    // takes part in the comparison down to the second.
    EXPECT_EQ(oper->PurposeValues(kSampleTable, QStringLiteral("日期"), QStringLiteral("2009-10-11 12:13:15"),
                                  QStringLiteral("编号"), true),
              QString());
    testsupport::expectErrorBoxes(*boxes, 0);
}

// A look-up that must fail. There is no expected value because failure gives the empty text in
// each case.
struct FailureCase {
    const char* name;
    const char16_t* table;
    const char16_t* key;
    const char16_t* value;
    const char16_t* column;
};

// NullValue differs from NoMatchingRow above: row 2 exists but its 备注 is null, and that is
// reported as an error, while a missing row gives the same empty text without a box.
const FailureCase kFailureCases[] = {
    {"NullValue", u"样表", u"编号", u"2", u"备注"},
    {"NumberKeyThatIsNoNumber", u"样表", u"编号", u"abc", u"名称"},
    {"DateKeyThatIsNoDate", u"样表", u"日期", u"not a date", u"名称"},
    {"MissingTable", u"无此表", u"编号", u"1", u"名称"},
    {"MissingKeyColumn", u"样表", u"无此列", u"1", u"名称"},
    {"MissingValueColumn", u"样表", u"编号", u"1", u"无此列"},
};

TEST_P(LookupTest, PurposeValuesFailsWithTheEmptyTextAndOneBoxOnlyWhenPrompted)
{
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        for (const bool prompt : {false, true}) {
            // The recorder keeps adding to its list, so it is emptied before each call for the
            // count to belong to that call alone.
            boxes->shown.clear();
            EXPECT_EQ(oper->PurposeValues(QString::fromUtf16(c.table), QString::fromUtf16(c.key),
                                          QString::fromUtf16(c.value), QString::fromUtf16(c.column), prompt),
                      QString());
            testsupport::expectErrorBoxes(*boxes, prompt ? 1 : 0);
        }
    }
}

TEST_P(LookupTest, PurposeValuesOfAnUnreachableDatabaseShowsOneBox)
{
    oper->CloseDataBase();
    // Leaves oper with a connection that cannot be opened. Prompting is off here, so the one box
    // counted below comes from the look-up.
    ASSERT_FALSE(oper->OpenDataBase(QStringLiteral("Driver={No Such Driver};Database=x"), false));
    boxes->shown.clear();
    EXPECT_EQ(oper->PurposeValues(kSampleTable, QStringLiteral("编号"), QStringLiteral("1"), QStringLiteral("名称"), true),
              QString());
    testsupport::expectErrorBoxes(*boxes, 1);
}

TEST_P(LookupTest, PurposeValues2TakesTheFirstRowTheConditionSelects)
{
    const QString key = q(QStringLiteral("编号"));
    const QString name = q(QStringLiteral("名称"));
    // In the initialisers below, name means the quoted column name declared above, not this
    // struct's member. TwoValuesInOrder relies on the order of its parameters: 甲 selects rows 1
    // and 3, and 编号 > 1 leaves row 3.
    const struct {
        const char* name;
        BoundCondition where;
        const char16_t* column;
        const char16_t* expected;
    } cases[] = {
        {"NoConditionGivesTheFirstRowOfTheTable", {}, u"名称", u"甲"},
        {"SpacesAreNoCondition", {QStringLiteral("   "), {}}, u"编号", u"1"},
        {"NumberCondition", {key + QStringLiteral(" = ?"), {db::Param::numberValue(QStringLiteral("2"))}}, u"名称", u"乙"},
        {"SeveralRowsGiveTheFirst", {name + QStringLiteral(" = ?"), {db::Param::textValue(QStringLiteral("甲"))}}, u"编号", u"1"},
        {"TwoValuesInOrder",
         {name + QStringLiteral(" = ? and ") + key + QStringLiteral(" > ?"),
          {db::Param::textValue(QStringLiteral("甲")), db::Param::numberValue(QStringLiteral("1"))}},
         u"编号", u"3"},
        {"NoRow", {name + QStringLiteral(" = ?"), {db::Param::textValue(QStringLiteral("丁"))}}, u"编号", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oper->PurposeValues2(kSampleTable, c.where, QString::fromUtf16(c.column), true),
                  QString::fromUtf16(c.expected));
        testsupport::expectErrorBoxes(*boxes, 0);
    }
}

TEST_P(LookupTest, PurposeValues2NullOrBadConditionGivesTheEmptyTextAndOneBoxWhenPrompted)
{
    // The first condition is valid but selects row 2, whose 备注 is null. The second has a doubled
    // equals sign, so the engine rejects the statement itself. Both must end alike for the caller.
    const BoundCondition second{q(QStringLiteral("编号")) + QStringLiteral(" = ?"), {db::Param::numberValue(QStringLiteral("2"))}};
    const BoundCondition broken{QStringLiteral("编号 = = ?"), {db::Param::numberValue(QStringLiteral("2"))}};
    for (const bool prompt : {false, true}) {
        SCOPED_TRACE(prompt ? "prompted" : "silent");
        boxes->shown.clear();
        EXPECT_EQ(oper->PurposeValues2(kSampleTable, second, QStringLiteral("备注"), prompt), QString());
        testsupport::expectErrorBoxes(*boxes, prompt ? 1 : 0);
        boxes->shown.clear();
        EXPECT_EQ(oper->PurposeValues2(kSampleTable, broken, QStringLiteral("名称"), prompt), QString());
        testsupport::expectErrorBoxes(*boxes, prompt ? 1 : 0);
    }
}

// Supplies the engine parameter. TEST_P bodies do not run without an instantiation.
QUENMOOR_ON_BOTH_ENGINES(LookupTest);

} // namespace
