// The printed form's texts: the rows of 参数 they come from, on both engines,
// and which rows become the rules and in what order.
#include "data/vbdboper.h"
#include "support/dbfixture.h"
#include "ticket/form.h"

#include <gtest/gtest.h>

namespace {

TEST(FormTextsTest, RulesInTheOrderOfTheirNumbersOthersLeftOut)
{
    // A QHash has no order, so the rules must be sorted, and by number: as texts, 10 would come
    // before 2. Gaps are allowed, so 1, 2, 9 and 10 become four rules in a row. A name with
    // nothing, a letter or a blank after 考试须知 is no rule.
    const QHash<QString, QString> parameters{
        {QStringLiteral("招聘单位"), QStringLiteral("青湖市人社局")},
        {QStringLiteral("考试名称"), QStringLiteral("笔试准考证")},
        {QStringLiteral("咨询电话"), QStringLiteral("0471-1234567")},
        {QStringLiteral("考试须知10"), QStringLiteral("十")},
        {QStringLiteral("考试须知2"), QStringLiteral("二")},
        {QStringLiteral("考试须知1"), QStringLiteral("一")},
        {QStringLiteral("考试须知9"), QStringLiteral("九")},
        {QStringLiteral("考试须知"), QStringLiteral("no number")},
        {QStringLiteral("考试须知x"), QStringLiteral("not a number")},
        {QStringLiteral("考试须知 3"), QStringLiteral("a blank")},
        {QStringLiteral("考试日期"), QStringLiteral("2027年3月20日")},
    };
    const ticket::FormTexts texts = ticket::formTextsOf(parameters);
    EXPECT_EQ(texts.organisation, QStringLiteral("青湖市人社局"));
    EXPECT_EQ(texts.examination, QStringLiteral("笔试准考证"));
    EXPECT_EQ(texts.telephone, QStringLiteral("0471-1234567"));
    EXPECT_EQ(texts.rules, (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("九"), QStringLiteral("十")}));
}

TEST(FormTextsTest, MissingRowsLeaveEmptyPlaces)
{
    const ticket::FormTexts texts = ticket::formTextsOf({});
    // No rows at all give the same value as a default-constructed FormTexts, not an error.
    EXPECT_EQ(texts, ticket::FormTexts{});
}

class ReadParametersTest : public testsupport::EngineTest {};

TEST_P(ReadParametersTest, SampleRowsGiveTheFormItsTexts)
{
    database->loadSchema(true);
    QHash<QString, QString> parameters;
    ASSERT_TRUE(ticket::readParameters(*oper, &parameters));
    EXPECT_EQ(parameters.value(QStringLiteral("考试日期")), QStringLiteral("2027年3月20日"));
    const ticket::FormTexts texts = ticket::formTextsOf(parameters);
    EXPECT_EQ(texts.organisation, QStringLiteral("青湖市人力资源和社会保障局"));
    EXPECT_EQ(texts.examination, QStringLiteral("2027年公开招聘工作人员笔试准考证"));
    EXPECT_EQ(texts.telephone, QStringLiteral("0471-1234567"));
    // The fixed count stops the test here if rules are missing; with an empty list the loop below
    // would check nothing and pass. Rule i must begin with its own number, so rules[0] starts with
    // "1.".
    ASSERT_EQ(texts.rules.size(), 6);
    for (int i = 0; i < texts.rules.size(); ++i)
        EXPECT_TRUE(texts.rules[i].startsWith(QString::number(i + 1) + QLatin1Char('.'))) << texts.rules[i].toStdString();
}

TEST_P(ReadParametersTest, NullValueReadsAsNothing)
{
    // Loaded without the sample rows, so the row inserted next is the only one with this name.
    database->loadSchema(false);
    database->exec(QStringLiteral("INSERT INTO \"参数\" (\"名称\", \"值\") VALUES ('咨询电话', NULL)"));
    QHash<QString, QString> parameters;
    ASSERT_TRUE(ticket::readParameters(*oper, &parameters));
    // The key must be there although its value is NULL; the empty telephone below would look the
    // same if the row had been skipped.
    EXPECT_TRUE(parameters.contains(QStringLiteral("咨询电话")));
    EXPECT_EQ(ticket::formTextsOf(parameters).telephone, QString());
}

TEST_P(ReadParametersTest, TableThatCannotBeReadIsAFailureAndShowsNothing)
{
    // No schema is loaded in this test, so 参数 does not exist. The entry put in beforehand shows
    // that a failed read leaves the caller's hash as it was.
    QHash<QString, QString> parameters{{QStringLiteral("kept"), QStringLiteral("as it was")}};
    EXPECT_FALSE(ticket::readParameters(*oper, &parameters));
    EXPECT_EQ(parameters.value(QStringLiteral("kept")), QStringLiteral("as it was"));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

QUENMOOR_ON_BOTH_ENGINES(ReadParametersTest);

} // namespace
