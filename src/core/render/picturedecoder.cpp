#include "core/render/picturedecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>
#include <string>

#include "core/base/error.h"
#include "core/base/errortext.h"

namespace tessaly {
namespace {

void checkSize(uint64_t w, uint64_t h) {
    if (w == 0 || h == 0) {
        throw Error(kPictureWithoutPixels);
    }
    if (w > PictureDecoder::kMaxSide || h > PictureDecoder::kMaxSide) {
        throw Error(pictureTooLargeText(w, h, PictureDecoder::kMaxSide));
    }
}

// A sample of `bits` bits (1..32) as 8 bits, as ImageMagick scales them: up to 8 bits by
// repeating its bits (5-bit 3 -> 24 + 0, 6-bit 49 -> 196 + 3), wider ones first cut or
// widened to 16 bits, then round(v * 255 / 65535).
uint8_t scaleTo8(uint32_t v, uint32_t bits) {
    const uint32_t width = bits <= 8 ? 8 : 16;
    uint32_t wide = 0;
    if (bits >= width) {
        wide = v >> (bits - width);
    } else {
        for (int32_t shift = int32_t(width - bits); shift > -int32_t(bits);
             shift -= int32_t(bits)) {
            wide |= shift >= 0 ? v << shift : v >> -shift;
        }
        wide &= (1u << width) - 1;
    }
    return static_cast<uint8_t>(width == 8 ? wide : (wide * 255 + 32895) >> 16);
}

// Drops the alpha plane when every pixel is opaque, so opaque pictures stay cheap.
void dropOpaqueAlpha(DecodedPicture& picture) {
    if (std::all_of(picture.alpha.begin(), picture.alpha.end(),
                    [](uint8_t a) { return a == 255; })) {
        picture.alpha.clear();
    }
}

// --- PNG ---------------------------------------------------------------------------------

// libpng leaves through its error function with longjmp back into readPng(); everything
// that lives across the jump is plain data reached through pointers.
struct PngState {
    std::string_view bytes;
    std::size_t at = 0;
    char message[200] = {};
    std::string failure; // set before the jump when the text is not libpng's
};

extern "C" void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (length > state->bytes.size() - state->at) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, state->bytes.data() + state->at, length);
    state->at += length;
}

extern "C" void pngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

extern "C" void pngWarning(png_structp, png_const_charp) {} // warnings are dropped

// Reads into rows (RGB or RGBA after the transforms); false after a libpng error.
// Allocations happen here only through out's members, which outlive the jump.
struct PngOut {
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
};

bool readPng(png_structp png, png_infop info, PngState* state, PngOut* out) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, state, pngRead);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    if (out->width == 0 || out->height == 0 || out->width > PictureDecoder::kMaxSide ||
        out->height > PictureDecoder::kMaxSide) {
        state->failure =
            out->width == 0 || out->height == 0
                ? std::string(kPictureWithoutPixels)
                : pictureTooLargeText(out->width, out->height, PictureDecoder::kMaxSide);
        return false;
    }
    // The stored samples, widened to 8 bits and to RGB(A); no gamma handling is asked for,
    // so none takes place.
    png_set_expand(png);   // palette, grey below 8 bits, tRNS to alpha
    png_set_scale_16(png); // round(v * 255 / 65535)
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    const std::size_t channels = out->hasAlpha ? 4 : 3;
    if (png_get_rowbytes(png, info) != std::size_t{out->width} * channels) {
        png_error(png, "unexpected row layout");
    }
    out->pixels.resize(std::size_t{out->width} * out->height * channels);
    out->rows.resize(out->height);
    for (uint32_t y = 0; y < out->height; ++y) {
        out->rows[y] = out->pixels.data() + std::size_t{y} * out->width * channels;
    }
    png_read_image(png, out->rows.data());
    return true; // what follows the pixels (text, time) is not read
}

DecodedPicture decodePng(std::string_view bytes) {
    PngState state;
    state.bytes = bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    if (png == nullptr) {
        throw Error(kOutOfMemory);
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw Error(kOutOfMemory);
    }
    PngOut out;
    const bool read = readPng(png, info, &state, &out);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        throw Error(!state.failure.empty() ? state.failure
                                           : damagedPictureText("PNG", state.message));
    }
    DecodedPicture picture;
    picture.colour = Picture(out.width, out.height);
    if (!out.hasAlpha) {
        picture.colour.rgb = std::move(out.pixels);
        return picture;
    }
    picture.alpha.resize(std::size_t{out.width} * out.height);
    for (std::size_t i = 0; i < picture.alpha.size(); ++i) {
        std::memcpy(&picture.colour.rgb[i * 3], &out.pixels[i * 4], 3);
        picture.alpha[i] = out.pixels[i * 4 + 3];
    }
    dropOpaqueAlpha(picture);
    return picture;
}

