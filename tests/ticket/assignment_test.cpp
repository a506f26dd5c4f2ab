// The ticket's values: the number format "00" of room and seat, the ticket
// number, the labels' texts and their order, and the join read on both engines.
#include "data/vbdboper.h"
#include "support/dbfixture.h"
#include "ticket/assignment.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// One input of ticket::twoDigits with its result. The name becomes part of the test's name, so it
// must be unique in the table and consist of letters and digits.
struct DigitsCase {
    const char* name;
    QString value;
    QString expected;
};

class TwoDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(TwoDigitsTest, WholeNumbersGetAtLeastTwoDigitsAndAnythingElseStaysAsStored)
{
    EXPECT_EQ(ticket::twoDigits(GetParam().value), GetParam().expected);
}

// The padding counts digits and not the sign, so -3 becomes -03, while a plus is dropped. Leading
// zeros shrink to what two digits need: 007 becomes 07. The 24-digit value is beyond any 64-bit
// integer and must still come through whole, which rules out a plain integer conversion. Whatever
// is not an optional sign followed by ASCII digits is returned untouched, blanks and full-width
// digits included.
const DigitsCase kDigits[] = {
    {"OneDigit", QStringLiteral("3"), QStringLiteral("03")},
    {"TwoDigits", QStringLiteral("12"), QStringLiteral("12")},
    {"ThreeDigitsNeverCut", QStringLiteral("105"), QStringLiteral("105")},
    {"Zero", QStringLiteral("0"), QStringLiteral("00")},
    {"LeadingZerosAsANumber", QStringLiteral("007"), QStringLiteral("07")},
    {"Negative", QStringLiteral("-3"), QStringLiteral("-03")},
    {"PlusSign", QStringLiteral("+4"), QStringLiteral("04")},
    {"ManyDigits", QStringLiteral("123456789012345678901234"), QStringLiteral("123456789012345678901234")},
    {"EmptyStaysEmpty", QString(), QString()},
    {"TextAsStored", QStringLiteral("A3"), QStringLiteral("A3")},
    {"DecimalAsStored", QStringLiteral("3.5"), QStringLiteral("3.5")},
    {"BlankAroundAsStored", QStringLiteral(" 3"), QStringLiteral(" 3")},
    {"SignAloneAsStored", QStringLiteral("-"), QStringLiteral("-")},
    {"FullWidthDigitsAsStored", QStringLiteral("３"), QStringLiteral("３")},
};

// The last argument names each case after its name field; otherwise failures would show only an
// index.
INSTANTIATE_TEST_SUITE_P(Values, TwoDigitsTest, ::testing::ValuesIn(kDigits),
                         [](const ::testing::TestParamInfo<DigitsCase>& p) { return std::string(p.param.name); });

struct NumberCase {
    const char* name;
    QString room;
    QString seat;
    QString expected;
};

class TicketNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TicketNumberTest, RoomAndSeatJoinedWithoutSeparator)
{
    EXPECT_EQ(ticket::ticketNumber(GetParam().room, GetParam().seat), GetParam().expected);
}

