// Feeds arbitrary bytes to the texture decoder (PNG, JPEG, bitmap) and checks what every
// decoded picture promises: a size within the bound, planes of that size, alpha only when
// some pixel is not opaque, a lay-over that keeps opaque pixels and shows the background
// through transparent ones, and pixels that survive the program's own PNG and bitmap
// writers. Refusals must carry a text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/error.h"
#include "core/export/bmpwriter.h"
#include "core/export/pngwriter.h"
#include "core/render/picturedecoder.h"

namespace {

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tessaly::DecodedPicture;
    using tessaly::Picture;
    using tessaly::PictureDecoder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DecodedPicture picture;
    try {
        picture = PictureDecoder::decode(bytes);
    } catch (const tessaly::Error& e) {
        check(!e.text().empty());
        return 0;
    }
    const Picture& colour = picture.colour;
    check(colour.width >= 1 && colour.width <= PictureDecoder::kMaxSide);
    check(colour.height >= 1 && colour.height <= PictureDecoder::kMaxSide);
    const std::size_t pixels = std::size_t{colour.width} * colour.height;
    check(colour.rgb.size() == pixels * 3);
    check(picture.alpha.empty() || picture.alpha.size() == pixels);
    // An opaque picture carries no alpha plane.
    check(picture.alpha.empty() || !std::all_of(picture.alpha.begin(), picture.alpha.end(),
                                                [](uint8_t a) { return a == 255; }));
    const tessaly::Rgb background{7, 130, 251};
    const Picture over = picture.over(background);
    check(over.width == colour.width && over.height == colour.height);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t a = picture.alpha.empty() ? 255 : picture.alpha[i];
        const uint8_t* c = &colour.rgb[i * 3];
        const uint8_t* o = &over.rgb[i * 3];
        if (a == 255) {
            check(o[0] == c[0] && o[1] == c[1] && o[2] == c[2]);
        } else if (a == 0) {
            check(o[0] == background.r && o[1] == background.g && o[2] == background.b);
        }
    }
    // Small pictures once more through the writers and back.
    if (pixels <= 64 * 64) {
        check(PictureDecoder::decode(tessaly::PngWriter::encode(over)).colour == over);
        check(PictureDecoder::decode(tessaly::BmpWriter::encode(over)).colour == over);
    }
    return 0;
}
