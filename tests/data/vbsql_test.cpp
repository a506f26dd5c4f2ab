// The record builder: keeping the pairs, the 16-bit index, handing the record
// to the data access object on both engines, and the confirmed delete.

#include "data/vbsql.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using testsupport::Engine;

namespace {

const QString kApplicants = QStringLiteral("考生");
const QString kId = QStringLiteral("身份证号码");
const QString kPassword = QStringLiteral("登录密码");
const QString kName = QStringLiteral("姓名");

// ---- The record itself ----

TEST(VBSQLRecord, PairsKeepTheOrderOfTheCallsAndAreCopies)
{
    VBSQL builder;
    VBDbOper oper;
    builder.NewRecords(oper, kApplicants);
    // The same two variables are reused for the second pair and cleared at the end. A builder that
    // kept references to them would no longer show a and 1 in the first pair.
    QString field = QStringLiteral("a");
    QString value = QStringLiteral("1");
    builder.AddRecord(field, value);
    field = QStringLiteral("b");
    value = QStringLiteral("2");
    builder.AddRecord(field, value);
    // A repeated field name is appended as a pair of its own; it neither replaces nor merges with
    // the first a.
    builder.AddRecord(QStringLiteral("a"), QString());
    field.clear();
    value.clear();

    // The index is that of the last pair, counted from zero, so three pairs give 2.
    EXPECT_EQ(builder.LastIndex(), 2);
    EXPECT_EQ(builder.Fields(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}));
    // Qt compares a null string equal to an empty one, so this line does not tell which of the two
    // was kept for the third pair.
    EXPECT_EQ(builder.Values(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QString()}));
    EXPECT_EQ(builder.TableName(), kApplicants);
}