// --- JPEG --------------------------------------------------------------------------------

// libjpeg leaves through error_exit with longjmp back into decompress(); only plain data
// lives across that jump.
struct JpegErrors {
    jpeg_error_mgr pub; // first member: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool tooManyScans;
};

extern "C" void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

extern "C" void jpegOutputMessage(j_common_ptr) {} // warnings are dropped

// Counts the scans and the blocks they pass over while libjpeg reads a multi-scan picture
// (it calls this before reading each row of blocks of a scan); stops the decoding as soon
// as either exceeds its bound, before the scan's data is decoded.
struct JpegProgress {
    jpeg_progress_mgr pub; // first member: libjpeg sees only this part
    int lastScan;
    uint64_t passes; // blocks passed over by the scans seen so far
    uint64_t maxPasses;
};

extern "C" void jpegProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* progress = reinterpret_cast<JpegProgress*>(common->progress);
    if (info->input_scan_number == progress->lastScan) {
        return;
    }
    progress->lastScan = info->input_scan_number;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info* c = info->cur_comp_info[i];
        progress->passes += uint64_t{c->width_in_blocks} * c->height_in_blocks;
    }
    if (uint32_t(info->input_scan_number) > PictureDecoder::kMaxJpegScans ||
        progress->passes > progress->maxPasses) {
        auto* errors = reinterpret_cast<JpegErrors*>(common->err);
        errors->tooManyScans = true;
        std::longjmp(errors->jump, 1);
    }
}

enum class JpegOutcome { Done, Failed, NoPixels, TooLarge, Components };

// R = C' * K' / 255 for Adobe's inverted samples C' = 255 - C, rounded (never a half).
uint8_t fromInvertedCmyk(uint8_t c, uint8_t k) {
    return static_cast<uint8_t>((uint32_t{c} * k + 127) / 255);
}

JpegOutcome decompress(std::string_view bytes, jpeg_decompress_struct* info, JpegErrors* errors,
                       JpegProgress* progress, DecodedPicture* picture,
                       std::vector<uint8_t>* cmykRow) {
    if (setjmp(errors->jump) != 0) {
        return JpegOutcome::Failed;
    }
    jpeg_create_decompress(info);
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(info, TRUE);
    if (info->image_width == 0 || info->image_height == 0) {
        return JpegOutcome::NoPixels;
    }
    if (info->image_width > PictureDecoder::kMaxSide ||
        info->image_height > PictureDecoder::kMaxSide) {
        return JpegOutcome::TooLarge;
    }
    bool cmyk = false;
    switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr:
        info->out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info->out_color_space = JCS_CMYK; // libjpeg turns YCCK into CMYK
        cmyk = true;
        break;
    default:
        return JpegOutcome::Components;
    }
    // Every block of every component once: the work a plain picture takes (the header's
    // reading has sized the components).
    uint64_t blocks = 0;
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info& c = info->comp_info[i];
        blocks += uint64_t{c.width_in_blocks} * c.height_in_blocks;
    }
    progress->maxPasses = blocks * PictureDecoder::kMaxJpegPassesPerBlock;
    // The first scan was read with the header, before the monitor was set.
    progress->lastScan = 0;
    progress->passes = 0;
    info->progress = &progress->pub;
    jpegProgress(reinterpret_cast<j_common_ptr>(info));
    jpeg_start_decompress(info);
    picture->colour = Picture(info->output_width, info->output_height);
    if (cmyk) {
        cmykRow->resize(std::size_t{info->output_width} * 4);
    }
    while (info->output_scanline < info->output_height) {
        uint8_t* out = picture->colour.row(info->output_scanline);
        JSAMPROW row = cmyk ? cmykRow->data() : out;
        jpeg_read_scanlines(info, &row, 1);
        if (cmyk) {
            const uint8_t* p = cmykRow->data();
            for (uint32_t x = 0; x < info->output_width; ++x, p += 4, out += 3) {
                out[0] = fromInvertedCmyk(p[0], p[3]);
                out[1] = fromInvertedCmyk(p[1], p[3]);
                out[2] = fromInvertedCmyk(p[2], p[3]);
            }
        }
    }
    jpeg_finish_decompress(info);
    return JpegOutcome::Done;
}

