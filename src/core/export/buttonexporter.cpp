/*
 * Renders a button design into an in-memory surface, copies the button's rectangle out as an RGB
 * picture, encodes it in the chosen format and writes the bytes through AtomicFile. One
 * OffscreenPreview serves both looks of an export and holds one look at a time, so each look is
 * drawn, then copied, before the next is drawn. exportFiles does the whole path in one call.
 * prepareFiles stops at the encoded bytes and leaves the disk work to Prepared::write, while
 * render stops at the pictures. Rendering and encoding steps run inside ExportError::guard, which
 * tags a failure with the picture it belongs to.
 */
#include "core/export/buttonexporter.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "core/base/atomicfile.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/export/exporterror.h"
#include "core/render/buttonrenderer.h"
#include "core/render/renderstate.h"
#include "core/render/surface.h"

namespace tessaly {
namespace {

// Right and bottom are exclusive, so right - left is the width in pixels. Left and top go negative
// once half the button exceeds the centre coordinate.
struct Bounds64 {
    int64_t left, top, right, bottom;
};

// surfaceBounds in 64 bits, before anything is narrowed to a Rect.
Bounds64 bounds64(uint32_t width, uint32_t height) {
    // The erase rectangle of a W x H button holds both looks: the normal button, the
    // pressed drawing one column and row further out, and the erased border. The rest
    // of the preview area only ever holds the button-face colour and is never copied, so
    // it is left out: a smaller surface is cheaper to clear for every export.
    const int64_t l = ButtonRenderer::kCentreX - int64_t(width / 2);
    const int64_t t = ButtonRenderer::kCentreY - int64_t(height / 2);
    // Five pixels are added on each side, so a 100 x 40 button gets a surface of 110 x 50. An odd
    // size is halved downwards for the left and top edges, and the full size is added back for the
    // far ones, so no pixel is lost.
    return Bounds64{l - 5, t - 5, l + width + 5, t + height + 5};
}

// The preview as the window would hold it, rendered into memory: one per export.
class OffscreenPreview {
public:
    OffscreenPreview(const ButtonDesign& design, Rgb buttonFace, TextRenderer& text)
        : surface_(checkedBounds(design), buttonFace), renderer_(design, state_, surface_, text),
          design_(design) {}
    // The renderer points into this object: it must stay where it was made.
    OffscreenPreview(const OffscreenPreview&) = delete;
    OffscreenPreview& operator=(const OffscreenPreview&) = delete;

    void drawNormal() { renderer_.drawbutton(0); }
    void drawPressed() { renderer_.drawbuttonpressed(); }

    // Reads whatever look was drawn last. The flag pressed only selects the rectangle, so the
    // matching draw call must come first.
    Picture copy(PictureFormat format, bool pressed) const {
        const uint32_t w = design_.buttonwidth;
        const uint32_t h = design_.buttonheight;
        const Rect r = ButtonExporter::copyRect(w, h, format, pressed);
        Picture picture(w, h);
        for (uint32_t y = 0; y < h; ++y) {
            // The rectangle is in preview coordinates while the buffer starts at the surface's own
            // top left corner, hence both subtractions. The stride counts 32-bit pixels, not
            // bytes, because src is a uint32_t pointer.
            const uint32_t* src = surface_.data() +
                                  std::size_t(r.top + int32_t(y) - surface_.bounds().top) *
                                      std::size_t(surface_.stride()) +
                                  (r.left - surface_.bounds().left);
            uint8_t* dst = picture.row(y);
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t v = src[x];
                // A surface pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7;
                // the picture wants the bytes in the order red, green, blue. 0x00112233 becomes 11
                // 22 33, and the top byte is dropped.
                dst[0] = uint8_t(v >> 16);
                dst[1] = uint8_t(v >> 8);
                dst[2] = uint8_t(v);
                dst += 3;
            }
        }
        return picture;
    }

private:
    // Runs in the initializer of surface_, so an oversized design is refused before the surface is
    // allocated. The margin counts too: the largest square button is 8182 x 8182, whose surface of
    // 8192 x 8192 is exactly the 2^26 limit.
    static Rect checkedBounds(const ButtonDesign& design) {
        const Bounds64 b = bounds64(design.buttonwidth, design.buttonheight);
        const uint64_t pixels = uint64_t(b.right - b.left) * uint64_t(b.bottom - b.top);
        if (pixels > ButtonExporter::kMaxSurfacePixels) {
            throw ExportError(kOutOfMemory, ExportError::Picture::Normal);
        }
        return ButtonExporter::surfaceBounds(design.buttonwidth, design.buttonheight);
    }

