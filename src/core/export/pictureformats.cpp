/*
 * Holds one table row per picture format and answers every lookup from it: by enumerator, by
 * command-line word, or by the extension at the end of a typed file name. Each row carries a
 * pointer to a small adapter that gives the encoders one common signature. Only the JPEG adapter
 * reads the options; the others ignore them.
 */
#include "core/export/pictureformats.h"

#include <algorithm>
#include <cctype>

#include "core/base/filenames.h"
#include "core/export/bmpwriter.h"
#include "core/export/jpegwriter.h"
#include "core/export/pngwriter.h"
#include "core/export/webpwriter.h"

namespace tessaly {
namespace {

std::string encodeJpeg(const Picture& picture, const Options& options) {
    // A compression of 10, for example, is encoded at quality 90.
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
    // The sizes are compared first because std::equal takes b's length on trust and would read
    // past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // The lambda takes unsigned char since std::tolower is undefined for negative
               // values other than EOF.
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

const std::vector<PictureFormats::Row>& PictureFormats::all() {
    // Built on the first call and never changed, so references and pointers to rows stay valid
    // until the program exits. The rows must follow the enumerators' order, because of() uses the
    // enumerator as an index.
    static const std::vector<Row> rows{
        {PictureFormat::Jpeg, "jpg", {".jpg", ".jpeg"}, "JPEG", "JPEG (JFIF)", false, encodeJpeg},
        {PictureFormat::Bitmap,
         "bmp",
         {".bmp"},
         "Bitmap",
         "Windows bitmap, 32 bits per pixel",
         true,
         encodeBitmap},
        {PictureFormat::Png,
         "png",
         {".png"},
         "PNG",
         "PNG, lossless: the bitmap's pixels",
         true,
         encodePng},
        {PictureFormat::Webp,
         "webp",
         {".webp"},
         "WebP",
         "WebP, lossless: the bitmap's pixels",
         true,
         encodeWebp},
    };
    return rows;
}

const PictureFormats::Row& PictureFormats::of(PictureFormat format) {
    // at() throws std::out_of_range for a value without a row.
    return all().at(static_cast<std::size_t>(format));
}

const PictureFormats::Row* PictureFormats::named(std::string_view word) {
    for (const Row& row : all()) {
        if (equalIgnoringCase(word, row.name)) {
            return &row;
        }
        for (const std::string& ext : row.extensions) {
            if (equalIgnoringCase(word, std::string_view(ext).substr(1))) {
                return &row;
            }
        }
    }
    return nullptr;
}

std::string PictureFormats::keptExportName(const std::string& fileName,
                                           std::string_view extension) {
    const std::size_t start = FileNames::dialogNameStart(fileName);
    const std::size_t dot = fileName.rfind('.');
    std::size_t keep = fileName.size();
    // A dot at or before the name's start does not count as an extension.
    if (dot != std::string::npos && dot > start) {
        std::string typed = fileName.substr(dot);
        std::transform(typed.begin(), typed.end(), typed.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        for (const PictureFormats::Row& row : PictureFormats::all()) {
            if (std::find(row.extensions.begin(), row.extensions.end(), typed) !=
                row.extensions.end()) {
                // Only the last extension goes: "a.png.JPG" has its last dot at 5, so "a.png" is
                // kept.
                keep = dot;
            }
        }
    }
    std::string name = fileName.substr(0, keep);
    // Appended as given, so extension must bring its own dot.
    name.append(extension);
    return name;
}

} // namespace tessaly
