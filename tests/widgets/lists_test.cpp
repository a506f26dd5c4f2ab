// The list fillers of VBDbOper on real Qt drop-downs and list widgets, over a
// real SQLite file and the real PostgreSQL server.

#include "data/vbdboper.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/listbox.h"
#include "support/dbfixture.h"
#include "support/sampletable.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <ostream>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using testsupport::Engine;

const QString kValues = QStringLiteral("值表");
const QString kFive = QStringLiteral("五列表");

QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

class ListFillerTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 甲 stands in three rows, once with another code; one row has no value.
        database->exec(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(20) NULL, %3 VARCHAR(20) NULL)")
                           .arg(q(kValues), q(QStringLiteral("列")), q(QStringLiteral("代码"))));
        database->exec(QStringLiteral("INSERT INTO %1 VALUES ('甲', '1'), ('乙', '2'), ('甲', '1'), ('丙', '3'),"
                                      " (NULL, '4'), ('甲', '5')")
                           .arg(q(kValues)));
        database->exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER, %3 INTEGER, %4 INTEGER, %5 INTEGER, %6 INTEGER)")
                           .arg(q(kFive), q(QStringLiteral("一")), q(QStringLiteral("二")), q(QStringLiteral("三")),
                                q(QStringLiteral("四")), q(QStringLiteral("五"))));
        combo.addItems({QStringLiteral("旧一"), QStringLiteral("旧二")});
        list.addItems({QStringLiteral("旧一"), QStringLiteral("旧二")});
    }

    QString q(const QString& name) const { return oper->QuoteName(name); }

    static QStringList entries(const QComboBox& c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }

    QComboBox combo;
    platform::widgets::WidgetControl control{&combo};
    QListWidget list;
    platform::widgets::CBListAdapter second{&list};
};

// ---- ComboAddValues and ABComboAddValues ----