    // Members are initialized in the order declared here. renderer_ is given surface_ and state_,
    // so both must stay above it.
    Surface surface_;
    RenderState state_;
    ButtonRenderer renderer_;
    // Held by reference: the design must outlive the preview and keep its size, because copy()
    // reads the width and height again after the surface was sized from them.
    const ButtonDesign& design_;
};

} // namespace

void ButtonExporter::writeFile(const std::string& path, const std::string& bytes,
                               ExportError::Picture picture) {
    // AtomicFile::write returns a failure only when something went wrong; an empty result means
    // the file is written.
    if (const auto failure = AtomicFile::write(path, bytes)) {
        throw ButtonExporter::writeError(path, *failure, picture);
    }
}

ButtonExporter::ButtonExporter(TextRenderer& text, Rgb buttonFace)
    : text_(text), buttonFace_(buttonFace) {}

Rect ButtonExporter::surfaceBounds(uint32_t width, uint32_t height) {
    const Bounds64 b = bounds64(width, height);
    // Clamps instead of wrapping, so an extreme size gives edges at the int32_t limits rather than
    // edges with the wrong sign.
    auto narrow = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return Rect{narrow(b.left), narrow(b.top), narrow(b.right), narrow(b.bottom)};
}

Rect ButtonExporter::copyRect(uint32_t width, uint32_t height, PictureFormat format, bool pressed) {
    // Normal picture and pressed JPEG: the button rectangle, from (241 - W div 2,
    // 91 - H div 2). Pressed bitmap: from (240 - W div 2, 90 - H div 2).
    const int32_t shift = pressed && PictureFormats::of(format).pressedOneUpLeft ? 1 : 0;
    // For 101 x 41 the halves are 50 and 20: the normal rectangle starts at (191, 71) and ends at
    // (292, 112). With the shift it runs from (190, 70) to (291, 111), the same size.
    const int32_t left = 241 - int32_t(width / 2) - shift;
    const int32_t top = 91 - int32_t(height / 2) - shift;
    return Rect{left, top, int32_t(int64_t(left) + width), int32_t(int64_t(top) + height)};
}

ExportError ButtonExporter::writeError(const std::string& path, const AtomicFile::Failure& failure,
                                       ExportError::Picture picture) {
    if (failure.stage == AtomicFile::Stage::Create) {
        return ExportError(cannotCreateText(path), picture, failure.errnoValue);
    }
    return ExportError(kStreamWriteError, picture, failure.errnoValue);
}

std::string ButtonExporter::extension(PictureFormat format) {
    // The first entry of a format's list is the one used for writing, so the order of that list
    // matters.
    return PictureFormats::of(format).extensions.front();
}

std::string ButtonExporter::statusText(PictureFormat format, bool withPressed) {
    return std::string(withPressed ? "Button and pressed Button" : "Button") + " exported in " +
           PictureFormats::of(format).statusName + " format";
}

std::string ButtonExporter::encode(const Picture& picture, PictureFormat format,
                                   const Options& options) {
    return PictureFormats::of(format).encode(picture, options);
}

ButtonExporter::Pictures ButtonExporter::render(const ButtonDesign& design, PictureFormat format,
                                                bool withPressed) {
    using P = ExportError::Picture;
    // The preview can be neither copied nor moved. It can still be returned through guard because
    // the lambda and guard both return a temporary, which C++17 constructs directly in this
    // variable; naming it inside the lambda would not compile.
    OffscreenPreview preview =
        ExportError::guard(P::Normal, [&] { return OffscreenPreview(design, buttonFace_, text_); });
    Pictures pictures;
    pictures.normal = ExportError::guard(P::Normal, [&] {
        preview.drawNormal();
        return preview.copy(format, false);
    });
    // A failure here leaves by exception, so the caller does not get the finished normal picture
    // either.
    if (withPressed) {
        pictures.pressed = ExportError::guard(P::Pressed, [&] {
            preview.drawPressed();
            return preview.copy(format, true);
        });
    }
    return pictures;
}

