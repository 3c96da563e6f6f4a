// A caption picture drawn from the shipped Liberation Sans file, compared pixel by pixel
// with the checked-in tests/data/caption-reference.png. After an intended change of the
// caption drawing, scripts/make-caption-reference writes the reference again.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/export/pngwriter.h"
#include "core/render/fonttextrenderer.h"
#include "exportdecode.h"
#include "support/captionscene.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

using testing::decodePng;
using testing::drawCaptionScene;
using testing::readAll;
using testing::writeRaw;

// Draws the caption scene with a renderer given a single font file, decodes the reference PNG and
// counts the pixels that differ. Setup problems (another face chosen, an unreadable reference,
// unequal sizes) end the test at once, while pixel differences are gathered into one failure at
// the end.
TEST(CaptionReference, ShippedFontDrawsTheCheckedInPicture) {
    FontTextRenderer renderer({TESSALY_FONT_FILE});
    // Checked before drawing, since a picture drawn with another face would say nothing about this
    // font file.
    ASSERT_EQ(renderer.face(LogFont{}).file, TESSALY_FONT_FILE);
    const Picture drawn = drawCaptionScene(renderer);

    Picture expected;
    int colourType = 0;
    int bitDepth = 0;
    ASSERT_TRUE(decodePng(readAll(TESSALY_CAPTION_REFERENCE), &expected, &colourType, &bitDepth))
        << TESSALY_CAPTION_REFERENCE << " is missing or not a PNG file";
    // The loops below take their bounds from the drawn picture and use them to index both, so
    // unequal sizes must stop the test here.
    ASSERT_EQ(drawn.width, expected.width);
    ASSERT_EQ(drawn.height, expected.height);

    uint64_t differing = 0;
    std::string first;
    for (uint32_t y = 0; y < drawn.height; ++y) {
        for (uint32_t x = 0; x < drawn.width; ++x) {
            const Rgb a = drawn.pixel(x, y);
            const Rgb e = expected.pixel(x, y);
            if (a != e) {
                if (differing == 0) {
                    // The mask drops the top byte of argb(), and the rest prints in decimal:
                    // 0xFFFFFF appears as 16777215.
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + "): drawn " +
                            std::to_string(a.argb() & 0xFFFFFFu) + ", reference " +
                            std::to_string(e.argb() & 0xFFFFFFu);
                }
                ++differing;
            }
        }
    }
    // Reached only after the full scan, so the count covers the whole picture and a matching run
    // writes no file.
    if (differing != 0) {
        const std::string actual =
            (std::filesystem::temp_directory_path() / "caption-reference-drawn.png").string();
        writeRaw(actual, PngWriter::encode(drawn));
        ADD_FAILURE() << differing << " pixels differ, the first at " << first
                      << "; the drawn picture is in " << actual
                      << " (scripts/make-caption-reference replaces the reference after an "
                         "intended change)";
    }
}

} // namespace
} // namespace tessaly
