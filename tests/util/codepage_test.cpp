// The ANSI code page setting and its conversions.
#include "util/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr char16_t kZhong = u'\u4E2D';   // GBK D6 D0
constexpr char16_t kEAcute = u'\u00E9';  // GBK A8 A6, 1252 E9
constexpr char16_t kThaiKoKai = u'\u0E01'; // not in GBK
constexpr char16_t kLoneHighSurrogate = u'\xD800';

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(codepage::setCurrent(936)); }
    // The code page is a setting of the whole process. Without this, the test that switches to
    // 1252 would leave it in force for whatever runs next.
    void TearDown() override { codepage::setCurrent(936); }
};

struct CodeCase {
    const char* name;
    char16_t unit;
    // A double-byte code is read as a signed 16-bit number, so D6D0 is 54992 - 65536 = -10544.
    // Single-byte codes stay positive, the euro's 0x80 included.
    int code;
};

class AnsiCodeUnder936 : public CodePageTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(AnsiCodeUnder936, GivesTheSignedCode)
{
    EXPECT_EQ(codepage::ansiCode(QChar(GetParam().unit)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiCodeUnder936,
    ::testing::Values(CodeCase{"Nul", u'\0', 0}, CodeCase{"AsciiLetter", u'A', 65},
                      CodeCase{"Tilde", u'~', 126},
                      CodeCase{"ChineseIsNegative", kZhong, 0xD6D0 - 0x10000},
                      CodeCase{"LatinLetterIsDoubleByteInGbk", kEAcute, 0xA8A6 - 0x10000},
                      CodeCase{"EuroIsTheSingleByte80", u'\u20AC', 0x80},
                      CodeCase{"UnrepresentableIsQuestionMark", kThaiKoKai, 63},
                      CodeCase{"LoneSurrogateIsQuestionMark", kLoneHighSurrogate, 63}),
    [](const ::testing::TestParamInfo<CodeCase>& row) { return std::string(row.param.name); });

TEST_F(CodePageTest, DefaultIsGbk)
{
    EXPECT_EQ(codepage::current(), 936);
}

TEST_F(CodePageTest, FromAnsiCodeTakesSignedAndUnsignedDoubleByteCodes)
{
    // The same character is reached from the signed -10544 and the unsigned 54992, so callers may
    // pass either form.
    EXPECT_EQ(codepage::fromAnsiCode(0xD6D0 - 0x10000), QString(QChar(kZhong)));
    EXPECT_EQ(codepage::fromAnsiCode(0xD6D0), QString(QChar(kZhong)));
    EXPECT_EQ(codepage::fromAnsiCode(65), QStringLiteral("A"));
    EXPECT_EQ(codepage::fromAnsiCode(0), QString(QChar(u'\0')));
}

TEST_F(CodePageTest, FromAnsiCodeOfAnInvalidCodeIsEmpty)
{
    EXPECT_TRUE(codepage::fromAnsiCode(0x81).isEmpty()) << "a lead byte alone";
    EXPECT_TRUE(codepage::fromAnsiCode(0xFF).isEmpty());
    // 65536 and -32769 lie one step outside the unsigned and the signed 16-bit range. They must
    // not be cut down to a valid code.
    EXPECT_TRUE(codepage::fromAnsiCode(65536).isEmpty());
    EXPECT_TRUE(codepage::fromAnsiCode(-32769).isEmpty());
}

TEST_F(CodePageTest, AnsiCodeAndFromAnsiCodeAreInverseOnEveryRepresentableUnit)
{
    for (int unit = 1; unit < 0x10000; ++unit) {
        const QChar c(static_cast<char16_t>(unit));
        const int code = codepage::ansiCode(c);
        // The code of '?' also stands for every unit that the code page lacks. Such units cannot
        // be decoded back and are passed over; the real question mark is still checked.
        if (code == '?' && unit != '?')
            continue;
        // Several units may share one code (best-fit mappings); the code must still decode
        // to a unit that encodes back to the same code.
        const QString back = codepage::fromAnsiCode(code);
        // ASSERT ends the loop at the first bad unit, so one fault does not give thousands of
        // messages. It also protects the at(0) below from an empty string.
        ASSERT_EQ(back.size(), 1) << "unit " << unit;
        ASSERT_EQ(codepage::ansiCode(back.at(0)), code) << "unit " << unit;
    }
}

TEST_F(CodePageTest, ToAnsiReplacesEachUnrepresentableUnitByOneQuestionMark)
{
    const QString text = QString(QChar(kZhong)) + QChar(kThaiKoKai) + QStringLiteral("A") +
                         QString::fromUtf16(u"\U0001F600"); // two surrogate halves
    // The replacement works on UTF-16 units, not on whole characters, so the emoji outside the
    // basic plane yields two question marks.
    EXPECT_EQ(codepage::toAnsi(text), QByteArray("\xD6\xD0?A??"));
}

TEST_F(CodePageTest, FromAnsiMarksInvalidBytesAndDecodesTheRest)
{
    // The literal is split before "A" because 'A' is a hexadecimal digit and would otherwise be
    // read as part of the \xD0 escape.
    EXPECT_EQ(codepage::fromAnsi(QByteArray("\xD6\xD0" "A")), QString(QChar(kZhong)) + QStringLiteral("A"));
    EXPECT_EQ(codepage::fromAnsi(QByteArray("A\xD6")), QStringLiteral("A") + QChar(u'\xFFFD'))
        << "a lead byte cut off at the end";
    EXPECT_EQ(codepage::fromAnsi(QByteArray()), QString());
}

// One letter shows the change of width: é is the two bytes A8 A6 under 936 and the single byte E9
// under 1252, where the Chinese character has no code at all.
TEST_F(CodePageTest, SwitchingTheCodePageChangesCodesAndWidthClass)
{
    ASSERT_TRUE(codepage::setCurrent(1252));
    EXPECT_EQ(codepage::current(), 1252);
    EXPECT_EQ(codepage::ansiCode(QChar(kEAcute)), 0xE9);
    EXPECT_EQ(codepage::ansiCode(QChar(kZhong)), 63);
    EXPECT_EQ(codepage::toAnsi(QString(QChar(kEAcute))), QByteArray("\xE9"));
    EXPECT_EQ(codepage::fromAnsiCode(0xE9), QString(QChar(kEAcute)));
}

TEST_F(CodePageTest, UnknownCodePageIsRefusedAndKeepsTheCurrentOne)
{
    EXPECT_FALSE(codepage::setCurrent(12345));
    EXPECT_FALSE(codepage::setCurrent(0));
    EXPECT_FALSE(codepage::setCurrent(-936));
    EXPECT_EQ(codepage::current(), 936);
}

// The environment is read once, at first use, so each case runs in a fresh process.
int currentWithEnvironment(const char* value)
{
    // Called only inside EXPECT_EXIT, so the variable is changed in the child process and the
    // parent's environment stays as it was.
    setenv("QUENMOOR_CODEPAGE", value, 1);
    return codepage::current();
}

// A plain TEST without the fixture: the child runs the test from its start, and a setCurrent in
// SetUp would come before the environment is set.
TEST(CodePageEnvironmentTest, SettingAtFirstUseSelectsTheCodePage)
{
    // The threadsafe style starts the test program anew for the child. A plain fork would inherit
    // a code page that the parent had already settled.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The comparison is made in the child and travels back as its exit status. The empty pattern
    // accepts whatever it prints.
    EXPECT_EXIT(std::exit(currentWithEnvironment("1252") == 1252 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(CodePageEnvironmentTest, UnknownSettingFallsBackToGbk)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(currentWithEnvironment("777") == 936 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(currentWithEnvironment("not a number") == 936 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