ButtonExporter::Result ButtonExporter::exportFiles(const ButtonDesign& design,
                                                   const Options& options, PictureFormat format,
                                                   const std::string& normalPath,
                                                   const std::string& pressedPath,
                                                   const Hooks& hooks) {
    using P = ExportError::Picture;
    Result result;
    OffscreenPreview preview =
        ExportError::guard(P::Normal, [&] { return OffscreenPreview(design, buttonFace_, text_); });

    {
        // Scoped: a large picture's bytes are freed before the pressed one is made.
        const std::string normalBytes = ExportError::guard(P::Normal, [&] {
            preview.drawNormal();
            return encode(preview.copy(format, false), format, options);
        });
        // Written before the pressed look is even drawn, so a later pressed failure leaves this
        // file in place.
        writeFile(normalPath, normalBytes, P::Normal);
    }
    result.files.push_back(normalPath);

    if (!pressedPath.empty()) {
        // Drawing and encoding are guarded separately so that the hook runs between them and
        // outside guard: an exception thrown by the hook reaches the caller unchanged.
        ExportError::guard(P::Pressed, [&] { preview.drawPressed(); });
        if (hooks.pressedDrawn) {
            hooks.pressedDrawn();
        }
        const std::string pressedBytes = ExportError::guard(
            P::Pressed, [&] { return encode(preview.copy(format, true), format, options); });
        writeFile(pressedPath, pressedBytes, P::Pressed);
        result.files.push_back(pressedPath);
        // Nothing reads the off-screen preview any more, so the normal look is not drawn
        // into it again; the window redraws its own.
        if (hooks.normalRedrawn) {
            hooks.normalRedrawn();
        }
    }
    result.statusText = statusText(format, !pressedPath.empty());
    return result;
}

ButtonExporter::Prepared ButtonExporter::prepareFiles(const ButtonDesign& design,
                                                      const Options& options, PictureFormat format,
                                                      const std::string& normalPath,
                                                      const std::string& pressedPath) {
    using P = ExportError::Picture;
    Prepared prepared;
    prepared.normalPath = normalPath;
    prepared.pressedPath = pressedPath;
    OffscreenPreview preview =
        ExportError::guard(P::Normal, [&] { return OffscreenPreview(design, buttonFace_, text_); });
    prepared.normalBytes = ExportError::guard(P::Normal, [&] {
        preview.drawNormal();
        return encode(preview.copy(format, false), format, options);
    });
    if (!pressedPath.empty()) {
        // A pressed failure is stored, not thrown, because the normal bytes are good and must
        // still reach the disk, as they do in exportFiles. Catching ExportError covers what guard
        // converts, including a failed allocation. Only the text is kept, not the system error
        // number.
        try {
            prepared.pressedBytes = ExportError::guard(P::Pressed, [&] {
                preview.drawPressed();
                return encode(preview.copy(format, true), format, options);
            });
        } catch (const ExportError& e) {
            prepared.pressedError = e.what();
        }
    }
    // Set even when the pressed picture failed; write() throws before it would hand this text out.
    prepared.statusText = statusText(format, !pressedPath.empty());
    return prepared;
}

ButtonExporter::Result ButtonExporter::Prepared::write() const {
    using P = ExportError::Picture;
    Result result;
    writeFile(normalPath, normalBytes, P::Normal);
    result.files.push_back(normalPath);
    if (!pressedPath.empty()) {
        // Checked only after the normal file is written, which keeps the order of exportFiles. A
        // non-empty text is the sole mark of a failed pressed picture.
        if (!pressedError.empty()) {
            throw ExportError(pressedError, P::Pressed);
        }
        writeFile(pressedPath, pressedBytes, P::Pressed);
        result.files.push_back(pressedPath);
    }
    result.statusText = statusText;
    return result;
}

} // namespace tessaly
