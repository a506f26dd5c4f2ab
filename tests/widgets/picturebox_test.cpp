// The verification mark drawn by VBMD5_ on a real picture box.
#include "platform/widgets/picturebox.h"

#include "util/mark.h"

#include <gtest/gtest.h>

#include <QApplication>


namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// The ticket's mark picture: 1200 x 1200 twips, 80 x 80 pixels.
class PictureBoxTest : public ::testing::Test {
protected:
    PictureBoxTest() { box_.resize(80, 80); }

    QRgb pixel(int x, int y) const { return box_.image().pixel(x, y); }

    // Every pixel of the box is black exactly where a filled cell covers it.
    void expectPattern(const mark::Grid& cells, QRgb background) const
    {
        for (int y = 0; y < box_.image().height(); ++y) {
            for (int x = 0; x < box_.image().width(); ++x) {
                const int r = y / 6;
                const int c = x / 6 + 1;
                const bool filled = r < mark::kRows && c <= mark::kColumns &&
                                    cells[static_cast<size_t>(r)][static_cast<size_t>(c - 1)];
                ASSERT_EQ(pixel(x, y), filled ? kBlack : background) << "x " << x << " y " << y;
            }
        }
    }

    platform::widgets::PictureBox box_;
};

TEST_F(PictureBoxTest, EncodeDrawsSixPixelCellsFromTheTopLeftCorner)
{
    VBMD5_().Encode(box_, QStringLiteral("0102"));
    ASSERT_EQ(box_.image().size(), QSize(80, 80));
    expectPattern(mark::grid(QStringLiteral("0102")), kWhite);
    // Row 1 of 0102 is XXX.X.XXX..: cell (1, 1) covers x 0..5 and y 6..11.
    EXPECT_EQ(pixel(0, 6), kBlack);
    EXPECT_EQ(pixel(5, 11), kBlack);
    EXPECT_EQ(pixel(0, 5), kWhite) << "row 0 column 1 is empty";
    EXPECT_EQ(pixel(18, 6), kWhite) << "row 1 column 4 is empty";
}

TEST_F(PictureBoxTest, PatternStaysInside66By72Pixels)
{
    VBMD5_().Encode(box_, QStringLiteral("0102"));
    for (int y = 0; y < 80; ++y) {
        for (int x = 66; x < 80; ++x)
            ASSERT_EQ(pixel(x, y), kWhite);
    }
    for (int y = 72; y < 80; ++y) {
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(pixel(x, y), kWhite);
    }
}

TEST_F(PictureBoxTest, SecondEncodeReplacesTheFirst)
{
    const VBMD5_ encoder;
    encoder.Encode(box_, QStringLiteral("abc"));
    encoder.Encode(box_, QStringLiteral("0102"));
    expectPattern(mark::grid(QStringLiteral("0102")), kWhite);
}

TEST_F(PictureBoxTest, EmptyTextLeavesTheBoxBlank)
{
    VBMD5_().Encode(box_, QStringLiteral("abc"));
    VBMD5_().Encode(box_, QString());
    expectPattern(mark::Grid{}, kWhite);
}

TEST_F(PictureBoxTest, EmptyCellsShowTheBackgroundColour)
{
    box_.fillRect(70, 70, 80, 80, 0x123456);
    box_.setBackgroundColor(QColor(0xEE, 0xDD, 0xCC));
    VBMD5_().Encode(box_, QStringLiteral("abc"));
    expectPattern(mark::grid(QStringLiteral("abc")), qRgb(0xEE, 0xDD, 0xCC));
}

TEST_F(PictureBoxTest, FillRectExcludesRightAndBottom)
{
    box_.clear();
    box_.fillRect(6, 12, 12, 18, ports::kBlack);
    EXPECT_EQ(pixel(6, 12), kBlack);
    EXPECT_EQ(pixel(11, 17), kBlack);
    EXPECT_EQ(pixel(12, 17), kWhite);
    EXPECT_EQ(pixel(11, 18), kWhite);
    EXPECT_EQ(pixel(5, 12), kWhite);
}

TEST_F(PictureBoxTest, DrawingSurvivesGrowingAndIsWhatTheWidgetShows)
{
    VBMD5_().Encode(box_, QStringLiteral("0102"));
    box_.resize(100, 90);
    ASSERT_EQ(box_.image().size(), QSize(100, 90));
    expectPattern(mark::grid(QStringLiteral("0102")), kWhite);
    const QImage shown = box_.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 6), kBlack);
    EXPECT_EQ(shown.pixel(0, 5), kWhite);
    EXPECT_EQ(shown.pixel(95, 85), kWhite);
}

} // namespace
