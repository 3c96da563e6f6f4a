// The picture writers on their own: the bitmap layout byte by byte, PNG and bitmap read
// back exactly, and the JPEG settings as libjpeg's own decoder sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <jerror.h>
#include <thread>
#include <zlib.h>

#include "core/base/error.h"
#include "core/export/bmpwriter.h"
#include "core/export/jpegwriter.h"
#include "core/export/pngparts.h"
#include "core/export/pngwriter.h"
#include "exportdecode.h"

namespace tessaly {
namespace {

using namespace tessaly::testing;

// Every pixel different in every channel, so a swapped channel, row or column shows.
Picture pattern(uint32_t w, uint32_t h) {
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* px = p.row(y) + x * 3;
            px[0] = uint8_t(x * 7 + y);
            px[1] = uint8_t(y * 5 + 3);
            px[2] = uint8_t(x * 3 + y * 11 + 100);
        }
    }
    return p;
}

Picture filled(uint32_t w, uint32_t h, Rgb top, Rgb bottom, uint32_t split) {
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        const Rgb c = y < split ? top : bottom;
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* px = p.row(y) + x * 3;
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
        }
    }
    return p;
}

// --- Windows bitmap ---------------------------------------------------------------------

struct BmpCase {
    uint32_t w, h;
    uint32_t fileSize;
};

class BmpLayout : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpLayout, HeaderFieldsAndPixelsReadBack) {
    const BmpCase c = GetParam();
    const Picture picture = pattern(c.w, c.h);
    const std::string b = BmpWriter::encode(picture);

    ASSERT_EQ(b.size(), c.fileSize);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 2), c.fileSize);
    EXPECT_EQ(le16(b, 6), 0);
    EXPECT_EQ(le16(b, 8), 0);
    EXPECT_EQ(le32(b, 10), 54u); // no colour table at 32 bits
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), c.w);
    EXPECT_EQ(le32(b, 22), c.h); // positive: bottom row first
    EXPECT_EQ(le16(b, 26), 1);
    EXPECT_EQ(le16(b, 28), 32);
    EXPECT_EQ(le32(b, 30), 0u);
    EXPECT_EQ(le32(b, 34), c.w * 4 * c.h);
    for (std::size_t at : {38u, 42u, 46u, 50u}) {
        EXPECT_EQ(le32(b, at), 0u) << "offset " << at;
    }

    bool zeros = false;
    EXPECT_EQ(decodeBmp32(b, &zeros), picture);
    EXPECT_TRUE(zeros) << "the fourth byte of a pixel carries no colour";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpLayout,
                         ::testing::Values(BmpCase{80, 50, 16054}, // the default design
                                           BmpCase{1, 1, 58}, BmpCase{3, 2, 78},
                                           BmpCase{200, 150, 120054}, BmpCase{0, 5, 54}));

TEST(BmpWriter, BottomRowFirstBlueGreenRed) {
    // 1 x 2: top pixel (10, 20, 30), bottom pixel (40, 50, 60).
    Picture p(1, 2);
    const uint8_t px[] = {10, 20, 30, 40, 50, 60};
    std::copy(std::begin(px), std::end(px), p.rgb.begin());
    const std::string b = BmpWriter::encode(p);
    const std::string rows = b.substr(54);
    EXPECT_EQ(rows, std::string("\x3c\x32\x28\x00\x1e\x14\x0a\x00", 8));
}

// --- PNG ----------------------------------------------------------------------------------

// A picture whose pixels each take one of `colours` colours in a scattered order, so that
// no other form than a palette of the smallest depth compresses it as well.
Picture scattered(uint32_t w, uint32_t h, uint32_t colours) {
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t i = (x * x * 31u + y * 17u + x * y * 7u + (x ^ y)) % colours;
            uint8_t* px = p.row(y) + x * 3;
            px[0] = uint8_t(i * 37u);
            px[1] = uint8_t(i >> 8);
            px[2] = uint8_t(i); // with i >> 8, every colour distinct
        }
    }
    return p;
}

// At most 256 colours in diagonal stripes of a grey ramp: as palette indices each row is
// the one above shifted by a pixel, which the Sub filter turns into a run of ones.
Picture ramp(uint32_t w, uint32_t h) {
    Picture p(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* px = p.row(y) + x * 3;
            px[0] = px[1] = px[2] = uint8_t((x * 7 + y * 3) % 256);
        }
    }
    return p;
}

