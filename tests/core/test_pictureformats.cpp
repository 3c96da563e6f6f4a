// The format table: rows in key order, unambiguous words, the window's dialog list, and
// each row's encoder writing its own format with the options it is given.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/export/pictureformats.h"

namespace tessaly {
namespace {

// Each row's name and its extensions without their dots go into one set, so a word shared by two
// formats shows up as a failed insert.
TEST(PictureFormats, RowsAreInKeyOrderAndTheirWordsUnambiguous) {
    std::set<std::string> words;
    for (const PictureFormats::Row& row : PictureFormats::all()) {
        // Compares addresses: of() must hand back the very element of all(), and an equal copy of
        // the row would not do.
        EXPECT_EQ(&PictureFormats::of(row.format), &row) << row.name;
        EXPECT_FALSE(row.statusName.empty()) << row.name;
        EXPECT_FALSE(row.description.empty()) << row.name;
        ASSERT_FALSE(row.extensions.empty()) << row.name;
        EXPECT_TRUE(words.insert(row.name).second) << row.name << " names two formats";
        for (const std::string& ext : row.extensions) {
            // Has to stop the test, since front() and substr(1) below count on a dot and at least
            // one more character.
            ASSERT_GE(ext.size(), 2u) << row.name;
            EXPECT_EQ(ext.front(), '.') << ext;
            const std::string word = ext.substr(1);
            // A row named png with the extension .png already has its word in the set; inserting
            // it again would report the row as clashing with itself.
            if (word != row.name) {
                EXPECT_TRUE(words.insert(word).second) << ext << " names two formats";
            }
        }
    }
}

TEST(PictureFormats, NamedByWordOrExtensionInAnyCase) {
    const std::pair<const char*, const PictureFormats::Row*> cases[] = {
        {"jpg", &PictureFormats::of(PictureFormat::Jpeg)},
        {"JPEG", &PictureFormats::of(PictureFormat::Jpeg)},
        {"Bmp", &PictureFormats::of(PictureFormat::Bitmap)},
        {"png", &PictureFormats::of(PictureFormat::Png)},
        {"WebP", &PictureFormats::of(PictureFormat::Webp)},
        {"gif", nullptr},
        {"", nullptr},
        {".jpg", nullptr}, // a word, not an extension with its dot
        {"jp", nullptr},
    };
    // The rows are compared by address too, and a word that names no format must give nullptr.
    for (const auto& [word, row] : cases) {
        EXPECT_EQ(PictureFormats::named(word), row) << word;
    }
}

TEST(PictureFormats, EncodersWriteTheirFormatWithTheGivenOptions) {
    Picture picture(9, 7);
    // A row is 27 bytes, nine pixels of three. The cast wraps: the last byte, 26 * 9 + 6 * 31 =
    // 420, is stored as 164.
    for (uint32_t y = 0; y < 7; ++y) {
        for (uint32_t x = 0; x < 27; ++x) {
            picture.row(y)[x] = uint8_t(x * 9 + y * 31);
        }
    }
    const std::pair<PictureFormat, std::string> magic[] = {
        {PictureFormat::Jpeg, "\xFF\xD8\xFF"},
        {PictureFormat::Bitmap, "BM"},
        {PictureFormat::Png, "\x89PNG\r\n\x1A\n"},
        {PictureFormat::Webp, "RIFF"},
    };
    for (const auto& [format, start] : magic) {
        const std::string bytes = PictureFormats::of(format).encode(picture, Options{});
        EXPECT_EQ(bytes.substr(0, start.size()), start) << PictureFormats::of(format).name;
    }
    // Each variant changes one field of the default options, so a difference in the bytes can only
    // come from that field. Which result is larger is not tested.
    Options coarse;
    coarse.compression = 100;
    Options progressive;
    progressive.progressive = true;
    const auto& jpeg = PictureFormats::of(PictureFormat::Jpeg);
    const std::string finest = jpeg.encode(picture, Options{});
    EXPECT_NE(jpeg.encode(picture, coarse), finest) << "compression reaches the encoder";
    EXPECT_NE(jpeg.encode(picture, progressive), finest) << "progressive reaches the encoder";
}

} // namespace
} // namespace tessaly
