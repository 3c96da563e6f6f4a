// Texture pictures decoded to the values ImageMagick shows for them (small files written
// by ImageMagick itself, and CMYK JPEGs written here through libjpeg), laid over the
// button colour in the file's own values; the refusals name what is not read; a JPEG
// made of many scans is refused before it keeps the decoder busy.

#include <gtest/gtest.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/export/buttonexporter.h"
#include "core/export/jpegwriter.h"
#include "core/export/pngwriter.h"
#include "core/render/picturedecoder.h"
#include "core/render/texturecache.h"
#include "core/sets/buttonset.h"
#include "faketextrenderer.h"

#include "support/sampledesign.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) {
    return testing::readAll(std::string(TESSALY_TEXTURE_FIXTURES) + "/" + name);
}

std::string errorOf(std::string_view bytes) {
    try {
        PictureDecoder::decode(bytes);
    } catch (const Error& e) {
        return e.text();
    }
    return "(decoded)";
}

// A CMYK JPEG of one 8 x 8 block of stored samples, as libjpeg writes it: with Adobe's
// marker (transform 0, or 2 for YCCK), or with no marker at all.
struct CmykJpeg {
    J_COLOR_SPACE space;
    bool adobeMarker;
};
std::string cmykJpeg(CmykJpeg kind, std::array<uint8_t, 4> samples) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_set_colorspace(&info, kind.space);
    info.write_Adobe_marker = kind.adobeMarker ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(8 * 4);
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i] = samples[i % 4];
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// The picture as ImageMagick shows it over background: `convert` laying it over the colour
// and writing a 24-bit bitmap (ImageMagick's own rounding to 8 bits). Empty when ImageMagick
// is not there.
Picture imageMagick(const std::string& path, Rgb background) {
    const std::string command = "convert '" + path + "' -background 'rgb(" +
                                std::to_string(background.r) + "," + std::to_string(background.g) +
                                "," + std::to_string(background.b) +
                                ")' -flatten -colorspace sRGB bmp3:- 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string b;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        b.append(chunk, got);
    }
    if (::pclose(pipe) != 0 || b.size() < 54 || b[28] != 24) {
        return {};
    }
    const auto le32 = [&b](std::size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
               uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
    };
    Picture p(le32(18), le32(22)); // bottom-up rows
    const std::size_t rowBytes = (p.width * 3 + 3) / 4 * 4;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const std::size_t at = le32(10) + (p.height - 1 - y) * rowBytes + x * 3;
            uint8_t* px = p.row(y) + x * 3;
            px[0] = uint8_t(b[at + 2]);
            px[1] = uint8_t(b[at + 1]);
            px[2] = uint8_t(b[at]);
        }
    }
    return p;
}

bool imageMagickThere() {
    return std::system("convert -version >/dev/null 2>&1") == 0;
}

// ---- values ------------------------------------------------------------------------------

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{0, 0, 200};