struct PngCase {
    const char* name;
    Picture picture;
    int colourType; // as the IHDR chunk says
    int bitDepth;
};

class PngReadBack : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngReadBack, ExactPixelsInTheSmallestForm) {
    const PngCase& c = GetParam();
    const std::string bytes = PngWriter::encode(c.picture);
    Picture back;
    int colourType = -1;
    int bitDepth = 0;
    ASSERT_TRUE(decodePng(bytes, &back, &colourType, &bitDepth));
    EXPECT_EQ(back, c.picture) << "the decoded pixels changed";
    const PngHeader h = pngHeader(bytes);
    EXPECT_EQ(h.colourType, c.colourType);
    EXPECT_EQ(h.bitDepth, c.bitDepth);
    EXPECT_FALSE(h.transparency) << "an RGB picture has no transparency";
    EXPECT_EQ(PngWriter::encode(c.picture), bytes) << "equal pictures, equal files";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PngReadBack,
    ::testing::Values(PngCase{"ManyColours", pattern(80, 50), PNG_COLOR_TYPE_RGB, 8},
                      PngCase{"ManyColoursLarge", pattern(201, 151), PNG_COLOR_TYPE_RGB, 8},
                      // A palette chunk costs more than one pixel's three bytes.
                      PngCase{"OnePixel", pattern(1, 1), PNG_COLOR_TYPE_RGB, 8},
                      PngCase{"OneColour", filled(161, 59, {9, 8, 7}, {9, 8, 7}, 0),
                              PNG_COLOR_TYPE_PALETTE, 1},
                      // Widths that leave part of the last byte of a row unused.
                      PngCase{"TwoColours", scattered(61, 40, 2), PNG_COLOR_TYPE_PALETTE, 1},
                      PngCase{"FourColours", scattered(63, 41, 4), PNG_COLOR_TYPE_PALETTE, 2},
                      PngCase{"FiveColours", scattered(65, 40, 5), PNG_COLOR_TYPE_PALETTE, 4},
                      PngCase{"SixteenColours", scattered(67, 43, 16), PNG_COLOR_TYPE_PALETTE, 4},
                      PngCase{"SeventeenColours", scattered(64, 40, 17), PNG_COLOR_TYPE_PALETTE, 8},
                      PngCase{"FullPalette", scattered(160, 120, 256), PNG_COLOR_TYPE_PALETTE, 8},
                      PngCase{"OneColourTooMany", scattered(160, 120, 257), PNG_COLOR_TYPE_RGB, 8}),
    [](const ::testing::TestParamInfo<PngCase>& p) { return std::string(p.param.name); });

// The filter type byte of every row, read from the file's inflated image data.
std::vector<uint8_t> rowFilters(const std::string& b) {
    auto be32 = [&](std::size_t at) {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
               uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
    };
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned bitsPerPixel = 0;
    std::string idat;
    for (std::size_t at = 8; at + 8 <= b.size();) {
        const uint32_t length = be32(at);
        const std::string type = b.substr(at + 4, 4);
        if (type == "IHDR") {
            width = be32(at + 8);
            height = be32(at + 12);
            const unsigned depth = uint8_t(b[at + 16]);
            const unsigned colourType = uint8_t(b[at + 17]);
            bitsPerPixel = depth * (colourType == 2 ? 3 : colourType == 6 ? 4 : 1);
        } else if (type == "IDAT") {
            idat += b.substr(at + 8, length);
        }
        at += 12 + std::size_t(length);
    }
    const std::size_t rowBytes = (std::size_t(width) * bitsPerPixel + 7) / 8 + 1;
    std::vector<uint8_t> data(rowBytes * height);
    uLongf size = uLongf(data.size());
    if (uncompress(data.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                   uLong(idat.size())) != Z_OK ||
        size != data.size()) {
        return {};
    }
    std::vector<uint8_t> filters;
    for (uint32_t y = 0; y < height; ++y) {
        filters.push_back(data[y * rowBytes]);
    }
    return filters;
}