DecodedPicture decodeJpeg(std::string_view bytes) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    JpegProgress progress{};
    progress.pub.progress_monitor = jpegProgress;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.output_message = jpegOutputMessage;
    errors.message[0] = '\0';
    errors.tooManyScans = false;
    DecodedPicture picture;
    std::vector<uint8_t> cmykRow;
    const JpegOutcome outcome = decompress(bytes, &info, &errors, &progress, &picture, &cmykRow);
    const uint64_t w = info.image_width;
    const uint64_t h = info.image_height;
    const int components = info.num_components;
    jpeg_destroy_decompress(&info);
    switch (outcome) {
    case JpegOutcome::Done:
        return picture;
    case JpegOutcome::NoPixels:
        throw Error(kPictureWithoutPixels);
    case JpegOutcome::TooLarge:
        throw Error(pictureTooLargeText(w, h, PictureDecoder::kMaxSide));
    case JpegOutcome::Components:
        throw Error(pictureNotReadText("JPEG pictures with " + std::to_string(components) +
                                       " colour components"));
    case JpegOutcome::Failed:
        break;
    }
    if (errors.tooManyScans) {
        throw Error(jpegTooManyScansText(PictureDecoder::kMaxJpegScans,
                                         PictureDecoder::kMaxJpegPassesPerBlock));
    }
    switch (errors.pub.msg_code) {
    case JERR_BAD_PRECISION:
        throw Error(pictureNotReadText(
            "JPEG pictures of " + std::to_string(errors.pub.msg_parm.i[0]) + " bits per sample"));
    case JERR_SOF_UNSUPPORTED:
        throw Error(pictureNotReadText("lossless and hierarchical JPEG pictures"));
    case JERR_ARITH_NOTIMPL:
        throw Error(pictureNotReadText("arithmetic-coded JPEG pictures"));
    default:
        throw Error(damagedPictureText("JPEG", errors.message));
    }
}

// --- Windows bitmap ----------------------------------------------------------------------

