// The configuration cipher and its generator, against vectors worked out by
// hand from the generator's rules.
#include "util/basicrng.h"
#include "util/codepage.h"
#include "util/vbencrypt.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>
#include <stdexcept>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The 95 characters from space to '~' are the cipher's whole alphabet. Used as a text, they also
// compare 95 successive draws of a keystream.
QString allPrintable()
{
    QString text;
    for (int c = 32; c <= 126; ++c)
        text += QChar(c);
    return text;
}

class CipherTest : public ::testing::Test {
protected:
    // Key characters enter the seed through their ANSI codes, so the expected seeds of Chinese
    // keys hold only under code page 936. The setting is shared by the process and is therefore
    // made before each test.
    void SetUp() override { ASSERT_TRUE(codepage::setCurrent(936)); }
    const VBEncrypt& cipher = VBEncrypt::instance();
};

// ---- The generator ----

struct DrawCase {
    const char* name;
    qint32 seed;
    std::vector<double> values;
};

void PrintTo(const DrawCase& c, std::ostream* os)
{
    *os << c.name;
}

class GeneratorVectors : public ::testing::TestWithParam<DrawCase> {};

// The order reset, then seed matters: seeding keeps the low byte of the current state, so without
// the reset the earlier draw would show in the values.
TEST_P(GeneratorVectors, ResetThenSeedGivesTheRuntimesValues)
{
    const DrawCase& c = GetParam();
    BasicRng rng;
    rng.nextState(); // whatever came before must not matter
    rng.reset();
    rng.seed(c.seed);
    // The expected values carry seven decimals, so rounding alone can put them up to 5e-8 away
    // from the exact draw.
    for (std::size_t i = 0; i < c.values.size(); ++i)
        EXPECT_NEAR(rng.next(), c.values[i], 5e-8) << "draw " << i;
}

INSTANTIATE_TEST_SUITE_P(
    BasicRng, GeneratorVectors,
    ::testing::Values(DrawCase{"SeedOne", 1, {0.3335753, 0.0681639, 0.5938293, 0.7660395, 0.1892894}},
                      DrawCase{"SeedZero", 0, {0.3328429, 0.3203611}}),
    [](const ::testing::TestParamInfo<DrawCase>& p) { return std::string(p.param.name); });

TEST(BasicRng, ResetGivesTheFixedStartingState)
{
    BasicRng a;
    a.reset();
    EXPECT_EQ(a.state(), 0x395886u);
    BasicRng b;
    // Draws and a seed move b well away from a fresh generator, so the check shows that reset
    // discards both.
    for (int i = 0; i < 17; ++i)
        b.nextState();
    b.seed(12345);
    b.reset();
    EXPECT_EQ(b.state(), 0x395886u);
}

TEST(BasicRng, SeedMixesTheDoublesUpperHalfIntoTheMiddleBits)
{
    // The state after reset is 0x395886; seeding keeps its low byte only.
    // 1.0 is 0x3FF00000 00000000: (0x0000 ^ 0x3FF0) << 8 = 0x3FF000.
    BasicRng rng;
    rng.reset();
    rng.seed(1);
    EXPECT_EQ(rng.state(), 0x3FF086u);
    // 0.0 has all bits clear: the middle 16 bits go to zero.
    rng.reset();
    // Without the reset before it, this seed would keep whatever low byte the state had. Seeding
    // alone does not fix the whole state.
    rng.seed(0);
    EXPECT_EQ(rng.state(), 0x000086u);
    // -1.0 is 0xBFF00000 00000000: (0x0000 ^ 0xBFF0) << 8.
    rng.reset();
    rng.seed(-1);
    EXPECT_EQ(rng.state(), 0xBFF086u);
}

TEST(BasicRng, ScaledDrawIsTheExactIntegerPart)
{
    // State 0xFFFFFF times 96 is 1,610,612,640 / 2^24 = 95.99999428: r = 95, never 96.
    BasicRng a;
    BasicRng b;
    a.reset();
    b.reset();
    // Both generators start from the same state and move in step. The comparison therefore also
    // requires that nextScaled takes exactly one state per call; a second one would break the
    // match in later rounds.
    for (int i = 0; i < 1000; ++i) {
        const quint32 r = a.nextScaled(96);
        const quint32 state = b.nextState();
        EXPECT_EQ(r, (static_cast<quint64>(state) * 96) >> 24);
        EXPECT_LT(r, 96u);
    }
}

