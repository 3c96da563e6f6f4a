/*
 * Holds the table of picture formats that can be exported and the lookups on it. Each row ties a
 * format to its names, extensions and encoder function, so callers pick a row by value through
 * of() or by a typed word through named(), then encode through it. The encoder wrappers give the
 * different writers one common signature; JPEG is the one that uses the options.
 */
#include "core/pictureformats.h"

#include <algorithm>
#include <cctype>

#include "core/bmpwriter.h"
#include "core/jpegwriter.h"
#include "core/pngwriter.h"
#include "core/webpwriter.h"

namespace tessaly {
namespace {

std::string encodeJpeg(const Picture& picture, const Options& options) {
    return JpegWriter::encode(
        picture, JpegWriter::Settings{JpegWriter::qualityFromCompression(options.compression),
                                      options.progressive});
}

std::string encodeBitmap(const Picture& picture, const Options&) {
    return BmpWriter::encode(picture);
}

std::string encodePng(const Picture& picture, const Options&) {
    return PngWriter::encode(picture);
}

std::string encodeWebp(const Picture& picture, const Options&) {
    return WebpWriter::encode(picture);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, because std::equal reads as many characters of b as a has.
    // The unsigned char parameters keep bytes above 127 from reaching tolower() as negative
    // values, which would be undefined.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

const std::vector<PictureFormats::Row>& PictureFormats::all() {
    // Built on the first call and kept until the program ends, so references and pointers to rows
    // stay valid. The rows must stand in the numeric order of PictureFormat, because of() uses the
    // value as an index.
    static const std::vector<Row> rows{
        {PictureFormat::Jpeg,
         "jpg",
         {".jpg", ".jpeg"},
         "JPEG",
         "JPEG (JFIF)",
         "JPG Picture",
         false,
         encodeJpeg},
        {PictureFormat::Bitmap,
         "bmp",
         {".bmp"},
         "Bitmap",
         "Windows bitmap, 32 bits per pixel",
         "Windows Bitmap",
         true,
         encodeBitmap},
        {PictureFormat::Png,
         "png",
         {".png"},
         "PNG",
         "PNG, lossless: the bitmap's pixels",
         "",
         true,
         encodePng},
        {PictureFormat::Webp,
         "webp",
         {".webp"},
         "WebP",
         "WebP, lossless: the bitmap's pixels",
         "",
         true,
         encodeWebp},
    };
    return rows;
}

const PictureFormats::Row& PictureFormats::of(PictureFormat format) {
    // at() throws std::out_of_range for a value beyond the table.
    return all().at(static_cast<std::size_t>(format));
}

const PictureFormats::Row* PictureFormats::named(std::string_view word) {
    for (const Row& row : all()) {
        if (equalIgnoringCase(word, row.name)) {
            return &row;
        }
        for (const std::string& ext : row.extensions) {
            // Drops the leading dot, so "JPEG" finds the row with ".jpeg" while ".jpeg" itself
            // matches nothing. An extension in the table must therefore not be empty.
            if (equalIgnoringCase(word, std::string_view(ext).substr(1))) {
                return &row;
            }
        }
    }
    return nullptr;
}

std::vector<PictureFormat> PictureFormats::dialogFormats() {
    std::vector<PictureFormat> formats;
    for (const Row& row : all()) {
        // A row without a dialogName is left out here but can still be reached through of() and
        // named().
        if (!row.dialogName.empty()) {
            formats.push_back(row.format);
        }
    }
    return formats;
}

} // namespace tessaly