TEST_P(ListFillerTest, ComboAddValuesListsEachDistinctValueOnceAndNoNull)
{
    oper->ComboAddValues(control, kValues, QStringLiteral("列"));
    EXPECT_EQ(sorted(entries(combo)), sorted({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(combo.currentIndex(), -1) << "no lead text, nothing chosen";
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(ListFillerTest, ComboAddValuesLeadTextAmongTheValuesStandsFirstOnceAndIsShown)
{
    oper->ComboAddValues(control, kValues, QStringLiteral("列"), {}, true, QStringLiteral("乙"));
    const QStringList got = entries(combo);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got.front(), QStringLiteral("乙"));
    EXPECT_EQ(got.count(QStringLiteral("乙")), 1);
    EXPECT_EQ(sorted(got.mid(1)), sorted({QStringLiteral("甲"), QStringLiteral("丙")}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("乙"));
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_P(ListFillerTest, ComboAddValuesLeadTextNotAmongTheValuesIsAddedFirst)
{
    oper->ComboAddValues(control, kValues, QStringLiteral("列"), {}, true, QStringLiteral("全部"));
    const QStringList got = entries(combo);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got.front(), QStringLiteral("全部"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("全部"));
}

TEST_P(ListFillerTest, ComboAddValuesWithClearFalseAppends)
{
    oper->ComboAddValues(control, kValues, QStringLiteral("列"), {}, false);
    const QStringList got = entries(combo);
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got.mid(0, 2), QStringList({QStringLiteral("旧一"), QStringLiteral("旧二")}));
    EXPECT_EQ(sorted(got.mid(2)), sorted({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
}

TEST_P(ListFillerTest, ComboAddValuesConditionValuesAreBound)
{
    const BoundCondition where{q(QStringLiteral("代码")) + QStringLiteral(" > ?"), {db::Param::textValue(QStringLiteral("2"))}};
    oper->ComboAddValues(control, kValues, QStringLiteral("列"), where);
    EXPECT_EQ(sorted(entries(combo)), sorted({QStringLiteral("甲"), QStringLiteral("丙")}));
}

TEST_P(ListFillerTest, ComboAddValuesFailingQueryStillEmptiesAndLeadsThenReportsOnce)
{
    for (const bool prompt : {false, true}) {
        SCOPED_TRACE(prompt ? "prompted" : "silent");
        boxes->shown.clear();
        oper->ComboAddValues(control, QStringLiteral("无此表"), QStringLiteral("列"), {}, true, QStringLiteral("全部"), prompt);
        EXPECT_EQ(entries(combo), QStringList({QStringLiteral("全部")}));
        testsupport::expectErrorBoxes(*boxes, prompt ? 1 : 0);
    }
}

TEST_P(ListFillerTest, ABComboAddValuesHandsANullOverWithoutLeadTextAndLeavesItOutWithOne)
{
    oper->ABComboAddValues(second, kValues, QStringLiteral("列"));
    EXPECT_EQ(sorted(second.entries()), sorted({QString(), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}))
        << "the null row is an empty entry";

    oper->ABComboAddValues(second, kValues, QStringLiteral("列"), {}, true, QStringLiteral("甲"));
    const QStringList got = second.entries();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got.front(), QStringLiteral("甲"));
    EXPECT_EQ(sorted(got.mid(1)), sorted({QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(second.text(), QStringLiteral("甲"));
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(ListFillerTest, ABComboAddValuesOnADropDownWithClearFalse)
{
    platform::widgets::CBListAdapter onCombo(&combo);
    oper->ABComboAddValues(onCombo, kValues, QStringLiteral("列"),
                           {q(QStringLiteral("代码")) + QStringLiteral(" = ?"), {db::Param::textValue(QStringLiteral("2"))}},
                           false, QStringLiteral("乙"));
    EXPECT_EQ(entries(combo), QStringList({QStringLiteral("旧一"), QStringLiteral("旧二"), QStringLiteral("乙")}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("乙"));
}

// ---- ComboAddArr and ABComboAddArr ----

struct ArrayCase {
    const char* name;
    QVariant array;
    bool clear;
    QString lead;
    QStringList plain;   // ComboAddArr
    QStringList second;  // ABComboAddArr
    int secondBoxes;     // ABComboAddArr, prompted
};

TEST_P(ListFillerTest, ArrayFillersDifferOnlyWhereTheyShould)
{
    const QString old1 = QStringLiteral("旧一");
    const QString old2 = QStringLiteral("旧二");
    const QString lead = QStringLiteral("请选择");
    const QVariant abc = QStringList{QStringLiteral("a"), QStringLiteral("请选择"), QStringLiteral("b")};
    const ArrayCase cases[] = {
        {"ElementsInOrder", abc, true, {}, {"a", lead, "b"}, {"a", lead, "b"}, 0},
        {"LeadTextFirstAndNotRepeated", abc, true, lead, {lead, "a", "b"}, {lead, "a", "b"}, 0},
        {"ClearFalseAppends", abc, false, {}, {old1, old2, "a", lead, "b"}, {old1, old2, "a", lead, "b"}, 0},
        {"EmptyArrayLeadTextOnlyInTheSecondKind", QStringList(), true, lead, {}, {lead}, 0},
        {"EmptyArrayWithoutClearChangesNothing", QVariantList(), false, lead, {old1, old2}, {old1, old2, lead}, 0},
        {"NoArrayEndsOrFails", QVariant(QStringLiteral("a")), true, lead, {}, {lead}, 1},
        {"MissingArrayEndsOrFails", QVariant(), true, {}, {}, {}, 1},
        {"ValuesOfAnyKind", QVariantList{1, true, 2.5}, true, {}, {"1", "True", "2.5"}, {"1", "True", "2.5"}, 0},
    };
    for (const ArrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        combo.clear();
        combo.addItems({old1, old2});
        list.clear();
        list.addItems({old1, old2});
        boxes->shown.clear();
        oper->ComboAddArr(control, c.array, c.clear, c.lead, true);
        EXPECT_EQ(entries(combo), c.plain);
        testsupport::expectErrorBoxes(*boxes, 0);
        if (!c.lead.isEmpty() && c.plain.contains(c.lead)) {
            EXPECT_EQ(combo.currentText(), c.lead);
        }
        oper->ABComboAddArr(second, c.array, c.clear, c.lead, true);
        EXPECT_EQ(second.entries(), c.second);
        testsupport::expectErrorBoxes(*boxes, c.secondBoxes);
    }
}

// Qt chooses the first entry added to an empty drop-down. The fillers add
// entries and, without a lead text, leave the shown text alone: an editable
// drop-down keeps what it showed, a list-only one shows no entry.
TEST_P(ListFillerTest, FillingAnEmptyDropDownWithoutLeadTextLeavesItsTextAlone)
{
    const QVariant xy = QStringList{QStringLiteral("x"), QStringLiteral("y")};
    const QString shown = QStringLiteral("手写的文字");
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable ? "editable" : "list-only");
        QComboBox first, other;
        for (QComboBox* c : {&first, &other}) {
            c->setEditable(editable);
            if (editable)
                c->setEditText(shown);
        }
        platform::widgets::WidgetControl firstControl{&first};
        platform::widgets::CBListAdapter otherList{&other};
        oper->ComboAddArr(firstControl, xy, false, {}, true);
        oper->ABComboAddArr(otherList, xy, false, {}, true);
        for (QComboBox* c : {&first, &other}) {
            EXPECT_EQ(entries(*c), (QStringList{"x", "y"}));
            EXPECT_EQ(c->currentIndex(), -1);
            EXPECT_EQ(c->currentText(), editable ? shown : QString());
        }
    }
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(ListFillerTest, ComboAddArrNullElementFailsAfterTheEntriesBeforeIt)
{
    oper->ComboAddArr(control, QVariantList{QStringLiteral("a"), QVariant(), QStringLiteral("b")}, true, {}, true);
    EXPECT_EQ(entries(combo), QStringList({QStringLiteral("a")}));
    testsupport::expectErrorBoxes(*boxes, 1);
}

// ---- ComboAddFields and ABComboAddFields ----

TEST_P(ListFillerTest, FieldFillersListTheColumnsInOrderWithTheLeadTextFirst)
{
    const QStringList inOrder{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                              QStringLiteral("五")};
    const QStringList thirdFirst{QStringLiteral("三"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("四"),
                                 QStringLiteral("五")};
    oper->ComboAddFields(control, kFive);
    EXPECT_EQ(entries(combo), inOrder);
    oper->ComboAddFields(control, kFive, true, QStringLiteral("三"));
    EXPECT_EQ(entries(combo), thirdFirst);
    EXPECT_EQ(combo.currentText(), QStringLiteral("三"));
    oper->ABComboAddFields(second, kFive, true, QStringLiteral("三"));
    EXPECT_EQ(second.entries(), thirdFirst);
    EXPECT_EQ(second.text(), QStringLiteral("三"));
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(ListFillerTest, FieldFillersOfAMissingTableReportOnce)
{
    oper->ComboAddFields(control, QStringLiteral("无此表"), true, {}, true);
    EXPECT_TRUE(entries(combo).isEmpty());
    oper->ABComboAddFields(second, QStringLiteral("无此表"), false, {}, true);
    EXPECT_EQ(second.entries(), QStringList({QStringLiteral("旧一"), QStringLiteral("旧二")}));
    testsupport::expectErrorBoxes(*boxes, 2);
}

// ---- ComboAddValues2 ----

TEST_P(ListFillerTest, ComboAddValues2PairsEachListedValueWithItsReturnValue)
{
    const QStringList returned =
        oper->ComboAddValues2(&control, kValues, QStringLiteral("列"), {QStringLiteral("无"), {}}, true, QStringLiteral("代码"));
    const QStringList listed = entries(combo);
    ASSERT_EQ(listed.size(), returned.size());
    QStringList pairs;
    for (qsizetype k = 0; k < listed.size(); ++k)
        pairs << listed[k] + QLatin1Char('=') + returned[k];
    // "无" means the whole table; 甲 comes with two codes, so twice; the null row is left out.
    EXPECT_EQ(sorted(pairs), sorted({QStringLiteral("甲=1"), QStringLiteral("甲=5"), QStringLiteral("乙=2"),
                                     QStringLiteral("丙=3")}));
}

TEST_P(ListFillerTest, ComboAddValues2Variants)
{
    const BoundCondition code3{q(QStringLiteral("代码")) + QStringLiteral(" = ?"), {db::Param::textValue(QStringLiteral("3"))}};
    const struct {
        const char* name;
        bool withCombo;
        BoundCondition where;
        bool clear;
        QString returnColumn;
        bool addCombo;
        QStringList listed;
        QStringList returned;
    } cases[] = {
        {"NoReturnColumnGivesNoResult", true, {}, true, {}, true, {"丙", "乙", "甲"}, {}},
        {"ConditionBound", true, code3, true, QStringLiteral("代码"), true, {"丙"}, {"3"}},
        {"AddComboFalseOnlyReturns", true, code3, true, QStringLiteral("代码"), false, {}, {"3"}},
        {"ClearFalseAppends", true, code3, false, QStringLiteral("代码"), true, {"旧一", "旧二", "丙"}, {"3"}},
        {"NoDropDown", false, code3, true, QStringLiteral("代码"), true, {"旧一", "旧二"}, {"3"}},
        {"FailedQueryEmptiesTheList", true, {QStringLiteral("no such column = 1"), {}}, true, QStringLiteral("代码"), true, {}, {}},
        {"FailedQueryWithoutClear", true, {QStringLiteral("no such column = 1"), {}}, false, QStringLiteral("代码"), true,
         {"旧一", "旧二"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        combo.clear();
        combo.addItems({QStringLiteral("旧一"), QStringLiteral("旧二")});
        const QStringList returned = oper->ComboAddValues2(c.withCombo ? &control : nullptr, kValues, QStringLiteral("列"),
                                                           c.where, c.clear, c.returnColumn, c.addCombo);
        EXPECT_EQ(sorted(entries(combo)), sorted(c.listed));
        EXPECT_EQ(returned, c.returned);
    }
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(ListFillerTest, ComboAddValues2NullReturnValueReachesTheCaller)
{
    database->exec(QStringLiteral("INSERT INTO %1 VALUES ('丁', NULL)").arg(q(kValues)));
    const BoundCondition only{q(QStringLiteral("列")) + QStringLiteral(" = ?"), {db::Param::textValue(QStringLiteral("丁"))}};
    EXPECT_THROW(oper->ComboAddValues2(&control, kValues, QStringLiteral("列"), only, true, QStringLiteral("代码")), db::Error);
    EXPECT_EQ(entries(combo), QStringList({QStringLiteral("丁")})) << "the entry was added before its pair failed";
    testsupport::expectErrorBoxes(*boxes, 0);
}

QUENMOOR_ON_BOTH_ENGINES(ListFillerTest);

} // namespace
