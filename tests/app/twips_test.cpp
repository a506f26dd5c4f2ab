// Form layouts in twips become pixels at the screen's logical DPI.
#include "app/twips.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TwipsCase {
    std::string name;
    int twips;
    double dpi;
    int pixels;
};

class TwipsToPixels : public ::testing::TestWithParam<TwipsCase> {};

TEST_P(TwipsToPixels, ConvertsAtTheGivenDpi)
{
    EXPECT_EQ(twips::toPixels(GetParam().twips, GetParam().dpi), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwipsToPixels,
                         ::testing::Values(TwipsCase{"LoginWidthAt96", 4725, 96, 315},
                                           TwipsCase{"LoginHeightAt96", 2295, 96, 153},
                                           TwipsCase{"LoginWidthAt144", 4725, 144, 473},
                                           TwipsCase{"FieldHeightAt120", 270, 120, 23},
                                           TwipsCase{"OneInchAt192", 1440, 192, 192},
                                           TwipsCase{"Zero", 0, 96, 0},
                                           TwipsCase{"UnderHalfAPixelRoundsDown", 7, 96, 0},
                                           TwipsCase{"OverHalfAPixelRoundsUp", 8, 96, 1}),
                         [](const ::testing::TestParamInfo<TwipsCase>& p) { return p.param.name; });

TEST(TwipsRect, NeighboursThatTouchInTwipsTouchInPixels)
{
    // 3000 + 800 twips end where the next control starts; at 120 DPI neither
    // 3000 nor 800 converts exactly, yet the pixel rectangles still meet.
    const QRect a = twips::rect(3000, 1800, 800, 375, 120);
    const QRect b = twips::rect(3800, 1800, 800, 375, 120);
    EXPECT_EQ(a.right() + 1, b.left());
    EXPECT_EQ(a.height(), b.height());
}

} // namespace