// Each way the writer compresses: unfiltered or adaptively filtered rows, tiny (4 KiB of
// rows at most) or larger, palette indices or truecolour, at either effort. Each picture
// is one that its way wins, so a broken way shows as changed pixels or as the other
// filtering kept.
struct FilteringCase {
    const char* name;
    Picture picture;
    PngWriter::Effort effort;
    bool unfiltered; // every row stored with filter type 0
};

class PngFilteringReadBack : public ::testing::TestWithParam<FilteringCase> {};

TEST_P(PngFilteringReadBack, EachCompressedFormDecodesToThePixels) {
    const FilteringCase& c = GetParam();
    const std::string bytes = PngWriter::encode(c.picture, c.effort);
    Picture back;
    int colourType = -1;
    int bitDepth = 0;
    ASSERT_TRUE(decodePng(bytes, &back, &colourType, &bitDepth));
    EXPECT_EQ(back, c.picture) << "the decoded pixels changed";
    const std::vector<uint8_t> filters = rowFilters(bytes);
    ASSERT_EQ(filters.size(), c.picture.height) << "the image data does not inflate";
    const bool unfiltered =
        std::all_of(filters.begin(), filters.end(), [](uint8_t f) { return f == 0; });
    EXPECT_EQ(unfiltered, c.unfiltered);
    EXPECT_EQ(PngWriter::encode(c.picture, c.effort), bytes) << "equal pictures, equal files";
}

constexpr auto kQuick = PngWriter::Effort::Quick;
constexpr auto kSmallest = PngWriter::Effort::Smallest;
INSTANTIATE_TEST_SUITE_P(
    Pictures, PngFilteringReadBack,
    ::testing::Values(
        // Scattered palette indices: filtering only adds noise.
        FilteringCase{"TinyUnfiltered", scattered(40, 30, 16), kSmallest, true},
        FilteringCase{"LargeUnfilteredQuick", scattered(200, 150, 16), kQuick, true},
        FilteringCase{"LargeUnfilteredSmallest", scattered(200, 150, 16), kSmallest, true},
        // Smooth gradients in every channel: each row's best filter leaves near constants.
        FilteringCase{"TinyFiltered", pattern(20, 20), kSmallest, false},
        FilteringCase{"LargeFilteredQuick", pattern(160, 120), kQuick, false},
        FilteringCase{"LargeFilteredSmallest", pattern(160, 120), kSmallest, false},
        FilteringCase{"LargeFilteredPalette", ramp(256, 120), kSmallest, false}),
    [](const ::testing::TestParamInfo<FilteringCase>& p) { return std::string(p.param.name); });

// Pictures with transparency through encodeRgba.
struct RgbaCase {
    const char* name;
    uint32_t w, h;
    uint32_t colours; // distinct colours, drawn as in scattered()
    bool translucent; // some colours with alpha below 255 (0 among them)
    int colourType;
    bool transparency; // a tRNS chunk
};

class PngRgbaReadBack : public ::testing::TestWithParam<RgbaCase> {};