// ---- KeySeed ----

struct SeedCase {
    const char* name;
    const char* key;
    qint32 seed;
};

void PrintTo(const SeedCase& c, std::ostream* os)
{
    *os << c.name;
}

// CipherTest already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class KeySeeds : public CipherTest, public ::testing::WithParamInterface<SeedCase> {};

// Each character's code is multiplied by two powers of two that depend on its position, and all
// products are XORed. The first character uses the same power twice, so it cancels itself: "AB"
// and "ZB" both give 8448 XOR 540672 = 549120.
TEST_P(KeySeeds, XorOfTheTwoShiftedCodes)
{
    const SeedCase& c = GetParam();
    EXPECT_EQ(cipher::keySeed(u(c.key)), c.seed);
}

INSTANTIATE_TEST_SUITE_P(
    VBEncrypt, KeySeeds,
    ::testing::Values(SeedCase{"EmptyKey", "", 0},
                      SeedCase{"OneCharacter", "Q", 0},
                      SeedCase{"OneChineseCharacter", "中", 0},
                      // 'B' = 66: 66 * 2^7 XOR 66 * 2^13 = 8448 XOR 540672.
                      SeedCase{"TwoCharacters", "AB", 549120},
                      SeedCase{"FirstCharacterDoesNotCount", "ZB", 549120},
                      SeedCase{"DefaultConfigurationKey", "QZRVT", 4805576},
                      // Codes -10544 (D6D0) and -14908 (C5C4) under code page 936.
                      SeedCase{"ChineseKey", "中文", 104849920},
                      SeedCase{"NegativeCodeThatStillFits", "ABCD中", 308744}),
    [](const ::testing::TestParamInfo<SeedCase>& p) { return std::string(p.param.name); });

// A double-byte code is negative and large, so its position in the key decides whether it fits. As
// the fifth character, -10544 * 2^9 = -5398528 is in range; one place later the product is not.
TEST_F(CipherTest, KeyCharacterWhoseShiftedCodeLeavesTheSignedRangeOverflows)
{
    // The sixth character is shifted by 2^19: -10544 * 2^19 is below -2^31.
    EXPECT_THROW(cipher.Encrypt(QStringLiteral("x"), u("ABCDE中")), std::overflow_error);
    // Deciphering derives its seed from the key in the same way, so it must refuse the same keys.
    EXPECT_THROW(cipher.UnEncrypt(QStringLiteral("x"), u("ABCDE中")), std::overflow_error);
    EXPECT_NO_THROW(cipher.Encrypt(QStringLiteral("x"), u("ABCD中")));
}

TEST_F(CipherTest, ByteCodesAlwaysFit)
{
    // 23 characters reach every shift of both sequences, 2^22 included.
    const QString key(23, QLatin1Char('~'));
    // The largest product here is 126 * 2^22 = 528,482,304. Even code 255 would give
    // 1,069,547,520, still below 2^31.
    EXPECT_NO_THROW(cipher::keySeed(key));
}

// The limit is inclusive: 32767 characters pass and 32768 throw, for the text in both directions
// and for the key.
TEST_F(CipherTest, TextsAndKeysLongerThan32767Overflow)
{
    const QString limit(32767, QLatin1Char('a'));
    const QString over(32768, QLatin1Char('a'));
    EXPECT_EQ(cipher.Encrypt(limit, QStringLiteral("k")).size(), 32767);
    EXPECT_THROW(cipher.Encrypt(over, QStringLiteral("k")), std::overflow_error);
    EXPECT_THROW(cipher.UnEncrypt(over, QStringLiteral("k")), std::overflow_error);
    // The key holds only 'a', whose products fit at every shift, so the exception must come from
    // the key's length and not from its seed.
    EXPECT_THROW(cipher.Encrypt(QStringLiteral("a"), over), std::overflow_error);
}

// ---- Known enciphered texts ----

struct KnownCase {
    const char* name;
    const char* plain;
    const char* key;
    const char* enciphered;
};

