// Feeds arbitrary bytes through the whole way of a design: read as the exporter reads a
// design file, written and read back (the same bytes again), rendered with the real
// fonts, and each picture encoded as bitmap, PNG and JPEG and decoded again. Besides
// crashes and sanitizer reports it checks: a design's file bytes are a fixed point of
// writing and reading; the bitmap and the PNG give back the rendered pixels exactly; the
// JPEG decodes to a picture of the rendered size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/options.h"
#include "core/base/picture.h"
#include "core/export/buttonexporter.h"
#include "core/files/buttonfile.h"
#include "core/render/buttondesign.h"
#include "core/render/fonttextrenderer.h"

#include "exportdecode.h" // the tests' decoders

namespace {

using namespace tessaly;

/// Rendering is one pass over width x height pixels, and so is every encoder: sizes are
/// held at this so that the fuzzer spends its time on the other fields and the encoders'
/// paths rather than on big pictures (large sizes are measured by the benchmarks).
constexpr uint32_t kMaxFuzzedSize = 160;

ButtonDesign readAsExporter(std::string_view bytes, bool& captionOn) {
    ButtonDesign d = ButtonDesign::startup();
    captionOn = ButtonFile::read(bytes, d, [&d](bool on) { d.buttontext = on ? "text" : ""; });
    return d;
}

void checkPictures(const Picture& picture, const Options& options) {
    bool fourthBytesZero = false;
    const std::string bmp = ButtonExporter::encode(picture, PictureFormat::Bitmap, options);
    if (!(testing::decodeBmp32(bmp, &fourthBytesZero) == picture) || !fourthBytesZero) {
        std::abort();
    }
    Picture back;
    int colourType = 0;
    int bitDepth = 0;
    const std::string png = ButtonExporter::encode(picture, PictureFormat::Png, options);
    if (!testing::decodePng(png, &back, &colourType, &bitDepth) || !(back == picture)) {
        std::abort();
    }
    testing::DecodedJpeg jpeg;
    const std::string jpg = ButtonExporter::encode(picture, PictureFormat::Jpeg, options);
    if (!testing::decodeJpeg(jpg, &jpeg) || jpeg.picture.width != picture.width ||
        jpeg.picture.height != picture.height || jpeg.progressive != options.progressive) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FontTextRenderer* fonts = new FontTextRenderer(); // real fonts, loaded once
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    bool captionOn = false;
    ButtonDesign design;
    try {
        design = readAsExporter(bytes, captionOn);
    } catch (const Error&) {
        return 0; // malformed or refused: the expected way to fail
    }

    // Texts read from a file can never hold CR or Ctrl-Z, so writing cannot fail, and
    // the written bytes read back as the same design and write as the same bytes.
    const std::string written = ButtonFile::serialize(design, captionOn);
    bool captionBack = false;
    const ButtonDesign back = readAsExporter(written, captionBack);
    if (!(back == design) || captionBack != captionOn ||
        ButtonFile::serialize(back, captionBack) != written) {
        std::abort();
    }

    design.buttonwidth = std::min(design.buttonwidth, kMaxFuzzedSize);
    design.buttonheight = std::min(design.buttonheight, kMaxFuzzedSize);
    // The options from fields the picture does not depend on otherwise.
    Options options;
    options.compression = design.light;
    options.progressive = design.fontitalic == 1;

    ButtonExporter exporter(*fonts);
    ButtonExporter::Pictures pictures;
    try {
        pictures = exporter.render(design, PictureFormat::Bitmap, true);
    } catch (const Error&) {
        std::abort(); // every size a file may hold renders
    }
    try {
        checkPictures(pictures.normal, options);
        checkPictures(pictures.pressed, options);
    } catch (const Error&) {
        std::abort(); // every rendered picture encodes
    }
    return 0;
}