TEST_P(PngRgbaReadBack, ExactPixelsAndAlpha) {
    const RgbaCase& c = GetParam();
    std::vector<uint8_t> rgba(std::size_t(c.w) * c.h * 4);
    for (uint32_t y = 0; y < c.h; ++y) {
        for (uint32_t x = 0; x < c.w; ++x) {
            const uint32_t i = (x * x * 31u + y * 17u + x * y * 7u + (x ^ y)) % c.colours;
            uint8_t* px = rgba.data() + (std::size_t(y) * c.w + x) * 4;
            px[0] = uint8_t(i * 37u);
            px[1] = uint8_t(i >> 8);
            px[2] = uint8_t(i);
            // Alpha 0 only with colour 0, 0, 0: a reader may drop an invisible colour.
            px[3] = c.translucent ? uint8_t(i % 3 == 0 ? 255 : i % 3 == 1 ? 128 : 0) : 255;
            if (px[3] == 0) {
                px[0] = px[1] = px[2] = 0;
            }
        }
    }
    const std::string bytes = PngWriter::encodeRgba(c.w, c.h, rgba.data());
    uint32_t w = 0;
    uint32_t h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(decodePngRgba(bytes, &w, &h, &back));
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_TRUE(back == rgba) << "the decoded pixels or alpha values changed";
    const PngHeader header = pngHeader(bytes);
    EXPECT_EQ(header.colourType, c.colourType);
    EXPECT_EQ(header.transparency, c.transparency);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PngRgbaReadBack,
    ::testing::Values(
        RgbaCase{"FewTranslucentColours", 70, 40, 12, true, PNG_COLOR_TYPE_PALETTE, true},
        RgbaCase{"FewOpaqueColours", 70, 40, 12, false, PNG_COLOR_TYPE_PALETTE, false},
        RgbaCase{"ManyTranslucentColours", 160, 120, 700, true, PNG_COLOR_TYPE_RGBA, false},
        RgbaCase{"ManyOpaqueColours", 160, 120, 700, false, PNG_COLOR_TYPE_RGB, false},
        // Rows of more than 4 MiB: compressed as pieces, each continuing the last one's
        // window, joined into one zlib stream.
        RgbaCase{"LargeTranslucentInPieces", 1200, 1000, 700, true, PNG_COLOR_TYPE_RGBA, false},
        RgbaCase{"LargePaletteInPieces", 4400, 1000, 200, false, PNG_COLOR_TYPE_PALETTE, false},
        // Rows of 1.2 MB: pieces that begin and end inside a row, windows across rows.
        RgbaCase{"LongRowsInPieces", 300000, 4, 700, true, PNG_COLOR_TYPE_RGBA, false}),
    [](const ::testing::TestParamInfo<RgbaCase>& p) { return std::string(p.param.name); });

// Maximum effort (Zopfli) changes the bytes, never the pixels, and never makes a file
// larger than the normal effort's. It also tries filterings the normal effort does not
// (each row by least entropy, every row with one filter type): smooth truecolour planes,
// where those often win, are among the pictures.
TEST(PngWriter, MaximumEffortSamePixelsNoLargerFile) {
    const auto plane = [](uint32_t w, uint32_t h, uint32_t dx, uint32_t dy) {
        Picture p(w, h);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* px = p.row(y) + x * 3;
                px[0] = uint8_t(x * dx + y * dy);
                px[1] = uint8_t(y * dy * 2 + x);
                px[2] = uint8_t((x * y) / 8);
            }
        }
        return p;
    };
    const Picture pictures[] = {scattered(64, 40, 17), scattered(120, 90, 700),
                                ramp(256, 60),         plane(90, 70, 3, 0),
                                plane(90, 70, 0, 5),   plane(90, 70, 2, 3)};
    for (const Picture& p : pictures) {
        const std::string normal = PngWriter::encode(p, PngWriter::Effort::Smallest);
        PngWriter::setMaximumEffort(true);
        const std::string maximum = PngWriter::encode(p, PngWriter::Effort::Smallest);
        PngWriter::setMaximumEffort(false);
        Picture back;
        int colourType = 0;
        int bitDepth = 0;
        ASSERT_TRUE(decodePng(maximum, &back, &colourType, &bitDepth)) << p.width;
        EXPECT_TRUE(back.rgb == p.rgb) << "pixels changed, " << p.width << " x " << p.height;
        EXPECT_LE(maximum.size(), normal.size()) << p.width << " x " << p.height;
        EXPECT_NE(maximum, normal) << "not compressed again";
    }
}