// Values ImageMagick 6.9 shows for the fixtures (convert FILE -background COLOUR -flatten).
TEST(PictureDecoderValues, FixturesShowImageMagicksValues) {
    struct Case {
        const char* file;
        Rgb background;
        std::vector<Rgb> firstRow; // its first pixels
    };
    const Case cases[] = {
        // 16-bit without colour chunks: the stored values, not brightened as linear light;
        // 0x01C0 rounds to 2 (448 * 255 / 65535 = 1.74).
        {"rgb16.png", kBlack, {{129, 150, 60}, {200, 100, 50}, {1, 254, 128}, {2, 128, 254}}},
        // 150 at half alpha over black is 75, not 110; over the button colour its mix.
        {"rgba16.png", kBlack, {{75, 75, 75}, {10, 20, 30}, {0, 0, 0}}},
        {"rgba16.png", kBlue, {{75, 75, 175}, {10, 20, 30}, {0, 0, 200}}},
        {"rgba8.png", kBlack, {{0, 0, 0}, {38, 25, 13}, {75, 50, 25}, {150, 100, 50}}},
        {"rgba8.png", kBlue, {{0, 0, 200}, {38, 25, 162}, {75, 50, 125}, {150, 100, 50}}},
        // ImageMagick's default bitmap with alpha: BI_BITFIELDS in a 124-byte header.
        {"argb-bitfields.bmp", kBlue, {{0, 0, 200}, {38, 25, 162}, {75, 50, 125}, {150, 100, 50}}},
        // RGB565: 5 and 6 bits widened by repeating their bits (green 2 -> 8, 49 -> 199).
        {"rgb565.bmp", kBlack, {{0, 16, 255}, {0, 16, 255}}},
        // The 12-byte OS/2 header, 24 bits and a colour table of three-byte entries.
        {"os2-24.bmp", kBlack, {{10, 200, 30}, {10, 200, 30}, {10, 200, 30}}},
        {"os2-palette.bmp", kBlack, {{200, 30, 90}, {200, 30, 90}, {200, 30, 90}, {5, 6, 7}}},
        // CMYK, stored by ImageMagick as YCCK: back to the colours it was made from.
        {"ycck.jpg", kBlack, {{200, 100, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Picture p = PictureDecoder::decode(fixture(c.file)).over(c.background);
        ASSERT_GE(p.width, c.firstRow.size());
        for (uint32_t x = 0; x < c.firstRow.size(); ++x) {
            EXPECT_EQ(p.pixel(x, 0), c.firstRow[x]) << "pixel " << x;
        }
    }
    // The second row of the 4 x 2 RGB565 gradient, and the YCCK picture's second block.
    EXPECT_EQ(PictureDecoder::decode(fixture("rgb565.bmp")).colour.pixel(3, 1), (Rgb{255, 199, 0}));
    const Rgb second = PictureDecoder::decode(fixture("ycck.jpg")).colour.pixel(12, 4);
    EXPECT_NEAR(second.r, 29, 1);
    EXPECT_NEAR(second.g, 160, 1);
    EXPECT_NEAR(second.b, 219, 1);
}

// Adobe's inverted CMYK samples C', M', Y', K' give R = C' * K' / 255, rounded, with or
// without the marker, as plain CMYK or through libjpeg's YCCK.
TEST(PictureDecoderValues, CmykJpegAsImageMagickShowsIt) {
    const CmykJpeg kinds[] = {{JCS_CMYK, true}, {JCS_CMYK, false}, {JCS_YCCK, true}};
    for (const CmykJpeg& kind : kinds) {
        SCOPED_TRACE(std::to_string(int(kind.space)) + (kind.adobeMarker ? " Adobe" : ""));
        const DecodedPicture p = PictureDecoder::decode(cmykJpeg(kind, {255, 127, 64, 200}));
        ASSERT_EQ(p.colour.width, 8u);
        EXPECT_TRUE(p.opaque());
        const Rgb got = p.colour.pixel(3, 3);
        // 255 * 200 / 255, 127 * 200 / 255 = 99.6, 64 * 200 / 255 = 50.2; YCCK is lossy.
        const int slack = kind.space == JCS_YCCK ? 1 : 0;
        EXPECT_NEAR(got.r, 200, slack);
        EXPECT_NEAR(got.g, 100, slack);
        EXPECT_NEAR(got.b, 50, slack);
    }
}

// Every pixel of every fixture, and of the CMYK JPEGs, over two colours, against what
// ImageMagick installed here shows.
TEST(PictureDecoderValues, AgreesWithImageMagickOnEveryPixel) {
    if (!imageMagickThere()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const std::string dir = testing::makeTempFolder("tessaly-cmyk");
    ASSERT_FALSE(dir.empty());
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(TESSALY_TEXTURE_FIXTURES)) {
        files.push_back(entry.path().string());
    }
    const CmykJpeg kinds[] = {{JCS_CMYK, true}, {JCS_CMYK, false}};
    for (const CmykJpeg& kind : kinds) {
        files.push_back(dir + "/cmyk" + std::to_string(files.size()) + ".jpg");
        testing::writeRaw(files.back(), cmykJpeg(kind, {255, 127, 64, 200}));
    }
    ASSERT_GE(files.size(), 8u);
    for (const std::string& file : files) {
        for (const Rgb background : {kBlack, Rgb{90, 200, 17}}) {
            SCOPED_TRACE(file + " over " + std::to_string(background.g));
            const Picture expected = imageMagick(file, background);
            ASSERT_NE(expected.width, 0u) << "convert failed";
            const Picture got = PictureDecoder::decode(testing::readAll(file)).over(background);
            ASSERT_EQ(got.width, expected.width);
            ASSERT_EQ(got.height, expected.height);
            for (uint32_t y = 0; y < got.height; ++y) {
                for (uint32_t x = 0; x < got.width; ++x) {
                    ASSERT_EQ(got.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
    fs::remove_all(dir);
}

// ---- bitmaps that are refused -----------------------------------------------------------

// A 2 x 2 bitmap with a 40-byte header: bits per pixel, compression, and enough bytes after
// the header for bit fields, a colour table and the pixels.
std::string bitmap(uint16_t bits, uint32_t compression, uint32_t header = 40) {
    std::string b(14 + header + 16 + 1024 + 64, '\0');
    const auto put32 = [&b](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = char((v >> (8 * i)) & 0xFF);
        }
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(10, uint32_t(14 + header + 16 + 1024));
    put32(14, header);
    put32(18, 2);
    put32(22, 2);
    b[26] = 1;
    b[28] = char(bits);
    put32(30, compression);
    put32(14 + 40, 0xF800); // bit fields, where they are read
    put32(14 + 44, 0x07E0);
    put32(14 + 48, 0x001F);
    return b;
}

TEST(PictureDecoderRefusals, NameWhatIsNotRead) {
    struct Case {
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {bitmap(8, 1), "bitmaps compressed with RLE8 are not read"},
        {bitmap(4, 2), "bitmaps compressed with RLE4 are not read"},
        {bitmap(24, 4), "bitmaps holding a JPEG picture are not read"},
        {bitmap(24, 5), "bitmaps holding a PNG picture are not read"},
        {bitmap(24, 9), "bitmaps with compression 9 are not read"},
        {bitmap(2, 0), "bitmaps of 2 bits per pixel are not read"},
        {bitmap(24, 3), "bitmaps of 24 bits per pixel with bit fields are not read"},
        {bitmap(24, 3, 64), "OS/2 Huffman-compressed bitmaps are not read"},
        // Broken, not unsupported: bit fields after a header that holds none of its own.
        {bitmap(16, 3, 48), "damaged bitmap picture"},
        {bitmap(16, 3).substr(0, 40), "damaged bitmap picture"},
        {"BM", "damaged bitmap picture"},
        {"GIF89a", kNotAPicture},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.bytes), c.reason);
    }
    // The same layouts decode once they are of a kind that is read.
    EXPECT_EQ(PictureDecoder::decode(bitmap(16, 3)).colour.width, 2u);
    EXPECT_EQ(PictureDecoder::decode(bitmap(8, 0)).colour.width, 2u);
}

TEST(PictureDecoderRefusals, JpegOfAKindNotReadIsNamed) {
    // Two colour components: a sound file libjpeg cannot turn into RGB.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 2;
    info.in_color_space = JCS_UNKNOWN;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16, 100);
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    EXPECT_EQ(errorOf(bytes), "JPEG pictures with 2 colour components are not read");
    // Cut short: damaged, with libjpeg's words.
    const std::string cut = cmykJpeg({JCS_CMYK, true}, {1, 2, 3, 4}).substr(0, 200);
    EXPECT_EQ(errorOf(cut).rfind("damaged JPEG picture (", 0), 0u) << errorOf(cut);
}

// ---- work bound ------------------------------------------------------------------------

// A progressive JPEG with the scan starting at the index-th SOS marker repeated `extra`
// times (libjpeg warns about such a progression and decodes it).
std::string withRepeatedScan(const std::string& jpeg, int index, int extra) {
    std::vector<std::size_t> scans;
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == 0xDA) {
            scans.push_back(i);
        }
    }
    const std::size_t start = scans.at(std::size_t(index));
    const std::size_t end =
        std::size_t(index) + 1 < scans.size() ? scans[std::size_t(index) + 1] : jpeg.size() - 2;
    std::string out = jpeg.substr(0, end);
    for (int i = 0; i < extra; ++i) {
        out += jpeg.substr(start, end - start);
    }
    return out + jpeg.substr(end);
}

TEST(PictureDecoderWork, JpegWithTooManyScansIsRefused) {
    Picture picture(16, 16);
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
        picture.rgb[i] = uint8_t(i * 7);
    }
    const std::string progressive = JpegWriter::encode(picture, {90, true});
    const std::string tooMany =
        jpegTooManyScansText(PictureDecoder::kMaxJpegScans, PictureDecoder::kMaxJpegPassesPerBlock);
    // libjpeg's progression of a 4:2:0 picture: scan 0 is the DC of all three components
    // (6 blocks of 16 x 16 pixels), scan 2 the first AC scan of Cr (1 block).
    struct Case {
        int scan;  // which scan is repeated
        int extra; // repetitions
        bool refused;
    };
    const int passes = int(PictureDecoder::kMaxJpegPassesPerBlock);
    const int scans = int(PictureDecoder::kMaxJpegScans);
    const Case cases[] = {
        {0, 0, false},           {0, passes - 50, false}, // about 155 passes over each block
        {0, passes, true},                                // over 200 passes over each block
        {2, scans - 100, false}, // about 910 scans, each of one block of six
        {2, scans, true},        // more scans than any picture has
    };
    for (const Case& c : cases) {
        const std::string bytes = withRepeatedScan(progressive, c.scan, c.extra);
        SCOPED_TRACE("scan " + std::to_string(c.scan) + " repeated " + std::to_string(c.extra));
        if (c.refused) {
            EXPECT_EQ(errorOf(bytes), tooMany);
        } else {
            EXPECT_EQ(PictureDecoder::decode(bytes).colour.width, 16u);
        }
    }
}

// ---- on the button -----------------------------------------------------------------------

class TextureFace : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::makeTempFolder("tessaly-face");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/half.png";
        // (150, 100, 50) at alpha 128 and (10, 20, 30) opaque.
        const uint8_t rgba[] = {150, 100, 50, 128, 10, 20, 30, 255};
        testing::writeRaw(path_, PngWriter::encodeRgba(2, 1, rgba));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The face pixel of a design of depth 0 textured with path_, in the colour given.
    Picture render(Rgb colour, bool hover = false) const {
        ButtonDesign d = testing::sampleDesign(4, 2, 0, colour, 0, "");
        d.texture = path_;
        if (hover) {
            d = ButtonSet::hoverDesign(d, std::nullopt);
        }
        testing::FakeTextRenderer text;
        return ButtonExporter(text).render(d, PictureFormat::Png, false).normal;
    }

    std::string dir_;
    std::string path_;
};

// Transparent texture pixels show the button's colour, mixed in the file's own values; a
// new colour gives a new face although the file is the same.
TEST_F(TextureFace, TransparentPixelsShowTheButtonColour) {
    struct Case {
        Rgb colour;
        Rgb mixed;
    };
    // (c * 128 + b * 127) / 255 rounded.
    const Case cases[] = {{{0, 0, 0}, {75, 50, 25}},
                          {{0, 0, 200}, {75, 50, 125}},
                          {{255, 255, 255}, {202, 177, 152}},
                          {{0, 0, 0}, {75, 50, 25}}};
    for (const Case& c : cases) {
        const Picture p = render(c.colour);
        EXPECT_EQ(p.pixel(0, 0), c.mixed) << int(c.colour.b);
        EXPECT_EQ(p.pixel(1, 0), (Rgb{10, 20, 30}));
        EXPECT_EQ(p.pixel(2, 0), c.mixed); // tiled
        EXPECT_EQ(*TextureCache::face(path_, c.colour),
                  PictureDecoder::decode(testing::readAll(path_)).over(c.colour));
    }
    // Hover: the texture's colour lightened, over the lightened button colour.
    // 150 -> 176, 100 -> 138, 50 -> 101 at half alpha over 0 -> 63.
    EXPECT_EQ(render({0, 0, 0}, true).pixel(0, 0), (Rgb{120, 101, 82}));
}

} // namespace
} // namespace tessaly