// Each half is formatted on its own as by twoDigits and then joined: 3 and 7 give 03 + 07 = 0307,
// and seat 105 is not cut, so room 12 gives 12105. A missing seat adds nothing at all, not 00, and
// a room that is no number goes in as stored.
const NumberCase kNumbers[] = {
    {"Room3Seat7", QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("0307")},
    {"Room12Seat105", QStringLiteral("12"), QStringLiteral("105"), QStringLiteral("12105")},
    {"Room1Seat5", QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0105")},
    {"NoSeat", QStringLiteral("1"), QString(), QStringLiteral("01")},
    {"RoomAsStored", QStringLiteral("B"), QStringLiteral("5"), QStringLiteral("B05")},
};

INSTANTIATE_TEST_SUITE_P(Values, TicketNumberTest, ::testing::ValuesIn(kNumbers),
                         [](const ::testing::TestParamInfo<NumberCase>& p) { return std::string(p.param.name); });

TEST(LabelTextsTest, TwelveTagsInTheOrderTheyAreFilled)
{
    ticket::Assignment row;
    row.name = QStringLiteral("张三丰");
    row.idNumber = QStringLiteral("150102199001011234");
    row.sex = QStringLiteral("男");
    row.ethnicGroup = QStringLiteral("汉族");
    row.paperLanguage = QStringLiteral("汉语");
    row.post = QStringLiteral("文秘岗");
    row.seat = QStringLiteral("5");
    row.room = QStringLiteral("1");
    row.place = QStringLiteral("第一中学");
    const auto texts = ticket::labelTexts(row, QStringLiteral("2027年3月20日"), QStringLiteral("上午"));
    QStringList tags;
    QStringList values;
    // Tags and values are split into two lists so that order and contents are checked apart and a
    // failure tells which of them is off.
    for (const auto& [tag, text] : texts) {
        tags << tag;
        values << text;
    }
    EXPECT_EQ(tags, (QStringList{QStringLiteral("姓名"), QStringLiteral("身份证号码"), QStringLiteral("性别"),
                                 QStringLiteral("民族"), QStringLiteral("试卷语言"), QStringLiteral("应聘岗位"),
                                 QStringLiteral("座位号"), QStringLiteral("准考证号"), QStringLiteral("考试地点"),
                                 QStringLiteral("考场号"), QStringLiteral("考试日期"), QStringLiteral("考试时间")}));
    // Room and seat keep their stored form in their own labels (5号座位, not 05号座位); only the ticket
    // number is padded, room 1 and seat 5 giving 0105.
    EXPECT_EQ(values, (QStringList{QStringLiteral("张三丰"), QStringLiteral("150102199001011234"), QStringLiteral("男"),
                                   QStringLiteral("汉族"), QStringLiteral("汉语"), QStringLiteral("文秘岗"),
                                   QStringLiteral("5号座位"), QStringLiteral("0105"), QStringLiteral("第一中学"),
                                   QStringLiteral("1号考场"), QStringLiteral("2027年3月20日"), QStringLiteral("上午")}));
}

TEST(LabelTextsTest, NullValuesReadAsNothing)
{
    // Seat and room labels keep their fixed endings even without a number. The ticket number falls
    // under the last branch: two empty halves join to an empty text.
    const auto texts = ticket::labelTexts(ticket::Assignment{}, QString(), QString());
    for (const auto& [tag, text] : texts) {
        if (tag == QStringLiteral("座位号"))
            EXPECT_EQ(text, QStringLiteral("号座位"));
        else if (tag == QStringLiteral("考场号"))
            EXPECT_EQ(text, QStringLiteral("号考场"));
        else
            EXPECT_EQ(text, QString()) << tag.toStdString();
    }
}

// ---- The join, on both engines ----

class ReadAssignmentTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // schema would be loaded although the test has been skipped.
        if (IsSkipped())
            return;
        database->loadSchema(true);
    }
    // Adds a row to 考生. roomKey and seat go into the statement unquoted, so they must be a number
    // or the word NULL; number and name are quoted but not escaped, so they must not contain a
    // quote. A null name is stored as NULL.
    void applicant(const QString& number, const QString& roomKey, const QString& seat, const QString& name)
    {
        database->exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\", \"考场编号\", \"座位号\") "
                                      "VALUES ('%1', 'x', %2, %3, %4)")
                           .arg(number, name.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(name),
                                roomKey, seat));
    }
};

TEST_P(ReadAssignmentTest, RowOfTheApplicantWithHisRoom)
{
    applicant(QStringLiteral("A1"), QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("李四"));
    // The second applicant shows that the row is picked by number and not just the first or last
    // one found.
    applicant(QStringLiteral("A2"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("王五"));
    ticket::Assignment row;
    ASSERT_EQ(ticket::readAssignment(*oper, QStringLiteral("A1"), &row), ticket::Lookup::Found);
    EXPECT_EQ(row.name, QStringLiteral("李四"));
    EXPECT_EQ(row.idNumber, QStringLiteral("A1"));
    EXPECT_EQ(row.seat, QStringLiteral("12"));
    EXPECT_EQ(row.room, QStringLiteral("3"));
    EXPECT_EQ(row.place, QStringLiteral("第一中学 教学楼二层201室"));
    // applicant() never fills this column, so it is NULL in the database.
    EXPECT_EQ(row.sex, QString()) << "a null reads as nothing";
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// B1 has no room and B2 points to a room that the loaded rows do not contain. Both give the same
// answer as an unknown applicant, so a caller cannot tell the three apart from the result.
TEST_P(ReadAssignmentTest, NoRoomNoSuchRoomAndNoSuchApplicantFindNothing)
{
    applicant(QStringLiteral("B1"), QStringLiteral("NULL"), QStringLiteral("5"), QStringLiteral("甲"));
    applicant(QStringLiteral("B2"), QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("乙"));
    ticket::Assignment row;
    EXPECT_EQ(ticket::readAssignment(*oper, QStringLiteral("B1"), &row), ticket::Lookup::NoRoom);
    EXPECT_EQ(ticket::readAssignment(*oper, QStringLiteral("B2"), &row), ticket::Lookup::NoRoom);
    EXPECT_EQ(ticket::readAssignment(*oper, QStringLiteral("nobody"), &row), ticket::Lookup::NoRoom);
}

TEST_P(ReadAssignmentTest, NumberIsABoundValue)
{
    applicant(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("丙"));
    ticket::Assignment row;
    // Pasted into the SQL, this text would make the condition true for every row and find C1, who
    // has a room. As a bound value it is merely a number that nobody has.
    EXPECT_EQ(ticket::readAssignment(*oper, QStringLiteral("x' OR '1'='1"), &row), ticket::Lookup::NoRoom);
}

TEST_P(ReadAssignmentTest, QueryThatCannotRunIsAFailureAndShowsNothing)
{
    // Without 考场 the join cannot run, so no applicant is needed here. The result must be Failed
    // and not NoRoom, and it is left to the caller to tell the user.
    database->exec(QStringLiteral("DROP TABLE \"考场\""));
    ticket::Assignment row;
    EXPECT_EQ(ticket::readAssignment(*oper, QStringLiteral("A1"), &row), ticket::Lookup::Failed);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

QUENMOOR_ON_BOTH_ENGINES(ReadAssignmentTest);

} // namespace