// At maximum effort a picture with a palette is also tried as truecolour when the palette
// is a large part of the file, however large its rows: 256 colours in smooth rows, where
// the 780 bytes of palette cost more than the truecolour rows compress to. The normal
// effort tries that only for tiny rows and keeps the palette.
TEST(PngWriter, MaximumEffortTriesTruecolourBesideALargePalette) {
    Picture p(64, 32); // 6,176 bytes of truecolour rows: more than tiny
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            uint8_t* px = p.row(y) + x * 3;
            px[0] = uint8_t(x * 4);
            px[1] = uint8_t(y % 4 * 60);
            px[2] = 0;
        }
    }
    const std::string normal = PngWriter::encode(p, PngWriter::Effort::Smallest);
    PngWriter::setMaximumEffort(true);
    const std::string maximum = PngWriter::encode(p, PngWriter::Effort::Smallest);
    PngWriter::setMaximumEffort(false);
    EXPECT_EQ(pngHeader(normal).colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(pngHeader(maximum).colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_LT(maximum.size(), normal.size());
    Picture back;
    int colourType = 0;
    int bitDepth = 0;
    ASSERT_TRUE(decodePng(maximum, &back, &colourType, &bitDepth));
    EXPECT_TRUE(back.rgb == p.rgb) << "pixels changed";
}

// At maximum effort a picture whose pixels are opaque or fully transparent, all the
// transparent ones of one colour that no opaque pixel has, is stored as RGB naming that
// colour transparent; otherwise, and at the normal effort, as RGBA. The decoded pixels
// are the same either way. More than 256 colours, so that no palette is used.
TEST(PngWriter, MaximumEffortStoresOneTransparentColourAsAKey) {
    struct Case {
        const char* name;
        uint8_t hiddenRed;   // red of the transparent pixels right of the middle
        uint8_t hiddenAlpha; // their alpha
        bool keyInOpaque;    // one opaque pixel has the transparent colour
        int colourType;      // at maximum effort
    };
    for (const Case& c : {Case{"OneColourKey", 0, 0, false, PNG_COLOR_TYPE_RGB},
                          Case{"TwoTransparentColours", 9, 0, false, PNG_COLOR_TYPE_RGBA},
                          Case{"HalfTransparent", 0, 128, false, PNG_COLOR_TYPE_RGBA},
                          Case{"KeyColourAlsoOpaque", 0, 0, true, PNG_COLOR_TYPE_RGBA}}) {
        const uint32_t w = 60;
        const uint32_t h = 40;
        std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* px = rgba.data() + (std::size_t(y) * w + x) * 4;
                const bool inside = x >= 10 && x < 50 && y >= 8 && y < 32;
                px[0] = inside ? uint8_t(x * 6) : x < 30 ? uint8_t(0) : c.hiddenRed;
                px[1] = inside ? uint8_t(y * 8 + 1) : uint8_t(0);
                px[2] = inside ? uint8_t((x + y) * 3) : uint8_t(0);
                px[3] = inside ? uint8_t(255) : x < 30 ? uint8_t(0) : c.hiddenAlpha;
            }
        }
        if (c.keyInOpaque) {
            std::fill_n(rgba.data() + (std::size_t(20) * w + 20) * 4, 3, uint8_t(0));
        }
        const std::string normal = PngWriter::encodeRgba(w, h, rgba.data());
        PngWriter::setMaximumEffort(true);
        const std::string maximum = PngWriter::encodeRgba(w, h, rgba.data());
        PngWriter::setMaximumEffort(false);
        EXPECT_EQ(pngHeader(normal).colourType, PNG_COLOR_TYPE_RGBA) << c.name;
        EXPECT_EQ(pngHeader(maximum).colourType, c.colourType) << c.name;
        EXPECT_EQ(pngHeader(maximum).transparency, c.colourType == PNG_COLOR_TYPE_RGB) << c.name;
        uint32_t bw = 0;
        uint32_t bh = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(decodePngRgba(maximum, &bw, &bh, &back)) << c.name;
        EXPECT_TRUE(back == rgba) << c.name << ": the decoded pixels changed";
    }
}

// The rows back from filtered data, as a decoder reconstructs them: each row's filter type,
// or an empty result for a type above 4.
std::vector<uint8_t> unfiltered(const pngparts::Bytes& data, std::size_t rowBytes,
                                std::size_t distance, std::vector<uint8_t>* types) {
    std::vector<uint8_t> rows;
    const std::size_t height = data.size() / (rowBytes + 1);
    for (std::size_t y = 0; y < height; ++y) {
        const uint8_t type = data[y * (rowBytes + 1)];
        types->push_back(type);
        if (type > 4) {
            return {};
        }
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= distance ? rows[rows.size() - distance] : 0;
            const int b = y > 0 ? rows[rows.size() - rowBytes] : 0;
            const int c = y > 0 && i >= distance ? rows[rows.size() - rowBytes - distance] : 0;
            const int pa = std::abs(b - c);
            const int pb = std::abs(a - c);
            const int pc = std::abs(a + b - 2 * c);
            const int predicted[5] = {0, a, b, (a + b) / 2,
                                      pa <= pb && pa <= pc ? a
                                      : pb <= pc           ? b
                                                           : c};
            rows.push_back(uint8_t(data[y * (rowBytes + 1) + 1 + i] + predicted[type]));
        }
    }
    return rows;
}

