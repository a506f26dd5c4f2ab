// VBMD5: standard MD5 over the low byte of each UTF-16 code unit.
#include "util/vbmd5.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

struct DigestCase {
    const char* name;
    // A QString carries its own length, so a text may contain NUL or be empty.
    QString text;
    const char* digest;
};

class Md5Vectors : public ::testing::TestWithParam<DigestCase> {};

// Comparing whole texts also fixes the form of the result: lowercase digits without separators.
TEST_P(Md5Vectors, GivesTheKnownDigest)
{
    EXPECT_EQ(VBMD5().MD5(GetParam().text), QString::fromLatin1(GetParam().digest));
}

// RFC 1321 appendix A.5, the ticket number of room 01 seat 02, and the block
// boundaries: 55 bytes fit one block with the padding, 56 need a second one.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321AndBlocks, Md5Vectors,
    ::testing::Values(
        DigestCase{"Empty", QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        DigestCase{"A", QStringLiteral("a"), "0cc175b9c0f1b6a831c399e269772661"},
        DigestCase{"Abc", QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        DigestCase{"MessageDigest", QStringLiteral("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
        DigestCase{"Alphabet", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b"},
        DigestCase{"AlphaNumeric",
                   QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                   "d174ab98d277d9f5a5611c2c9f419d9f"},
        DigestCase{"EightyDigits",
                   QStringLiteral("1234567890").repeated(8), "57edf4a22be3c955ac49da2e2107b67a"},
        DigestCase{"TicketNumber0102", QStringLiteral("0102"), "d81b9ce93c866abb7f0feb747d88868c"},
        DigestCase{"OneBlock55", QStringLiteral("a").repeated(55), "ef1772b6dff9a122358552954ad0df65"},
        DigestCase{"TwoBlocks56", QStringLiteral("a").repeated(56), "3b0c8ac703f828b04c6c197006d17218"},
        DigestCase{"FullBlock64", QStringLiteral("a").repeated(64), "014842d480b571495a4a0363793f7367"},
        DigestCase{"LatinSmallEAcuteIsByteE9", QString(QChar(u'\u00E9')), "3406877694691ddd1dfb0aca54681407"}),
    [](const ::testing::TestParamInfo<DigestCase>& row) { return std::string(row.param.name); });

// Pairs of texts that must share a digest. They are compared with each other, so no expected
// digest is needed.
struct LowByteCase {
    const char* name;
    QString wide;
    QString narrow;
};

class Md5LowByte : public ::testing::TestWithParam<LowByteCase> {};

// Equal digests mean that the high byte was dropped before hashing, and not encoded as UTF-8 or
// turned into a question mark.
TEST_P(Md5LowByte, OnlyTheLowByteOfEachUnitCounts)
{
    EXPECT_EQ(VBMD5().MD5(GetParam().wide), VBMD5().MD5(GetParam().narrow));
}

// 4E2D keeps 2D, the hyphen. In the mixed text 0141 gives 41 (A), b stays, and 0163 gives 63 (c),
// hence "Abc". Texts whose low bytes include 00 show that such a byte still counts, and the
// explicit length keeps fromUtf16 from stopping at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Units, Md5LowByte,
    ::testing::Values(
        LowByteCase{"ChineseZhongIsHyphen", QString(QChar(u'\u4E2D')), QStringLiteral("-")},
        LowByteCase{"MixedText", QString::fromUtf16(u"\u0141b\u0163"), QStringLiteral("Abc")},
        // U+1F600 is D83D DE00: two units, low bytes 3D and 00.
        LowByteCase{"SurrogatePairIsTwoBytes", QString::fromUtf16(u"\U0001F600"), QString::fromUtf16(u"=\u0000", 2)},
        LowByteCase{"NulCounts", QString::fromUtf16(u"\u0100", 1), QString(QChar(u'\0'))}),
    [](const ::testing::TestParamInfo<LowByteCase>& row) { return std::string(row.param.name); });

// One zero byte is a message of length 1. Code that stopped at the first NUL would give both texts
// the digest of the empty message.
TEST(Md5Test, NulIsPartOfTheMessage)
{
    EXPECT_NE(VBMD5().MD5(QString(QChar(u'\0'))), VBMD5().MD5(QString()));
}

// Leading zeros must be kept for each byte, or some digests would come out shorter than 32 digits.
TEST(Md5Test, ResultIsAlways32LowercaseHexDigits)
{
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    // The lengths run from 0 to 1000 units. The longest needs 16 blocks of 64 bytes, since 1000
    // bytes plus at least 9 of padding and length exceed 15 blocks.
    for (const QString& text : {QString(), QStringLiteral("A"), QString::fromUtf16(u"\u4E2D\u6587"),
                                QStringLiteral("x").repeated(1000)})
        EXPECT_TRUE(shape.match(VBMD5().MD5(text)).hasMatch()) << text.toStdString();
}

// One object hashes three times. If state from "abc" stayed in it, the second digest of "0102"
// would differ from the first.
TEST(Md5Test, LeavesTheArgumentAndTheObjectUnchanged)
{
    // Being const, the object also makes the compiler check that MD5 can be called without
    // changing it.
    const VBMD5 digest;
    QString text = QStringLiteral("0102");
    const QString first = digest.MD5(text);
    EXPECT_EQ(digest.MD5(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(digest.MD5(text), first);
    EXPECT_EQ(text, QStringLiteral("0102"));
}

} // namespace
