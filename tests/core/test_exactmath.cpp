#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/base/exactmath.h"

namespace tessaly {
namespace {

TEST(Round, TiesGoToEven) {
    struct Case {
        long double value;
        int64_t expected;
    };
    const Case cases[] = {{0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {7.5L, 8}, {73.5L, 74},
                          {27.5L, 28}, {-0.5L, 0}, {-1.5L, -2}, {4.95L, 5}, {0.45L, 0},
                          {127.5L, 128}, {1.25L, 1}, {39.6L, 40}, {-39.6L, -40}};
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.value), c.expected) << static_cast<double>(c.value);
    }
}

// Round must give std::nearbyintl's integer for every value: the halves and their
// neighbours one unit in the last place away over the range the pixel formulas reach,
// values at and around every power of two up to the limit of the short path and beyond
// it, and random mantissas at every exponent.
TEST(Round, EqualsNearbyintOverTheWholeRange) {
    auto expectSame = [](long double v) {
        const auto expected = static_cast<int64_t>(std::nearbyintl(v));
        ASSERT_EQ(Round(v), expected) << static_cast<double>(v) << " (" << std::hexfloat
                                      << static_cast<double>(v) << std::defaultfloat << ")";
    };
    constexpr long double kInf = std::numeric_limits<long double>::infinity();
    for (int64_t n = -70000; n <= 70000; ++n) {
        for (long double base : {static_cast<long double>(n), n + 0.5L}) {
            expectSame(base);
            expectSame(std::nextafterl(base, kInf));
            expectSame(std::nextafterl(base, -kInf));
        }
    }
    std::mt19937_64 rng(62);
    std::uniform_real_distribution<long double> mantissa(1.0L, 2.0L);
    // Up to 2^62 + 1.5: beyond 2^63 the integer no longer fits the result's 64 bits.
    for (int exponent = -70; exponent <= 62; ++exponent) {
        const long double p = std::ldexp(1.0L, exponent);
        for (long double v : {p, p - 0.5L, p + 0.5L, p - 1.5L, p + 1.5L}) {
            for (long double s : {v, -v}) {
                expectSame(s);
                expectSame(std::nextafterl(s, kInf));
                expectSame(std::nextafterl(s, -kInf));
            }
        }
        for (int i = 0; i < 2000; ++i) {
            const long double v = std::ldexp(mantissa(rng), exponent);
            expectSame(v);
            expectSame(-v);
        }
    }
}

struct DepthCase {
    uint32_t width;
    uint32_t height;
    int32_t percent;
    int32_t uncapped;
    int32_t capped;
};

class DepthFromPercent : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthFromPercent, RoundsInOrderAndCapsAtHalfTheWidth) {
    const DepthCase& c = GetParam();
    EXPECT_EQ(depthFromPercent(c.height, c.percent), c.uncapped);
    EXPECT_EQ(cappedDepthFromPercent(c.width, c.height, c.percent), c.capped);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DepthFromPercent,
    ::testing::Values(DepthCase{80, 50, 30, 8, 8},      // start-up: Round(7.5) = 8
                      DepthCase{80, 10, 9, 0, 0},       // Round(0.45) = 0: all face
                      DepthCase{80, 10, 99, 5, 5},      // Round(4.95)
                      DepthCase{80, 50, 10, 2, 2},      // Round(2.5) = 2
                      DepthCase{10, 150, 99, 74, 5},    // Round(74.25), capped to 10 div 2
                      DepthCase{10, 50, 30, 8, 5},      // width 10 caps 8 to 5
                      DepthCase{200, 150, 99, 74, 74},  // fits
                      DepthCase{100, 150, 99, 74, 50},  // then width 100 caps it
                      DepthCase{11, 150, 99, 74, 5},    // odd width: 11 div 2
                      DepthCase{80, 10, 30, 2, 2},      // Round(1.5) = 2
                      DepthCase{80, 50, 50, 12, 12}));  // Round(12.5) = 12

TEST(PercentFromDepth, DerivedBackAfterOpening) {
    struct Case {
        int32_t depth;
        uint32_t height;
        int32_t percent;
    };
    const Case cases[] = {{8, 50, 32},  {5, 10, 100}, {1, 80, 2},   {3, 80, 8},
                          {2, 150, 3},  {30, 50, 120}, {0, 50, 0},  {-5, 50, -20}};
    for (const Case& c : cases) {
        const auto p = percentFromDepth(c.depth, c.height);
        ASSERT_TRUE(p.has_value()) << c.depth << "/" << c.height;
        EXPECT_EQ(*p, c.percent) << c.depth << "/" << c.height;
    }
}

TEST(PercentFromDepth, UndefinedWithoutHeightOrBeyond32Bits) {
    EXPECT_FALSE(percentFromDepth(8, 0).has_value());
    EXPECT_FALSE(percentFromDepth(21474837, 50).has_value());
    EXPECT_FALSE(percentFromDepth(-21474837, 50).has_value());
    EXPECT_TRUE(percentFromDepth(21474836, 50).has_value());
}

TEST(CaptionOffset, PercentOfHalfTheExtent) {
    EXPECT_EQ(captionOffset(99, 80), 40);   // Round(39.6)
    EXPECT_EQ(captionOffset(-99, 80), -40);
    EXPECT_EQ(captionOffset(5, 50), 1);     // Round(1.25)
    EXPECT_EQ(captionOffset(10, 80), 4);
    EXPECT_EQ(captionOffset(0, 80), 0);
}

TEST(HalfChannel, RoundsHalfToEven) {
    EXPECT_EQ(halfChannel(255), 128);  // Round(127.5)
    EXPECT_EQ(halfChannel(201), 100);  // Round(100.5)
    EXPECT_EQ(halfChannel(3), 2);      // Round(1.5)
    EXPECT_EQ(halfChannel(1), 0);      // Round(0.5)
    EXPECT_EQ(halfChannel(150), 75);
}

} // namespace
} // namespace tessaly