TEST(VBSQLRecord, NewRecordsEmptiesTheRecordAndKeepsTheNewConditions)
{
    VBSQL builder;
    VBDbOper oper;
    const BoundCondition cond{QStringLiteral("身份证号码 = ?"), {db::Param::textValue(QStringLiteral("A1"))}};
    const BoundCondition debar{QStringLiteral("身份证号码 <> ?"), {db::Param::textValue(QStringLiteral("A1"))}};
    // The two conditions use different operators, so swapping them inside the builder would show
    // in the checks below.
    builder.NewRecords(oper, QStringLiteral("旧表"), cond, debar);
    builder.AddRecord(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(builder.Condition().text, cond.text);
    EXPECT_EQ(builder.DebarMeCondition().text, debar.text);
    ASSERT_EQ(builder.DebarMeCondition().params.size(), 1);
    EXPECT_EQ(builder.DebarMeCondition().params[0].text, QStringLiteral("A1"));

    // Without the last two arguments both conditions become blank. If the old ones stayed, the
    // next record would be updated or tested under the previous record's filter.
    builder.NewRecords(oper, kApplicants);
    // An empty record reports -1, so the first AddRecord brings the index to 0.
    EXPECT_EQ(builder.LastIndex(), -1);
    EXPECT_TRUE(builder.Fields().isEmpty());
    EXPECT_TRUE(builder.Values().isEmpty());
    EXPECT_EQ(builder.TableName(), kApplicants);
    EXPECT_TRUE(builder.Condition().isBlank());
    // The bound values are checked apart from the text, because a value left over without its
    // question mark would have nothing to bind to.
    EXPECT_TRUE(builder.Condition().params.isEmpty());
    EXPECT_TRUE(builder.DebarMeCondition().isBlank());
}

TEST(VBSQLRecord, ThePairAfterIndex32767OverflowsAndTheRecordKeepsItsPairs)
{
    VBSQL builder;
    VBDbOper oper;
    builder.NewRecords(oper, kApplicants);
    // These calls fill the indexes 0 to 32767, the last being the largest signed 16-bit value.
    for (int i = 0; i < 32768; ++i)
        builder.AddRecord(QString::number(i), QString::number(-i));
    EXPECT_EQ(builder.LastIndex(), 32767);

    // The call is made twice to show that a refused pair leaves the builder as it was: the second
    // attempt must overflow in the same way instead of wrapping round or being accepted.
    EXPECT_THROW(builder.AddRecord(QStringLiteral("one"), QStringLiteral("too many")), std::overflow_error);
    EXPECT_THROW(builder.AddRecord(QStringLiteral("one"), QStringLiteral("too many")), std::overflow_error);
    EXPECT_EQ(builder.LastIndex(), 32767);
    // Fields and values run in parallel, so the refused pair must not have reached just one of the
    // lists. The sizes are asserted first because last() needs a list that is not empty.
    ASSERT_EQ(builder.Fields().size(), 32768);
    ASSERT_EQ(builder.Values().size(), 32768);
    EXPECT_EQ(builder.Fields().last(), QStringLiteral("32767"));
    EXPECT_EQ(builder.Values().last(), QStringLiteral("-32767"));

    // A new record starts counting again.
    builder.NewRecords(oper, kApplicants);
    builder.AddRecord(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(builder.LastIndex(), 0);
}

TEST(VBSQLRecord, QueriesBeforeTheFirstNewRecordsFailQuietly)
{
    // This test does not use the database fixture, so it needs its own recorder to see whether a
    // message was shown.
    platform::ScopedMessageRecorder boxes;
    VBSQL builder;
    // Adding a pair is accepted before NewRecords. No data access object has been handed over yet,
    // though, so the three queries below return false without a message.
    builder.AddRecord(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_FALSE(builder.QueryInsert());
    EXPECT_FALSE(builder.QueryUpdate());
    EXPECT_FALSE(builder.EqualRecord({QStringLiteral("a")}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(VBSQLRecord, OneSharedInstance)
{
    EXPECT_EQ(&VBSQL::instance(), &VBSQL::instance());
}

// ---- The record on the database ----

enum class Op { Insert, Update, Equal };

class VBSQLTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the lines below already use its database and boxes.
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        database->loadSchema();
        // Messages recorded during the set-up are dropped, so each test counts only its own.
        boxes->shown.clear();
    }

    QString q(const QString& name) const { return oper->QuoteName(name); }

    // Builds the text with a question mark and carries the number as a bound value: idIs("A1",
    // "<>") gives 身份证号码 <> ? with A1 as its one parameter.
    BoundCondition idIs(const QString& id, const char* op = "=") const
    {
        return BoundCondition{kId + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?"), {db::Param::textValue(id)}};
    }

    void addApplicant(const QString& id, const QString& name)
    {
        // The row is written with plain SQL so that the test data does not depend on the builder.
        // Quotes in the number are doubled, but the name goes in as it stands and must not contain
        // one.
        database->exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ('%5', 'pw', '%6')")
                           .arg(q(kApplicants), q(kId), q(kPassword), q(kName), QString(id).replace(QLatin1Char('\''), QStringLiteral("''")), name));
    }

    // A column of every applicant, ordered by the ID-card number; nullopt for null.
    std::vector<std::optional<QString>> column(const QString& col)
    {
        std::vector<std::optional<QString>> out;
        auto rs = oper->QueryR(QStringLiteral("select %1 from %2 order by %3").arg(q(col), q(kApplicants), q(kId)));
        if (!rs) {
            // ASSERT macros return without a value and cannot be used in a function that returns
            // one, so the failure is recorded and the empty result handed back.
            ADD_FAILURE() << "cannot read " << col.toStdString();
            return out;
        }
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant v = rs->field(0).value();
            // Null is tested first, since a null flag would otherwise read as False. Flags are
            // then spelled True and False, so the expectations are the same on both engines.
            if (v.isNull())
                out.emplace_back(std::nullopt);
            else if (v.typeId() == QMetaType::Bool)
                out.emplace_back(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            else
                out.emplace_back(v.toString());
        }
        return out;
    }

    // Returning an optional lets std::vector{t(...)} deduce the type that column() returns. Lists
    // holding only nullopt must spell that type out.
    static std::optional<QString> t(const char16_t* s) { return QString::fromUtf16(s); }

    // Only the difference between two readings is meaningful, as column() and other queries on the
    // same connection count too.
    qint64 sent() { return oper->Connection().statementsSent(); }

    VBSQL builder;
};

TEST_P(VBSQLTest, RegistrationInsertsTheTwoPairs)
{
    builder.NewRecords(*oper, kApplicants);
    builder.AddRecord(kId, QStringLiteral("15010219900101123X"));
    // The value holds both kinds of quote, so it arrives unchanged only if neither ends the text
    // inside the statement.
    builder.AddRecord(kPassword, QStringLiteral("p'w \"1\""));
    ASSERT_TRUE(builder.QueryInsert());
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(column(kId), (std::vector{t(u"15010219900101123X")}));
    EXPECT_EQ(column(kPassword), (std::vector{t(u"p'w \"1\"")}));
    // Columns without a pair are left to the database: the name stays null, while the flag below
    // reads False.
    EXPECT_EQ(column(kName), (std::vector<std::optional<QString>>{std::nullopt}));
    EXPECT_EQ(column(QStringLiteral("审核")), (std::vector{t(u"False")}));
    // The record is still there after the query.
    EXPECT_EQ(builder.LastIndex(), 1);
}

TEST_P(VBSQLTest, ANewRecordWithoutPairsInsertsNothing)
{
    builder.NewRecords(*oper, kApplicants);
    builder.AddRecord(kId, QStringLiteral("A1"));
    // The second call discards the A1 pair. With nothing to write, both queries return false
    // without a message and no row appears.
    builder.NewRecords(*oper, kApplicants);
    EXPECT_FALSE(builder.QueryInsert());
    EXPECT_FALSE(builder.QueryUpdate());
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_TRUE(column(kId).empty());
}

TEST_P(VBSQLTest, SubmissionTestsForADuplicateThenUpdatesTheSameRecord)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    addApplicant(QStringLiteral("B2"), QStringLiteral("乙"));
    // A1 starts with its flag set and a reason filled in, so the update below has something to
    // reset. The flag's literal differs by engine: 1 for SQLite, TRUE for the other.
    database->exec(QStringLiteral("UPDATE %1 SET %2 = %3, %4 = 'x' WHERE %5 = 'A1'")
                       .arg(q(kApplicants), q(QStringLiteral("审核")),
                            GetParam() == Engine::SQLite ? QStringLiteral("1") : QStringLiteral("TRUE"),
                            q(QStringLiteral("理由")), q(kId)));

    // The order matters: the duplicate case must leave the table alone, and the final checks see
    // the state after the second case has updated A1.
    const struct {
        const char* name;
        QString typed;
        bool duplicate;
    } cases[] = {{"AnotherApplicantsNumber", QStringLiteral("B2"), true}, {"HisOwnNumber", QStringLiteral("A1"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first condition picks the row to update, and the second keeps the applicant's own
        // row out of the duplicate test.
        builder.NewRecords(*oper, kApplicants, idIs(QStringLiteral("A1")), idIs(QStringLiteral("A1"), "<>"));
        builder.AddRecord(kId, c.typed);
        builder.AddRecord(kName, QStringLiteral("甲乙"));
        builder.AddRecord(QStringLiteral("审核"), QStringLiteral("False"));
        builder.AddRecord(QStringLiteral("通过"), QStringLiteral("False"));
        builder.AddRecord(QStringLiteral("理由"), QString());
        builder.AddRecord(QStringLiteral("打印"), QStringLiteral("False"));
        const QStringList fields = builder.Fields();
        const QStringList values = builder.Values();

        // Only the listed field is compared. Typing B2 finds the other applicant's row, while
        // typing A1 matches nothing but the excluded own row and gives false.
        EXPECT_EQ(builder.EqualRecord({kId}), c.duplicate);
        // The test must not consume or reorder the pairs, because the same record is used for the
        // update right after it.
        EXPECT_EQ(builder.Fields(), fields);
        EXPECT_EQ(builder.Values(), values);
        if (c.duplicate)
            continue;  // submission stops here
        ASSERT_TRUE(builder.QueryUpdate());
        EXPECT_EQ(builder.Fields(), fields);
        EXPECT_EQ(builder.Values(), values);
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(column(kId), (std::vector{t(u"A1"), t(u"B2")}));
    EXPECT_EQ(column(kName), (std::vector{t(u"甲乙"), t(u"乙")}));
    EXPECT_EQ(column(QStringLiteral("审核")), (std::vector{t(u"False"), t(u"False")}));
    // A null QString in a pair is stored as empty text, so A1 now has an empty reason, while the
    // untouched B2 still has null.
    EXPECT_EQ(column(QStringLiteral("理由")), (std::vector{t(u""), std::optional<QString>()}));
}

TEST_P(VBSQLTest, WithoutConditionsTheOwnRowCountsAndEveryRowIsUpdated)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    addApplicant(QStringLiteral("B2"), QStringLiteral("乙"));
    builder.NewRecords(*oper, kApplicants);
    builder.AddRecord(kName, QStringLiteral("甲"));
    builder.AddRecord(QStringLiteral("打印"), QStringLiteral("True"));
    // With no second condition nothing is excluded, so A1's own name already counts as a
    // duplicate.
    EXPECT_TRUE(builder.EqualRecord({kName}));
    // A blank first condition means every row: B2 loses its name 乙 and becomes 甲 as well.
    ASSERT_TRUE(builder.QueryUpdate());
    EXPECT_EQ(column(kName), (std::vector{t(u"甲"), t(u"甲")}));
    EXPECT_EQ(column(QStringLiteral("打印")), (std::vector{t(u"True"), t(u"True")}));
}

TEST_P(VBSQLTest, TicketPrintingMarksOnlyTheApplicantsRow)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    addApplicant(QStringLiteral("B2"), QStringLiteral("乙"));
    builder.NewRecords(*oper, kApplicants, idIs(QStringLiteral("B2")));
    builder.AddRecord(QStringLiteral("打印"), QStringLiteral("True"));
    ASSERT_TRUE(builder.QueryUpdate());
    EXPECT_EQ(column(QStringLiteral("打印")), (std::vector{t(u"False"), t(u"True")}));
}

TEST_P(VBSQLTest, FailuresAreShownOnceExceptTheFailingUpdateItself)
{
    // This row is what makes the third case fail, as its insert repeats the number A1.
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    const struct {
        const char* name;
        Op op;
        QString field;
        QString value;
        // The number of messages expected. The update whose statement the database refuses shows
        // none, so its caller learns of it only from the false result, while an unknown column is
        // reported.
        int boxes;
    } cases[] = {
        {"InsertOfAnUnknownColumn", Op::Insert, QStringLiteral("无此列"), QStringLiteral("x"), 1},
        {"InsertOfAnEmptyColumnName", Op::Insert, QString(), QStringLiteral("x"), 1},
        {"InsertRefusedByTheDatabase", Op::Insert, kId, QStringLiteral("A1"), 1},
        {"UpdateOfAnUnknownColumn", Op::Update, QStringLiteral("无此列"), QStringLiteral("x"), 1},
        {"UpdateWhoseStatementFails", Op::Update, QStringLiteral("座位号"), QStringLiteral("第一"), 0},
        {"DuplicateTestOnAFlagOnly", Op::Equal, QStringLiteral("审核"), QStringLiteral("False"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        builder.NewRecords(*oper, kApplicants, idIs(QStringLiteral("A1")));
        builder.AddRecord(c.field, c.value);
        // Starting from true means a case that reached no query would fail the check below.
        bool result = true;
        switch (c.op) {
        case Op::Insert: result = builder.QueryInsert(); break;
        case Op::Update: result = builder.QueryUpdate(); break;
        case Op::Equal: result = builder.EqualRecord({c.field}); break;
        }
        // For the duplicate test false can therefore also mean that it could not be made, as with
        // a flag as the only field. Only the message tells this from finding no duplicate.
        EXPECT_FALSE(result);
        ASSERT_EQ(boxes->shown.size(), c.boxes);
        for (const auto& b : boxes->shown)
            EXPECT_EQ(b.title, QStringLiteral("错误信息"));
        EXPECT_EQ(column(kId), (std::vector{t(u"A1")}));
        EXPECT_EQ(column(QStringLiteral("座位号")), (std::vector<std::optional<QString>>{std::nullopt}));
    }
}

// ---- QueryDelete ----

TEST_P(VBSQLTest, QueryDeleteAsksAndDeletesWhatItIsToldOnYes)
{
    // Without a prompt there is neither an answer to queue nor a question to expect, so those two
    // members are empty in the last two cases.
    const struct {
        const char* name;
        std::optional<QString> only;  // the one number the condition selects, or every row
        bool prompt;
        std::optional<platform::MessageAnswer> answer;
        const char16_t* question;
        bool result;
        std::vector<std::optional<QString>> left;
    } cases[] = {
        {"AllOnYes", std::nullopt, true, platform::MessageAnswer::Yes, u"确定要删除所有的记录吗？", true, {}},
        {"SelectedOnYes", QStringLiteral("B2"), true, platform::MessageAnswer::Yes, u"确定要删除选择的记录吗？", true,
         {t(u"A1"), t(u"C3")}},
        {"AllOnNo", std::nullopt, true, platform::MessageAnswer::No, u"确定要删除所有的记录吗？", false,
         {t(u"A1"), t(u"B2"), t(u"C3")}},
        {"SelectedOnNo", QStringLiteral("B2"), true, platform::MessageAnswer::No, u"确定要删除选择的记录吗？", false,
         {t(u"A1"), t(u"B2"), t(u"C3")}},
        {"AllWithoutPrompt", std::nullopt, false, std::nullopt, nullptr, true, {}},
        {"SelectedWithoutPrompt", QStringLiteral("A1"), false, std::nullopt, nullptr, true, {t(u"B2"), t(u"C3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the same three rows, since the one before may have deleted
        // some.
        database->exec(QStringLiteral("DELETE FROM ") + q(kApplicants));
        for (const char16_t* id : {u"A1", u"B2", u"C3"})
            addApplicant(QString::fromUtf16(id), QStringLiteral("某"));
        builder.NewRecords(*oper, kApplicants);
        // This pair is there to show that QueryDelete works from its own arguments and leaves the
        // builder's record alone.
        builder.AddRecord(kName, QStringLiteral("kept"));
        boxes->shown.clear();
        // An answer left over from an earlier case would otherwise be given to this one's
        // question.
        boxes->answers.clear();
        if (c.answer)
            boxes->answers << *c.answer;

        // Read after the rows are prepared and compared before column() sends its own query, so
        // the difference covers QueryDelete alone: one statement after Yes or without a prompt,
        // none after No.
        const qint64 before = sent();
        EXPECT_EQ(builder.QueryDelete(*oper, kApplicants, c.only ? idIs(*c.only) : BoundCondition{}, c.prompt), c.result);
        EXPECT_EQ(sent() - before, c.result ? 1 : 0);
        if (c.question) {
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->shown[0].text, QString::fromUtf16(c.question));
            EXPECT_EQ(boxes->shown[0].title, QStringLiteral("选择"));
            EXPECT_EQ(boxes->shown[0].icon, platform::MessageIcon::Question);
            EXPECT_EQ(boxes->shown[0].buttons, platform::MessageButtons::YesNo);
        } else {
            EXPECT_TRUE(boxes->shown.isEmpty());
        }
        EXPECT_EQ(column(kId), c.left);
        // The record is not touched.
        EXPECT_EQ(builder.Fields(), QStringList{kName});
    }
}

TEST_P(VBSQLTest, QueryDeleteTreatsABlankConditionAsEveryRow)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    boxes->answers << platform::MessageAnswer::Yes;
    // Three spaces count as no condition, so the question speaks of all records. The prompt
    // argument is left out, and the question still appears.
    EXPECT_TRUE(builder.QueryDelete(*oper, kApplicants, BoundCondition{QStringLiteral("   "), {}}));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("确定要删除所有的记录吗？"));
    EXPECT_TRUE(column(kId).empty());
}

TEST_P(VBSQLTest, AFailingDeleteIsShownOnlyWhenPrompted)
{
    // Without a prompt the false result is the only sign of the failure.
    EXPECT_FALSE(builder.QueryDelete(*oper, QStringLiteral("无此表"), {}, false));
    EXPECT_TRUE(boxes->shown.isEmpty());

    boxes->answers << platform::MessageAnswer::Yes;
    EXPECT_FALSE(builder.QueryDelete(*oper, QStringLiteral("无此表"), {}, true));
    // Two messages are expected in this order: the question, then the error after Yes. The earlier
    // call added none, so both belong to this one.
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("选择"));
    EXPECT_EQ(boxes->shown[1].title, QStringLiteral("错误信息"));
    EXPECT_EQ(boxes->shown[1].icon, platform::MessageIcon::Error);
}

TEST_P(VBSQLTest, QueryDeleteBindsTheConditionsValues)
{
    addApplicant(QStringLiteral("A1"), QStringLiteral("甲"));
    // The number itself contains quotes, so there is a row that only a comparison with the whole
    // text can find.
    addApplicant(QStringLiteral("x' OR '1'='1"), QStringLiteral("乙"));
    // Pasted into the statement, this value would end its own quotes and make the condition true
    // for every row. Bound as a value it matches no number, and both rows stay.
    EXPECT_TRUE(builder.QueryDelete(*oper, kApplicants, idIs(QStringLiteral("nobody' OR '1'='1")), false));
    EXPECT_EQ(column(kId).size(), 2u);
    // The same kind of text now equals a stored number, so exactly that row goes and A1 remains.
    EXPECT_TRUE(builder.QueryDelete(*oper, kApplicants, idIs(QStringLiteral("x' OR '1'='1")), false));
    EXPECT_EQ(column(kId), (std::vector{t(u"A1")}));
}

// TEST_P only defines the tests; this line supplies the engines they run on, which GetParam()
// returns.
QUENMOOR_ON_BOTH_ENGINES(VBSQLTest);

} // namespace
