// The lossless WebP writer read back by libwebp's own decoder: every pixel as the PNG of the
// same picture holds it, the files a set adds beside its PNGs, and the writer's refusals.

#include <gtest/gtest.h>

#include <webp/decode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/export/webpwriter.h"
#include "core/sets/buttonset.h"
#include "core/sets/setexport.h"
#include "faketextrenderer.h"
#include "support/pngdecode.h"
#include "support/sampledesign.h"

namespace tessaly {
namespace {

using testing::FakeTextRenderer;

// The pixels libwebp decodes from a file; width 0 when it is no WebP file.
Picture decodeWebp(const std::string& bytes) {
    int w = 0;
    int h = 0;
    // The decoder sets the width and height and returns a buffer of its own, or null when it
    // cannot read the bytes.
    uint8_t* rgb =
        WebPDecodeRGB(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w, &h);
    if (rgb == nullptr) {
        return Picture();
    }
    // The picture is sized first, since the copy below writes straight into its storage: three
    // bytes a pixel, rows without padding, as the decoder lays them out.
    Picture p{uint32_t(w), uint32_t(h)};
    std::copy(rgb, rgb + p.rgb.size(), p.rgb.begin());
    // The buffer came from libwebp's allocator, so it has to go back through WebPFree, not delete
    // or free.
    WebPFree(rgb);
    return p;
}

// Whether the file is lossless (VP8L), the only form that keeps every pixel.
bool lossless(const std::string& bytes) {
    WebPBitstreamFeatures features;
    // The features are filled in only on success, so the status is tested before they are read.
    // Format 2 is lossless, 1 is lossy. Alpha must be absent because a picture has only red, green
    // and blue.
    return WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                           &features) == VP8_STATUS_OK &&
           features.format == 2 && !features.has_alpha;
}

Picture gradient(uint32_t w, uint32_t h) {
    // Every pixel its own colour (more than 256 of them), so no palette hides an error.
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* px = p.row(y) + std::size_t(x) * 3;
            // The sums wrap at 256: x = 40, y = 0 gives 280, stored as 24. Colours still differ
            // for sides up to 256, because green alone tells the rows apart and, within a row,
            // steps of 7 in red do not repeat before 256 columns.
            px[0] = uint8_t(x * 7 + y);
            px[1] = uint8_t(y * 5 + 3);
            px[2] = uint8_t(x * 3 + y * 11 + 100);
        }
    }
    return p;
}

TEST(WebpWriter, DecodesToTheSamePixels) {
    FakeTextRenderer text;
    ButtonSet set(text);
    const ButtonDesign d = testing::sampleDesign(81, 50, 8, {200, 100, 50}, 70, "text");
    const Picture cases[] = {
        gradient(1, 1),
        gradient(33, 17),
        gradient(120, 40),
        set.sheet(d, {ButtonSet::State::Normal, ButtonSet::State::Hover, ButtonSet::State::Pressed,
                      ButtonSet::State::Focus}),
        set.render(testing::sampleDesign(10, 150, 5, {0, 0, 0}, 0, ""), ButtonSet::State::Pressed),
        Picture(WebpWriter::kMaxSide, 2), // the largest side WebP holds
    };
    // Losslessness is checked apart from the pixels, because a flat picture could survive a lossy
    // file unchanged. A file that fails to decode yields an empty picture, which equals none of
    // these.
    for (const Picture& picture : cases) {
        const std::string bytes = WebpWriter::encode(picture);
        EXPECT_TRUE(lossless(bytes)) << picture.width << "x" << picture.height;
        EXPECT_EQ(decodeWebp(bytes), picture) << picture.width << "x" << picture.height;
        EXPECT_EQ(WebpWriter::encode(picture), bytes) << "equal pictures, equal files";
    }
}

TEST(WebpWriter, RefusesWhatWebPCannotHold) {
    // One side is wrong at a time while the other is valid, so each limit has to be caught by
    // itself, both at zero and one past the maximum.
    for (const auto& [w, h] : {std::pair{0u, 5u},
                               {5u, 0u},
                               {WebpWriter::kMaxSide + 1, 1u},
                               {1u, WebpWriter::kMaxSide + 1}}) {
        // Caught by hand instead of with a throw macro, because the exact message matters too. If
        // encoding returns, the next statement records the failure and the loop goes on to the
        // other sizes.
        try {
            WebpWriter::encode(Picture(w, h));
            ADD_FAILURE() << w << "x" << h << " was encoded";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "WebP-Fehler: Bad dimension");
        }
    }
}

