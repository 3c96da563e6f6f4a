// A new surface: its pixel buffer covers its bounds and holds the button face
// everywhere, whether small or large enough to have its pages made present in one call,
// and a copy keeps the pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/render/surface.h"

using tessaly::Rect;
using tessaly::Rgb;
using tessaly::Surface;

namespace {

struct NewSurfaceCase {
    const char* name;
    Rect bounds;
};

class NewSurface : public ::testing::TestWithParam<NewSurfaceCase> {};

TEST_P(NewSurface, HoldsTheFaceEverywhere) {
    const Rect bounds = GetParam().bounds;
    const Rgb face{12, 34, 56};
    const Surface s(bounds, face);
    ASSERT_EQ(s.stride(), bounds.width());
    const int64_t count = int64_t(bounds.width()) * bounds.height();
    for (int64_t i = 0; i < count; ++i) {
        ASSERT_EQ(s.data()[i], face.argb()) << "pixel " << i;
    }
    if (count > 0) {
        // The last pixel through the coordinate accessor too: rows are laid out as said.
        EXPECT_EQ(s.pixel(bounds.right - 1, bounds.bottom - 1).argb(), face.argb());
        const Surface copy = s;
        EXPECT_EQ(copy.pixel(bounds.left, bounds.top).argb(), face.argb());
        EXPECT_NE(copy.data(), s.data());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, NewSurface,
    ::testing::Values(NewSurfaceCase{"Empty", Rect{5, 5, 5, 5}},
                      NewSurfaceCase{"OnePixel", Rect{3, 4, 4, 5}},
                      NewSurfaceCase{"BelowPrefaultSize", Rect{0, 0, 100, 100}},
                      NewSurfaceCase{"OddSizeOffset", Rect{-37, 11, 263, 300}},
                      NewSurfaceCase{"ClientArea", Surface::kClientArea},
                      NewSurfaceCase{"LargestDesign", Rect{-260, -410, 740, 590}}),
    [](const ::testing::TestParamInfo<NewSurfaceCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

} // namespace
