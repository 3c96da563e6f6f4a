/*
 * Turns the bytes of a PNG, JPEG or bitmap file into an RGB picture. PictureDecoder::decode picks
 * one decoder by the leading bytes; each decoder reads the header, checks the size against
 * kMaxSide and only then allocates and fills the Picture. Failures reach the caller as Error, but
 * those of JPEG first leave decompress as a text, because libjpeg reports errors by longjmp, which
 * must not skip the destructors of C++ objects.
 */
#include "core/picturedecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <string>

#include "core/error.h"

namespace tessaly {
namespace {

std::string tooLarge(uint64_t w, uint64_t h) {
    return "the picture is " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels; a texture may have at most " + std::to_string(PictureDecoder::kMaxSide) +
           " x " + std::to_string(PictureDecoder::kMaxSide);
}

// Called before a Picture is allocated, so its buffer takes at most 4096 * 4096 * 3 = 50331648
// bytes. Refusing 0 also keeps the row size that decodeBmp divides by above 0.
void checkSize(uint64_t w, uint64_t h) {
    if (w == 0 || h == 0) {
        throw Error("the picture has no pixels");
    }
    if (w > PictureDecoder::kMaxSide || h > PictureDecoder::kMaxSide) {
        throw Error(tooLarge(w, h));
    }
}

// --- PNG ---------------------------------------------------------------------------------

Picture decodePng(std::string_view bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw Error("damaged PNG picture (" + message + ")");
    }
    // After a successful begin libpng holds memory for the image, which must be freed before the
    // Error travels on.
    try {
        checkSize(image.width, image.height);
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    image.format = PNG_FORMAT_RGB;
    Picture picture(image.width, image.height);
    const png_color black{0, 0, 0};
    if (png_image_finish_read(&image, &black, picture.rgb.data(),
                              static_cast<png_int_32>(picture.rowBytes()), nullptr) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw Error("damaged PNG picture (" + message + ")");
    }
    // Nothing to free here: png_image_finish_read has already released libpng's state.
    return picture;
}

// --- JPEG --------------------------------------------------------------------------------

// libjpeg leaves through error_exit with longjmp back into decodeJpeg(); only plain data
// lives across that jump.
struct JpegErrors {
    jpeg_error_mgr pub; // first member: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // libjpeg relies on error_exit not returning; the 1 makes setjmp in decompress come back
    // nonzero.
    std::longjmp(errors->jump, 1);
}

extern "C" void jpegOutputMessage(j_common_ptr) {} // warnings are dropped

// Returns an empty string on success; the picture is filled in then.
std::string decompress(std::string_view bytes, Picture* picture) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.output_message = jpegOutputMessage;
    errors.message[0] = '\0';
    // Set before jpeg_create_decompress, since that call can already report an error through
    // jpegErrorExit.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return std::string("damaged JPEG picture (") + errors.message + ")";
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The same limits as checkSize, but handed back as text so that the decompressor is destroyed
    // before decodeJpeg throws.
    if (info.image_width == 0 || info.image_height == 0 ||
        info.image_width > PictureDecoder::kMaxSide ||
        info.image_height > PictureDecoder::kMaxSide) {
        const uint64_t w = info.image_width;
        const uint64_t h = info.image_height;
        jpeg_destroy_decompress(&info);
        return w == 0 || h == 0 ? std::string("the picture has no pixels") : tooLarge(w, h);
    }
    // Must come after jpeg_read_header, which sets a default, and before jpeg_start_decompress.
    // Greyscale files then also give the three bytes per pixel that Picture needs.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *picture = Picture(info.output_width, info.output_height);
    // jpeg_read_scanlines advances output_scanline, so it is both the loop counter and the number
    // of the row to fill.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture->row(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return {};
}

Picture decodeJpeg(std::string_view bytes) {
    // Lives in this frame rather than in decompress, so a longjmp there does not skip its
    // destructor. After a failure it may be partly filled and is discarded.
    Picture picture;
    const std::string failure = decompress(bytes, &picture);
    if (!failure.empty()) {
        throw Error(failure);
    }
    return picture;
}

// --- Windows bitmap ----------------------------------------------------------------------

uint32_t le32(std::string_view b, std::size_t at) {
    // The caller makes sure that at + 3 is inside b. The uint8_t casts keep bytes of 128 and more
    // from being sign-extended; the hex bytes 10 02 00 00 give 528.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(std::string_view b, std::size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

Picture decodeBmp(std::string_view b) {
    const auto damaged = [] { return Error("damaged bitmap picture"); };
    // 14 bytes of file header and 40 of info header; the fixed fields read below all lie within
    // them.
    if (b.size() < 54) {
        throw damaged();
    }
    const uint32_t offset = le32(b, 10);
    const uint32_t header = le32(b, 14);
    const auto width = static_cast<int32_t>(le32(b, 18));
    const auto height = static_cast<int32_t>(le32(b, 22));
    const uint16_t bits = le16(b, 28);
    const uint32_t compression = le32(b, 30);
    uint32_t colours = le32(b, 46);
    // INT32_MIN is refused because negating it for h below would overflow.
    if (header < 40 || width <= 0 || height == 0 || height == INT32_MIN) {
        throw damaged();
    }
    // A positive height means the last row is stored first, a negative one that the top row is.
    const bool bottomUp = height > 0;
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(bottomUp ? height : -height);
    checkSize(w, h);
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        throw Error("only uncompressed bitmaps of 1, 4, 8, 24 or 32 bits per pixel are read");
    }
    // 0 stands for a full table, 16 entries at 4 bits.
    if (bits <= 8 && colours == 0) {
        colours = 1u << bits;
    }
    // The colour table follows the info header, whose length varies, at four bytes per entry.
    const std::size_t table = 14 + std::size_t{header};
    if (bits <= 8 && (colours > (1u << bits) || table + std::size_t{colours} * 4 > b.size())) {
        throw damaged();
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, 16 bytes.
    const std::size_t rowBytes = (std::size_t{w} * bits + 31) / 32 * 4;
    // The offset is compared first so that the subtraction cannot wrap. Once this passes, all h
    // rows lie inside b and the loops need no further check on pixel reads.
    if (offset > b.size() || (b.size() - offset) / rowBytes < h) {
        throw damaged();
    }
    Picture picture(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        const std::size_t row = offset + std::size_t(bottomUp ? h - 1 - y : y) * rowBytes;
        uint8_t* out = picture.row(y);
        for (uint32_t x = 0; x < w; ++x, out += 3) {
            // Samples are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
            if (bits >= 24) {
                const std::size_t at = row + std::size_t{x} * (bits / 8);
                out[0] = uint8_t(b[at + 2]);
                out[1] = uint8_t(b[at + 1]);
                out[2] = uint8_t(b[at]);
                continue;
            }
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12, so byte
            // 1 with a shift of 8 - 4 - 4 = 0: its low half.
            const std::size_t bit = std::size_t{x} * bits;
            const auto byte = uint8_t(b[row + bit / 8]);
            const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            // A table may be shorter than the bit depth allows, so an index can point past it.
            if (index >= colours) {
                throw damaged();
            }
            const std::size_t entry = table + std::size_t{index} * 4;
            out[0] = uint8_t(b[entry + 2]);
            out[1] = uint8_t(b[entry + 1]);
            out[2] = uint8_t(b[entry]);
        }
    }
    return picture;
}

} // namespace

// Only the content decides, and the choice is final: a file that starts like a PNG but is damaged
// is not tried as another format.
Picture PictureDecoder::decode(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
        return decodePng(bytes);
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") {
        return decodeJpeg(bytes);
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM") {
        return decodeBmp(bytes);
    }
    throw Error("not a PNG, JPEG or bitmap picture");
}

} // namespace tessaly