// A set with WebP: each PNG but the nine-patch ones has a WebP of the same pixels beside
// it, listed last, and the CSS offers each WebP before its PNG.
TEST(WebpWriter, SetsWriteAWebPBesideEveryPicture) {
    FakeTextRenderer text;
    SetExport sets(text);
    const ButtonDesign d = testing::sampleDesign(40, 21, 4, {10, 120, 250}, 60, "ab");
    struct Case {
        SetExport::Kind kind;
        bool ninePatch;
        uint32_t scale;
        // Expected in the order the export lists them, since the whole lists are compared.
        std::vector<std::string> webps;
        // A fragment that must occur in the style sheet word for word; the rest of the sheet is
        // not compared.
        std::string css;
    };
    const Case cases[] = {
        {SetExport::Kind::Sheet,
         false,
         2,
         {"w/s.webp", "w/s@2x.webp"},
         "  background-image: image-set(url(\"s.webp\") 1x type(\"image/webp\"), url(\"s.png\") "
         "1x type(\"image/png\"), url(\"s@2x.webp\") 2x type(\"image/webp\"), url(\"s@2x.png\") "
         "2x type(\"image/png\"));\n"},
        {SetExport::Kind::NineSlice,
         true,
         1,
         {"w/s-normal.webp", "w/s-pressed.webp", "w/s.webp"},
         "  border-image: url(\"s-pressed.png\") 3 2 3 4 fill / 3px 2px 3px 4px stretch;\n"
         "  border-image-source: image-set(url(\"s-pressed.webp\") type(\"image/webp\"), "
         "url(\"s-pressed.png\") type(\"image/png\"));\n"},
    };
    for (const Case& c : cases) {
        SetExport::Request r;
        r.kind = c.kind;
        r.states = {ButtonSet::State::Normal, ButtonSet::State::Pressed};
        r.css = r.atlas = r.webp = true;
        r.ninePatch = c.ninePatch;
        r.scale = c.scale;
        // The design is passed as it is and also scaled by the case's factor. The same request
        // then goes to the path listing, so the files made and the paths announced can be compared
        // one by one.
        const SetExport::Prepared prepared =
            sets.prepare(d, SetExport::scaled(d, c.scale), r, "w/s.png");
        const std::vector<std::string> paths = SetExport::paths(r, "w/s.png");
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(prepared.files.size(), paths.size());
        std::vector<std::string> webps;
        std::string css;
        for (std::size_t i = 0; i < prepared.files.size(); ++i) {
            const SetExport::File& f = prepared.files[i];
            EXPECT_EQ(f.path, paths[i]);
            if (f.path.ends_with(".css")) {
                // Kept for after the loop, so the check does not depend on where the style sheet
                // stands among the files.
                css = f.bytes;
            }
            if (!f.path.ends_with(".webp")) {
                continue;
            }
            webps.push_back(f.path);
            const std::string png = SetExport::stem(f.path) + ".png";
            const auto beside =
                std::find_if(prepared.files.begin(), prepared.files.end(),
                             [&](const SetExport::File& g) { return g.path == png; });
            // Ends the test when there is no partner, since the lines below read through the
            // iterator.
            ASSERT_NE(beside, prepared.files.end()) << f.path;
            const testing::DecodedPng decoded = testing::decodePng(beside->bytes);
            // The PNG is the reference. Taking the region of its full size turns it into a
            // picture, so size and pixels are compared together.
            EXPECT_EQ(decodeWebp(f.bytes), decoded.region(0, 0, decoded.width, decoded.height))
                << f.path;
        }
        EXPECT_EQ(webps, c.webps);
        EXPECT_NE(css.find(c.css), std::string::npos) << css;
        // The same request once more with only WebP switched off. For the sheet case the path list
        // must then be shorter by exactly two, so the option adds its pictures and nothing else.
        r.webp = false;
        const std::vector<std::string> without = SetExport::paths(r, "w/s.png");
        EXPECT_EQ(without.size() + c.webps.size(), paths.size());
        for (const SetExport::File& f :
             sets.prepare(d, SetExport::scaled(d, c.scale), r, "w/s.png").files) {
            // Searches the bytes of every file, so a style sheet that still offers a WebP picture
            // is caught as well as a stray file.
            EXPECT_EQ(f.bytes.find("webp"), std::string::npos) << f.path;
        }
    }
}

} // namespace
} // namespace tessaly