// Every filtering gives back the rows (palette indices one byte apart, truecolour three),
// and each one-type filtering has that type on every row.
TEST(PngFiltering, EveryFilteringDecodesToTheRows) {
    using pngparts::Filtering;
    struct Layout {
        std::size_t rowBytes;
        unsigned distance;
    };
    for (const Layout layout : {Layout{37, 1}, Layout{60, 3}}) {
        const uint32_t height = 23;
        std::vector<uint8_t> rows(layout.rowBytes * height);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i] = uint8_t(i % 7 == 0 ? i * 131 % 251 : i / layout.rowBytes * 9 + i % 5 * 40);
        }
        pngparts::Scanlines s;
        s.bytes = rows.data();
        s.rowBytes = layout.rowBytes;
        s.distance = layout.distance;
        for (const auto& [filtering, onlyType] :
             {std::pair{Filtering::None, 0}, std::pair{Filtering::SmallestSum, -1},
              std::pair{Filtering::LeastEntropy, -1}, std::pair{Filtering::Sub, 1},
              std::pair{Filtering::Up, 2}, std::pair{Filtering::Average, 3},
              std::pair{Filtering::Paeth, 4}, std::pair{Filtering::SmallestSumOtherWay, -1},
              std::pair{Filtering::LeastEntropyOfRow, -1}}) {
            pngparts::Bytes out;
            pngparts::filtered(s, height, filtering, out);
            ASSERT_EQ(out.size(), (layout.rowBytes + 1) * height);
            std::vector<uint8_t> types;
            EXPECT_EQ(unfiltered(out, layout.rowBytes, layout.distance, &types), rows)
                << "filtering " << int(filtering) << ", distance " << layout.distance;
            if (onlyType >= 0) {
                EXPECT_EQ(std::count(types.begin(), types.end(), uint8_t(onlyType)), height)
                    << "filtering " << int(filtering);
            }
        }
    }
}

// Where the heuristics of maximum effort part from their usual twins. One row of high
// indices over the zeros above: the usual cost reads 250 and 230 as -6 and -26 and keeps
// the row unfiltered (64 against sub's 66); counted as unsigned values the unfiltered row
// costs 960, and up (the same bytes as differences, 5 and 25 each) wins. A constant row of
// 7 under one of 5: unfiltered and up (all 2) both have one byte value, a tie the row's
// bytes alone leave to the unfiltered row; counted with its type byte, up's 2 joins its
// row and wins.
TEST(PngFiltering, VariantHeuristicsPickTheirOwnFilters) {
    using pngparts::Filtering;
    struct Case {
        std::vector<uint8_t> rows;
        std::size_t rowBytes;
        Filtering filtering;
        uint8_t lastRowType;
    };
    const std::vector<uint8_t> high = {250, 230, 250, 230};
    std::vector<uint8_t> steps(16, 5);
    std::fill(steps.begin() + 8, steps.end(), uint8_t(7));
    for (const Case& c : {Case{high, 4, Filtering::SmallestSum, 0},
                          Case{high, 4, Filtering::SmallestSumOtherWay, 2},
                          Case{steps, 8, Filtering::LeastEntropyOfRow, 0},
                          Case{steps, 8, Filtering::LeastEntropy, 2}}) {
        pngparts::Scanlines s;
        s.bytes = c.rows.data();
        s.rowBytes = c.rowBytes;
        pngparts::Bytes out;
        const uint32_t height = uint32_t(c.rows.size() / c.rowBytes);
        pngparts::filtered(s, height, c.filtering, out);
        EXPECT_EQ(out[(height - 1) * (c.rowBytes + 1)], c.lastRowType)
            << "filtering " << int(c.filtering);
    }
}

