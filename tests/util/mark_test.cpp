// The verification mark's cell grid, computed without any drawing.
#include "util/mark.h"

#include "util/vbmd5.h"

#include <gtest/gtest.h>

namespace {

// Twelve rows of eleven cells, X for a set one. With rows and columns from 0, cell (r, c) shows
// bit 10r + c + 1. The digest of "abc" begins 90015, so byte 0 is 00 and byte 1 is 15 hex, which
// sets bits 8, 10 and 12: columns 7 and 9 of the first row and column 1 of the second.
const QStringList kAbcRows = {
    QStringLiteral(".......X.X."), QStringLiteral(".X...X..X.."), QStringLiteral("...XX.....X"),
    QStringLiteral("XX.XX..XX.."), QStringLiteral(".X..X..XX.X"), QStringLiteral("XXXXXX.XX.."),
    QStringLiteral("...X..X.XX."), QStringLiteral(".XX...XX.XX"), QStringLiteral("XX.XXXX.X.."),
    QStringLiteral(".X.XX.XXX.."), QStringLiteral("..XXXX.X..."), QStringLiteral(".XXX.XXXX.X"),
};

// The digest begins d81b9: byte 0 is 81 hex and byte 1 is b9 hex. Bits 7, 8 and 11 give the X in
// columns 6, 7 and 10 of the first row. Bit 0 is set too but has no cell.
const QStringList k0102Rows = {
    QStringLiteral("......XX..X"), QStringLiteral("XXX.X.XXX.."), QStringLiteral(".XXXX..X..X"),
    QStringLiteral("X...X..XX.X"), QStringLiteral("XX..XX.XX.X"), QStringLiteral("X.X.XXXX.XX"),
    QStringLiteral("X.X....XXXX"), QStringLiteral("X.XXXXXXXXX"), QStringLiteral("XX.XX.XXXX."),
    QStringLiteral("...X....XX."), QStringLiteral(".XX...X...X"), QStringLiteral("X...X.XX..."),
};

TEST(MarkTest, WorkedExampleAbc)
{
    EXPECT_EQ(mark::rowsOf(mark::grid(QStringLiteral("abc"))), kAbcRows);
}

TEST(MarkTest, WorkedExampleTicket0102)
{
    EXPECT_EQ(mark::rowsOf(mark::grid(QStringLiteral("0102"))), k0102Rows);
}

// A row has eleven cells but the next starts only ten bits later, so the edge bit appears twice:
// bit 11 is both cell (0, 10) and cell (1, 0).
TEST(MarkTest, ColumnElevenRepeatsColumnOneOfTheNextRow)
{
    for (const QString& content : {QStringLiteral("abc"), QStringLiteral("0102"), QStringLiteral("3017"),
                                   QString::fromUtf16(u"\u4E2D\u6587")}) {
        const mark::Grid cells = mark::grid(content);
        // Stops one row early, as the last row has no successor to compare with.
        for (size_t r = 0; r + 1 < cells.size(); ++r)
            EXPECT_EQ(cells[r][10], cells[r + 1][0]) << content.toStdString() << " row " << r;
    }
}

// A special case: the digest of an empty text is not all zeros, so drawing it would set cells.
TEST(MarkTest, EmptyTextHasABlankMark)
{
    const QStringList blank(12, QStringLiteral("..........."));
    EXPECT_EQ(mark::rowsOf(mark::grid(QString())), blank);
}

TEST(MarkTest, FirstDigitIsNeverReadAndLastRowEndsWithTheLastDigitsLowBits)
{
    // Only digit 1 differs: the same grid.
    EXPECT_EQ(mark::gridOfDigest(QStringLiteral("0") + QStringLiteral("f").repeated(31)),
              mark::gridOfDigest(QStringLiteral("f").repeated(32)));
    // Last digit 1: bit 120 set, bit 121 clear; last digit 2: the other way round.
    const QString zeros = QStringLiteral("0").repeated(31);
    const mark::Grid one = mark::gridOfDigest(zeros + QStringLiteral("1"));
    const mark::Grid two = mark::gridOfDigest(zeros + QStringLiteral("2"));
    // Cell (11, 9) is bit 110 + 9 + 1 = 120, the lowest bit of the unpaired last digit.
    EXPECT_TRUE(one[11][9]);
    EXPECT_FALSE(one[11][10]);
    EXPECT_FALSE(two[11][9]);
    EXPECT_TRUE(two[11][10]);
    // Nothing else of the grid is set by those digits.
    EXPECT_EQ(mark::rowsOf(one).mid(0, 11), QStringList(11, QStringLiteral("...........")));
}

// The leading x is no hex digit, which shows that the first position is skipped and not parsed.
TEST(MarkTest, BitsFollowTheDigitPairsFromTheSecondDigit)
{
    // Digits 2 and 3 give byte 0 (bits 0 to 7): 0x81 sets bits 0 and 7.
    const std::bitset<128> bits = mark::bitsOfDigest(QStringLiteral("x81") + QStringLiteral("0").repeated(29));
    EXPECT_TRUE(bits.test(0));
    EXPECT_TRUE(bits.test(7));
    EXPECT_EQ(bits.count(), 2u);
}

TEST(MarkTest, SameTextSameGrid)
{
    EXPECT_EQ(mark::grid(QStringLiteral("2231")), mark::grid(QStringLiteral("2231")));
    EXPECT_NE(mark::grid(QStringLiteral("2231")), mark::grid(QStringLiteral("2232")));
}

} // namespace