uint32_t le32(std::string_view b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(std::string_view b, std::size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// One channel of a bit-field pixel: its mask's lowest bit and width.
struct BitField {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t bits = 0;

    explicit BitField(uint32_t m) : mask(m) {
        if (m == 0) {
            return;
        }
        while (((m >> shift) & 1) == 0) {
            ++shift;
        }
        bits = 32 - shift - uint32_t(__builtin_clz(m));
    }
    uint8_t operator()(uint32_t pixel) const {
        return bits == 0 ? 0 : scaleTo8((pixel & mask) >> shift, bits);
    }
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiJpeg = 4;
constexpr uint32_t kBiPng = 5;
constexpr uint32_t kBiAlphaBitfields = 6;

DecodedPicture decodeBmp(std::string_view b) {
    const auto damaged = [] { return Error(damagedPictureText("bitmap", "")); };
    if (b.size() < 26) {
        throw damaged();
    }
    const uint32_t offset = le32(b, 10);
    const uint32_t header = le32(b, 14);
    // The 12-byte OS/2 header has 16-bit sizes and three-byte colour table entries.
    const bool core = header == 12;
    if (!(core || (header >= 16 && header <= 124)) || b.size() < 14 + std::size_t{header}) {
        throw damaged();
    }
    int64_t width = 0;
    int64_t height = 0;
    uint16_t bits = 0;
    uint32_t compression = kBiRgb;
    uint32_t colours = 0;
    if (core) {
        width = le16(b, 18);
        height = le16(b, 20);
        bits = le16(b, 24);
    } else {
        width = static_cast<int32_t>(le32(b, 18));
        height = static_cast<int32_t>(le32(b, 22));
        bits = le16(b, 28);
        compression = header >= 20 ? le32(b, 30) : kBiRgb;
        colours = header >= 36 ? le32(b, 46) : 0;
    }
    if (width < 0 || height == INT32_MIN) {
        throw damaged();
    }
    const bool bottomUp = height > 0;
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(bottomUp ? height : -height);
    checkSize(w, h);

    // The OS/2 2.x header (64 bytes) gives 3 and 4 other meanings.
    if (header == 64 && (compression == 3 || compression == 4)) {
        throw Error(pictureNotReadText(compression == 3 ? "OS/2 Huffman-compressed bitmaps"
                                                        : "OS/2 RLE24-compressed bitmaps"));
    }
    switch (compression) {
    case kBiRgb:
    case kBiBitfields:
    case kBiAlphaBitfields:
        break;
    case kBiRle8:
        throw Error(pictureNotReadText("bitmaps compressed with RLE8"));
    case kBiRle4:
        throw Error(pictureNotReadText("bitmaps compressed with RLE4"));
    case kBiJpeg:
        throw Error(pictureNotReadText("bitmaps holding a JPEG picture"));
    case kBiPng:
        throw Error(pictureNotReadText("bitmaps holding a PNG picture"));
    default:
        throw Error(pictureNotReadText("bitmaps with compression " + std::to_string(compression)));
    }
    const bool fields = compression != kBiRgb;
    if (fields ? (bits != 16 && bits != 32)
               : (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        throw Error(pictureNotReadText("bitmaps of " + std::to_string(bits) + " bits per pixel" +
                                       (fields ? std::string(" with bit fields") : std::string())));
    }

    // Bit fields: inside a header of 52 bytes or more, else right after the 40-byte one.
    uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t table = 14 + std::size_t{header};
    if (fields) {
        const std::size_t count = compression == kBiAlphaBitfields ? 4 : 3;
        std::size_t at = 14 + 40;
        if (header < 52 + (count == 4 ? 4 : 0)) {
            if (header != 40) {
                throw damaged();
            }
            table += count * 4;
        }
        if (b.size() < at + count * 4) {
            throw damaged();
        }
        for (std::size_t i = 0; i < count; ++i, at += 4) {
            masks[i] = le32(b, at);
        }
    } else if (bits == 16) {
        masks[0] = 0x7C00; // 5-5-5
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000; // the fourth byte is no alpha without a bit field saying so
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    // A V4 or V5 header names an alpha field even for BI_BITFIELDS.
    if (compression == kBiBitfields && header >= 56) {
        masks[3] = le32(b, 14 + 52);
    }

    const std::size_t entryBytes = core ? 3 : 4;
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        if (colours == 0 || colours > most) {
            colours = most;
        }
        // A table cut short by the pixel data holds only the entries before it.
        if (offset > table && (offset - table) / entryBytes < colours) {
            colours = static_cast<uint32_t>((offset - table) / entryBytes);
        }
        if (colours == 0 || table + std::size_t{colours} * entryBytes > b.size()) {
            throw damaged();
        }
    }
    const std::size_t rowBytes = (std::size_t(w) * bits + 31) / 32 * 4;
    if (offset > b.size() || (b.size() - offset) / rowBytes < h) {
        throw damaged();
    }

    DecodedPicture picture;
    picture.colour = Picture(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    const BitField red(masks[0]);
    const BitField green(masks[1]);
    const BitField blue(masks[2]);
    const BitField alpha(masks[3]);
    if (alpha.bits != 0) {
        picture.alpha.assign(std::size_t(w) * h, 255);
    }
    for (uint32_t y = 0; y < h; ++y) {
        const std::size_t row = offset + std::size_t(bottomUp ? h - 1 - y : y) * rowBytes;
        uint8_t* out = picture.colour.row(y);
        for (uint32_t x = 0; x < w; ++x, out += 3) {
            if (bits == 24) {
                const std::size_t at = row + std::size_t{x} * 3;
                out[0] = uint8_t(b[at + 2]);
                out[1] = uint8_t(b[at + 1]);
                out[2] = uint8_t(b[at]);
                continue;
            }
            if (bits >= 16) {
                const std::size_t at = row + std::size_t{x} * (bits / 8);
                const uint32_t pixel = bits == 16 ? le16(b, at) : le32(b, at);
                out[0] = red(pixel);
                out[1] = green(pixel);
                out[2] = blue(pixel);
                if (alpha.bits != 0) {
                    picture.alpha[std::size_t{y} * w + x] = alpha(pixel);
                }
                continue;
            }
            const std::size_t bit = std::size_t{x} * bits;
            const auto byte = uint8_t(b[row + bit / 8]);
            const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (index >= colours) {
                throw damaged();
            }
            const std::size_t entry = table + std::size_t{index} * entryBytes;
            out[0] = uint8_t(b[entry + 2]);
            out[1] = uint8_t(b[entry + 1]);
            out[2] = uint8_t(b[entry]);
        }
    }
    dropOpaqueAlpha(picture);
    return picture;
}

} // namespace

Picture DecodedPicture::over(Rgb background) const {
    if (alpha.empty()) {
        return colour;
    }
    Picture out(colour.width, colour.height);
    const uint32_t under[3] = {background.r, background.g, background.b};
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const uint32_t a = alpha[i];
        for (std::size_t c = 0; c < 3; ++c) {
            out.rgb[i * 3 + c] = static_cast<uint8_t>(
                (uint32_t{colour.rgb[i * 3 + c]} * a + under[c] * (255 - a) + 127) / 255);
        }
    }
    return out;
}

DecodedPicture PictureDecoder::decode(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
        return decodePng(bytes);
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") {
        return decodeJpeg(bytes);
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM") {
        return decodeBmp(bytes);
    }
    throw Error(kNotAPicture);
}

} // namespace tessaly