// A large picture is compressed as the same pieces on any number of threads, also when
// its rows are longer than a piece.
TEST(PngWriter, LargePictureSameBytesOnAnyNumberOfThreads) {
    for (const auto& [w, h] : {std::pair{1500u, 1000u}, std::pair{300000u, 5u}}) {
        std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            rgba[i] =
                i % 4 == 3 ? uint8_t(255) : uint8_t((i / 4 % w) * 3 + (i / 4 / w) * (i % 4 + 1));
        }
        PngWriter::setThreads(1);
        const std::string one = PngWriter::encodeRgba(w, h, rgba.data());
        PngWriter::setThreads(5);
        const std::string five = PngWriter::encodeRgba(w, h, rgba.data());
        PngWriter::setThreads(1);
        EXPECT_TRUE(one == five) << "the bytes depend on the number of threads, " << w << " x "
                                 << h;
        uint32_t bw = 0;
        uint32_t bh = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(decodePngRgba(five, &bw, &bh, &back));
        EXPECT_TRUE(back == rgba) << "the decoded pixels changed, " << w << " x " << h;
    }
}

// Large pictures encoded on several threads at once share the threads kept for their
// pieces: each gets the bytes it gets alone.
TEST(PngWriter, LargePicturesAtOnceSameBytesAsAlone) {
    const uint32_t w = 1100;
    const uint32_t h = 1000; // 4.4 MB of rows: in pieces
    std::vector<std::vector<uint8_t>> pictures(4, std::vector<uint8_t>(std::size_t(w) * h * 4));
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        for (std::size_t i = 0; i < pictures[p].size(); ++i) {
            pictures[p][i] =
                i % 4 == 3 ? 255 : uint8_t((i / 4 % w) * (p + 1) + (i / 4 / w) * (i % 4));
        }
    }
    PngWriter::setThreads(3);
    std::vector<std::string> alone;
    for (const auto& rgba : pictures) {
        alone.push_back(PngWriter::encodeRgba(w, h, rgba.data()));
    }
    std::vector<std::string> together(pictures.size());
    std::vector<std::thread> threads;
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        threads.emplace_back(
            [&, p] { together[p] = PngWriter::encodeRgba(w, h, pictures[p].data()); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    PngWriter::setThreads(1);
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        EXPECT_TRUE(together[p] == alone[p]) << "picture " << p;
    }
}

TEST(PngWriter, PaletteListsTheColoursInUseOnly) {
    const std::string bytes = PngWriter::encode(scattered(64, 40, 17));
    EXPECT_EQ(pngHeader(bytes).paletteEntries, 17u);
}

TEST(PngWriter, EmptyOrOversizedPictureIsAnError) {
    for (const auto& [w, h] : {std::pair{0u, 10u}, std::pair{10u, 0u}, std::pair{1000001u, 1u}}) {
        try {
            PngWriter::encode(Picture(w, h));
            FAIL() << "a PNG of " << w << " x " << h << " was written";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "PNG-Fehler: Invalid IHDR data") << w << " x " << h;
        }
    }
}

// --- JPEG ---------------------------------------------------------------------------------

// The example tables of the JPEG standard that jpeg_set_quality scales (natural order).
constexpr uint16_t kLuminance[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                     58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                     22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                     77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                     103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr uint16_t kChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// A table as a quality in 1..100 gives it with force-baseline (entries 1..255).
uint16_t scaled(uint16_t base, int quality) {
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    return uint16_t(std::clamp<long>((base * scale + 50) / 100, 1, 255));
}

TEST(JpegWriter, QualityFromCompressionWrapsInEightBits) {
    const std::pair<int32_t, int> cases[] = {{0, 100},   {25, 75},   {90, 10},  {100, 0},
                                             {101, 255}, {200, 156}, {255, 101}};
    for (const auto& [compression, quality] : cases) {
        EXPECT_EQ(JpegWriter::qualityFromCompression(compression), quality) << compression;
    }
}

struct QualityCase {
    int32_t compression;
    int effective; // the quality libjpeg applies after clamping
};

class JpegQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(JpegQuality, QuantisationTables) {
    const QualityCase c = GetParam();
    const std::string bytes = JpegWriter::encode(
        pattern(16, 16), {JpegWriter::qualityFromCompression(c.compression), false});
    DecodedJpeg d;
    ASSERT_TRUE(decodeJpeg(bytes, &d));
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(d.quant[0][i], scaled(kLuminance[i], c.effective)) << "luminance " << i;
        ASSERT_EQ(d.quant[1][i], scaled(kChrominance[i], c.effective)) << "chrominance " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Compression, JpegQuality,
                         ::testing::Values(QualityCase{0, 100}, QualityCase{25, 75},
                                           QualityCase{99, 1}, QualityCase{100, 1},
                                           QualityCase{101, 100}, QualityCase{200, 100},
                                           QualityCase{255, 100}));

TEST(JpegWriter, QualityExtremesGiveKnownTables) {
    // Independent of the formula above: quality 100 is all ones, quality 1 saturates.
    DecodedJpeg finest;
    DecodedJpeg coarsest;
    ASSERT_TRUE(decodeJpeg(JpegWriter::encode(pattern(8, 8), {100, false}), &finest));
    ASSERT_TRUE(decodeJpeg(JpegWriter::encode(pattern(8, 8), {1, false}), &coarsest));
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(finest.quant[0][i], 1);
        EXPECT_EQ(coarsest.quant[0][i], 255);
    }
    DecodedJpeg q75;
    ASSERT_TRUE(decodeJpeg(JpegWriter::encode(pattern(8, 8), {75, false}), &q75));
    EXPECT_EQ(q75.quant[0][0], 8); // (16 * 50 + 50) / 100
    EXPECT_EQ(q75.quant[1][63], 50);
}

