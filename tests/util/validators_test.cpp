// VBString's validators: e-mail shape and ID-card numbers.
#include "util/vbstring.h"

#include "util/validators.h"

#include <gtest/gtest.h>

#include <ostream>

// Checks which e-mail addresses and ID-card numbers VBString accepts, and the check character that
// validators computes for a card number. Rows of a text and a yes or no answer go through the
// shared VBString object, and each body also confirms that the text is unchanged. The calculation
// is tested directly as well, so a failure can be traced either to the arithmetic or to the rules
// on length and digits around it. The last test tries every possible ending on one number. QString
// values are printed as quoted text in failure messages.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Serves both tables, since each validator takes one text and answers yes or no.
struct CheckCase {
    const char* name;
    QString text;
    bool accepted;
};

// Row names must be unique within their table and hold only letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<CheckCase>& row)
{
    return row.param.name;
}

class IsEmailTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(IsEmailTest, AcceptsOnlyTheShapeOfAnAddress)
{
    // A copy apart from the row, so that the comparison after the call would reveal a change to
    // the argument.
    const QString email = GetParam().text;
    EXPECT_EQ(VBString::instance().IsEmail(email), GetParam().accepted);
    EXPECT_EQ(email, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsEmailTest,
    ::testing::Values(
        CheckCase{"Plain", "user@example.com", true},
        CheckCase{"TwoLetterEnding", "user@example.cn", true},
        CheckCase{"ThreeLetterEnding", "zhang.san@mail.gov.org", true},
        CheckCase{"UpperCasePasses", "USER@EXAMPLE.COM", true},
        CheckCase{"DigitsUnderscoreHyphen", "a_1-b@x-2.c_d.cn", true},
        CheckCase{"AllDigits", "1@2.34", true},
        CheckCase{"OneLetterEnding", "user@example.c", false},
        CheckCase{"FourLetterEnding", "user@example.info", false},
        CheckCase{"EndingCountsAfterTheLastDot", "user@a.info.c", false},
        CheckCase{"DoubleDotInLocalPart", "a..b@example.com", false},
        CheckCase{"DoubleDotInDomain", "user@example..com", false},
        CheckCase{"LocalPartBeginsWithDot", ".user@example.com", false},
        CheckCase{"LocalPartEndsWithDot", "user.@example.com", false},
        CheckCase{"DomainBeginsWithDot", "user@.example.com", false},
        CheckCase{"DomainEndsWithDot", "user@example.com.", false},
        CheckCase{"DomainWithoutDot", "user@examplecom", false},
        CheckCase{"EmptyLocalPart", "@example.com", false},
        CheckCase{"EmptyDomain", "user@", false},
        CheckCase{"NoAt", "user.example.com", false},
        CheckCase{"TwoAts", "a@b@example.com", false},
        CheckCase{"Empty", "", false},
        CheckCase{"Space", "user name@example.com", false},
        CheckCase{"SurroundingSpace", " user@example.com", false},
        CheckCase{"Plus", "user+tag@example.com", false},
        CheckCase{"Chinese", QString::fromUtf16(u"\u7528\u6237@example.com"), false},
        // Only ASCII letters are folded: the Kelvin sign does not pass as a k.
        CheckCase{"KelvinSignIsNotALetterK", QString::fromUtf16(u"\u212A@example.com"), false},
        CheckCase{"DottedCapitalIIsNotAnI", QString::fromUtf16(u"\u0130@example.com"), false}),
    caseName);

// 11010519491231002 has check character X; 11010519900100003 has 1 (remainder 0);
// 11010519900100008 has 2 (remainder 10); 44030819900101123 has 9.
class IsIdentityCardIdTest : public ::testing::TestWithParam<CheckCase> {};

// Eighteen characters are 17 digits and a check character. The form with fifteen digits has no
// check character, so there only length and digits count.
TEST_P(IsIdentityCardIdTest, ChecksLengthAndCheckCharacter)
{
    const QString id = GetParam().text;
    EXPECT_EQ(VBString::instance().isIdentityCardId(id), GetParam().accepted);
    EXPECT_EQ(id, GetParam().text);
}

// For 11010519491231002 the weighted sum is 167, which leaves 2 when divided by 11 and calls for
// X. For 44030819900101123 it is 212, which leaves 3 and calls for 9, so both 8 and X are refused.
// A lower-case x does not stand in for X.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsIdentityCardIdTest,
    ::testing::Values(
        CheckCase{"CheckCharacterX", "11010519491231002X", true},
        CheckCase{"LowerCaseXRefused", "11010519491231002x", false},
        CheckCase{"OtherCheckCharacterRefused", "110105194912310021", false},
        CheckCase{"RemainderZeroGivesOne", "110105199001000031", true},
        CheckCase{"RemainderTenGivesTwo", "110105199001000082", true},
        CheckCase{"Digit", "440308199001011239", true},
        CheckCase{"WrongDigit", "440308199001011238", false},
        CheckCase{"XWhereADigitIsDue", "44030819900101123X", false},
        CheckCase{"FifteenDigitsAccepted", "110105491231002", true},
        CheckCase{"FifteenDigitsAnyNumber", "999999999999999", true},
        CheckCase{"Seventeen", "11010519491231002", false},
        CheckCase{"Nineteen", "11010519491231002X1", false},
        CheckCase{"Empty", "", false},
        // A body that is not all digits is not a number at all.
        CheckCase{"LetterInTheBody", "1101051949123100AX", false},
        CheckCase{"SpaceInTheBody", "11010519491231 02X", false},
        CheckCase{"FullWidthDigitInTheBody", QString::fromUtf16(u"\uFF11" "1010519491231002X"), false},
        CheckCase{"LetterInTheShortForm", "11010549123100A", false},
        CheckCase{"ShortFormWithX", "11010549123100X", false}),
    caseName);

TEST(IdCardCheckCharacterTest, WeightedSumModuloEleven)
{
    EXPECT_EQ(validators::idCardCheckCharacter(QStringLiteral("11010519491231002")), QChar(u'X'));
    EXPECT_EQ(validators::idCardCheckCharacter(QStringLiteral("11010519900100003")), QChar(u'1'));
    EXPECT_EQ(validators::idCardCheckCharacter(QStringLiteral("11010519900100008")), QChar(u'2'));
    // All zeros give a sum of 0 whatever the weights are, which fixes the character for remainder
    // 0.
    EXPECT_EQ(validators::idCardCheckCharacter(QStringLiteral("00000000000000000")), QChar(u'1'));
    // A text that is not 17 characters long gives a null character and no exception, so a caller
    // has to test for it.
    EXPECT_TRUE(validators::idCardCheckCharacter(QStringLiteral("1234")).isNull());
}

TEST(IdCardCheckCharacterTest, EveryLastCharacterButTheRightOneIsRefused)
{
    const QString body = QStringLiteral("44030819900101123");
    // Both cases of X are among the twelve endings, though neither is right for this number.
    for (QChar last : QStringLiteral("0123456789Xx")) {
        // Exactly one ending may pass. The loop would therefore also expose a validator that
        // ignored the last character.
        const bool right = last == u'9';
        EXPECT_EQ(VBString::instance().isIdentityCardId(body + last), right) << last.toLatin1();
    }
}

} // namespace