void PrintTo(const KnownCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnownTexts : public CipherTest, public ::testing::WithParamInterface<KnownCase> {};

// Each draw shifts one character forward, wrapping within the 95 printable ones. The first draw
// under "QZRVT" is 55: '1' is 49 and becomes 104, 'h', while 'Q' is 81, reaches 136, passes 126
// and becomes 136 - 95 = 41, ')'. Deciphering takes 55 off again and adds 95 where the result
// falls below 32.
TEST_P(KnownTexts, EncipherAndDecipher)
{
    const KnownCase& c = GetParam();
    // The shift depends on the position alone, not on earlier characters. That is why "Quenmoor
    // Pass 1!" and "quenmoor" differ only in their first enciphered character over their common
    // length.
    EXPECT_EQ(cipher.Encrypt(u(c.plain), u(c.key)), u(c.enciphered));
    EXPECT_EQ(cipher.UnEncrypt(u(c.enciphered), u(c.key)), u(c.plain));
}

// One-character keys give seed 0, whose draws 0.3328429, 0.3203611, 0.0872375,
// 0.5358149, 0.1299632 make r = 31, 30, 8, 51, 12: 'A' + 31 = '`', 'B' + 30 = '`',
// 'C' + 8 = 'K', 'D' + 51 = 'w', 'E' + 12 = 'Q'. Draw 27 of that stream gives
// r = 95, which must leave its character unchanged.
INSTANTIATE_TEST_SUITE_P(
    VBEncrypt, KnownTexts,
    ::testing::Values(KnownCase{"ByHandSeedZero", "ABCDE", "K", "``KwQ"},
                      KnownCase{"ByHandEmptyKey", "ABCDE", "", "``KwQ"},
                      KnownCase{"ShiftOf95KeepsTheCharacter", "AAAAAAAAAAAAAAAAAAAAAAAAAAAA", "K",
                                "`_ItM>])ZpK`'.k31#kPLc@Ce]]A"},
                      KnownCase{"Server", "127.0.0.1", "QZRVT", "h9TR9b4,9"},
                      KnownCase{"Login", "sa", "QZRVT", "Kh"},
                      KnownCase{"Password", "Quenmoor Pass 1!", "QZRVT", ")|#3vDsp(#4IFvoe"},
                      KnownCase{"Catalogue", "quenmoor", "QZRVT", "I|#3vDsp"},
                      KnownCase{"EmptyText", "", "QZRVT", ""}),
    [](const ::testing::TestParamInfo<KnownCase>& p) { return std::string(p.param.name); });

// ---- Round trips and dropped characters ----

struct RoundCase {
    const char* name;
    // A QString, not a char pointer like the key, since some texts are built at run time, such as
    // the 32767 letters of LongestText.
    QString text;
    const char* key;
};

void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTrips : public CipherTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(RoundTrips, PrintableTextComesBackAndStaysPrintable)
{
    const RoundCase& c = GetParam();
    const QString enciphered = cipher.Encrypt(c.text, u(c.key));
    // The texts hold printable characters only, so none is dropped and the length must stay. An
    // ASSERT, because the later checks mean little if it does not.
    ASSERT_EQ(enciphered.size(), c.text.size());
    // Enciphered text has to stay within 32 to 126: deciphering leaves out any other character,
    // and the round trip would then lose it.
    for (QChar ch : enciphered) {
        EXPECT_GE(ch.unicode(), 32);
        EXPECT_LE(ch.unicode(), 126);
    }
    EXPECT_EQ(cipher.UnEncrypt(enciphered, u(c.key)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    VBEncrypt, RoundTrips,
    ::testing::Values(RoundCase{"WholeAlphabet", allPrintable(), "QZRVT"},
                      RoundCase{"WholeAlphabetReversedKey", allPrintable(), "TVRZQ"},
                      RoundCase{"SpacesAtTheEnds", QStringLiteral("  pass word  "), "QZRVT"},
                      RoundCase{"ChineseKey", QStringLiteral("Server=db;Port=1433"), "中文密钥"},
                      RoundCase{"EmptyKey", QStringLiteral("~~~   ~~~"), ""},
                      RoundCase{"LongKey", QStringLiteral("quenmoor"), "abcdefghijklmnopqrstuvwxyz0123456789"},
                      RoundCase{"LongestText", QString(32767, QLatin1Char('z')), "QZRVT"}),
    [](const ::testing::TestParamInfo<RoundCase>& p) { return std::string(p.param.name); });

struct DropCase {
    const char* name;
    QString text;
    // The text with its dropped characters taken out, which is all that a round trip can bring
    // back.
    QString kept;
};

void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
}

class DroppedCharacters : public CipherTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedCharacters, AreLeftOutAndDrawNothing)
{
    const DropCase& c = GetParam();
    const QString key = QStringLiteral("QZRVT");
    const QString enciphered = cipher.Encrypt(c.text, key);
    // Equality shows that a dropped character uses no draw. If the tab in "a\tb" took one, 'b'
    // would be shifted by the third draw instead of the second, and the two results would differ.
    EXPECT_EQ(enciphered, cipher.Encrypt(c.kept, key));
    EXPECT_EQ(cipher.UnEncrypt(enciphered, key), c.kept);
    // Deciphering drops them too, without drawing.
    EXPECT_EQ(cipher.UnEncrypt(c.text, key), cipher.UnEncrypt(c.kept, key));
}

INSTANTIATE_TEST_SUITE_P(
    VBEncrypt, DroppedCharacters,
    ::testing::Values(DropCase{"Tab", QStringLiteral("a\tb"), QStringLiteral("ab")},
                      DropCase{"LineEnds", QStringLiteral("\r\nserver\r\n"), QStringLiteral("server")},
                      DropCase{"ControlAndDelete", QStringLiteral("x") + QChar(1) + QChar(127) + QStringLiteral("y"),
                               QStringLiteral("xy")},
                      DropCase{"ChineseCatalogue", u("考试db2024"), QStringLiteral("db2024")},
                      DropCase{"OnlyDropped", u("\t中\n"), QString()}),
    [](const ::testing::TestParamInfo<DropCase>& p) { return std::string(p.param.name); });

// ---- Keystreams ----

TEST_F(CipherTest, EveryOneCharacterKeyAndTheEmptyKeyShareOneKeystream)
{
    const QString text = allPrintable();
    const QString expected = cipher.Encrypt(text, QString());
    // A single character has both its products at the same power, and a value XORed with itself is
    // 0. The seed is thus 0 whatever the code, as it is for the empty key.
    for (int c = 1; c <= 255; ++c) {
        const QString key(QChar{static_cast<char16_t>(c)});
        EXPECT_EQ(cipher.Encrypt(text, key), expected) << "key code " << c;
    }
    EXPECT_EQ(cipher.Encrypt(text, u("中")), expected);
}

TEST_F(CipherTest, KeysDifferingOnlyInTheFirstCharacterShareOneKeystream)
{
    const QString text = allPrintable();
    EXPECT_EQ(cipher.Encrypt(text, QStringLiteral("QZRVT")), cipher.Encrypt(text, QStringLiteral("#ZRVT")));
    // The keys differ only in their last character, which does count. This guards against a
    // keySeed that ignores more than the first one.
    EXPECT_NE(cipher.Encrypt(text, QStringLiteral("QZRVT")), cipher.Encrypt(text, QStringLiteral("QZRVU")));
}

TEST_F(CipherTest, EachCallStartsAfresh)
{
    const QString first = cipher.Encrypt(QStringLiteral("127.0.0.1"), QStringLiteral("QZRVT"));
    // The results of these two calls are not needed. They use the shared instance with other keys
    // so that any generator state left behind would show in the next comparison.
    cipher.Encrypt(allPrintable(), QStringLiteral("other"));
    cipher.UnEncrypt(allPrintable(), QStringLiteral("another"));
    // A newly built object must agree with the shared one, so the result depends on the text and
    // key alone.
    EXPECT_EQ(VBEncrypt().Encrypt(QStringLiteral("127.0.0.1"), QStringLiteral("QZRVT")), first);
}

// Deciphering with a wrong key raises no error, because every shift leads to another printable
// character. Callers cannot tell from the result's length or from an exception that the key was
// wrong.
TEST_F(CipherTest, AWrongKeyGivesAnotherTextOfTheSameLength)
{
    const QString enciphered = cipher.Encrypt(QStringLiteral("Quenmoor Pass 1!"), QStringLiteral("QZRVT"));
    const QString wrong = cipher.UnEncrypt(enciphered, QStringLiteral("QZRVX"));
    EXPECT_EQ(wrong.size(), enciphered.size());
    EXPECT_NE(wrong, QStringLiteral("Quenmoor Pass 1!"));
}

TEST(VBEncryptInstance, IsShared)
{
    EXPECT_EQ(&VBEncrypt::instance(), &VBEncrypt::instance());
}

} // namespace