struct FrameCase {
    bool progressive;
    uint8_t frameMarker; // SOF0 baseline, SOF2 progressive
};

class JpegFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(JpegFrame, SizeFrameTypeAndPixels) {
    const FrameCase c = GetParam();
    // Top 16 rows red-ish, the rest blue-ish: a flipped picture or swapped channels show.
    // (Rows near the edge are blurred by the chroma upsampling and not looked at.)
    const Rgb top{200, 40, 30};
    const Rgb bottom{20, 60, 210};
    const Picture picture = filled(24, 32, top, bottom, 16);
    const std::string bytes = JpegWriter::encode(picture, {100, c.progressive});

    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xD8);
    EXPECT_TRUE(hasMarker(bytes, c.frameMarker));
    EXPECT_FALSE(hasMarker(bytes, c.progressive ? 0xC0 : 0xC2));

    DecodedJpeg d;
    ASSERT_TRUE(decodeJpeg(bytes, &d));
    EXPECT_EQ(d.progressive, c.progressive);
    EXPECT_EQ(d.components, 3);
    EXPECT_TRUE(d.jfif);
    ASSERT_EQ(d.picture.width, 24u);
    ASSERT_EQ(d.picture.height, 32u);
    auto near = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
    };
    for (uint32_t y : {0u, 5u, 10u}) {
        EXPECT_TRUE(near(d.picture.pixel(5, y), top)) << "row " << y;
    }
    for (uint32_t y : {21u, 26u, 31u}) {
        EXPECT_TRUE(near(d.picture.pixel(5, y), bottom)) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, JpegFrame,
                         ::testing::Values(FrameCase{false, 0xC0}, FrameCase{true, 0xC2}));

struct JpegErrorCase {
    const char* name;
    uint32_t w, h;
    int code; // libjpeg's message code
};

class JpegFailure : public ::testing::TestWithParam<JpegErrorCase> {};

TEST_P(JpegFailure, LibjpegErrorBecomesTheErrorText) {
    const JpegErrorCase c = GetParam();
    try {
        JpegWriter::encode(Picture(c.w, c.h), {100, false});
        FAIL() << "no error for " << c.name;
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "JPEG-Fehler #" + std::to_string(c.code));
    }
    // The writer is still usable after a failure (nothing left half set up).
    DecodedJpeg d;
    EXPECT_TRUE(decodeJpeg(JpegWriter::encode(pattern(8, 8), {90, false}), &d));
}

INSTANTIATE_TEST_SUITE_P(Errors, JpegFailure,
                         ::testing::Values(JpegErrorCase{"EmptyWidth", 0, 10, JERR_EMPTY_IMAGE},
                                           JpegErrorCase{"EmptyHeight", 10, 0, JERR_EMPTY_IMAGE},
                                           JpegErrorCase{"TooWide", 65501, 1, JERR_IMAGE_TOO_BIG}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
} // namespace tessaly
