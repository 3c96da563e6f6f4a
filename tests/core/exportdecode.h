#pragma once
// Decoders for the export tests: BMP parsed by hand, PNG and JPEG through libpng and
// libjpeg, each back into a Picture with what the tests look at.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <vector>

#include "core/base/picture.h"

namespace tessaly::testing {

inline uint32_t le32(const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
inline uint16_t le16(const std::string& b, std::size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

/// A 32-bit bottom-up bitmap back to top-down RGB; the fourth byte of every pixel must be 0.
inline Picture decodeBmp32(const std::string& b, bool* fourthBytesZero) {
    const uint32_t w = le32(b, 18);
    const uint32_t h = le32(b, 22);
    const uint32_t offset = le32(b, 10);
    Picture p(w, h);
    *fourthBytesZero = true;
    for (uint32_t y = 0; y < h; ++y) {
        const std::size_t row = offset + std::size_t(h - 1 - y) * w * 4;
        for (uint32_t x = 0; x < w; ++x) {
            const std::size_t at = row + std::size_t(x) * 4;
            uint8_t* dst = p.row(y) + std::size_t(x) * 3;
            dst[0] = uint8_t(b[at + 2]);
            dst[1] = uint8_t(b[at + 1]);
            dst[2] = uint8_t(b[at]);
            *fourthBytesZero = *fourthBytesZero && b[at + 3] == 0;
        }
    }
    return p;
}

/// PNG back to RGB; colourType receives the file's colour type, bitDepth its depth.
inline bool decodePng(const std::string& bytes, Picture* out, int* colourType, int* bitDepth) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return false;
    }
    // The file's own colour type and depth, as the simplified reader reports them.
    *colourType = ((image.format & PNG_FORMAT_FLAG_COLOR) ? PNG_COLOR_MASK_COLOR : 0) |
                  ((image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_COLOR_MASK_ALPHA : 0) |
                  ((image.format & PNG_FORMAT_FLAG_COLORMAP) ? PNG_COLOR_MASK_PALETTE : 0);
    *bitDepth = (image.format & PNG_FORMAT_FLAG_LINEAR) ? 16 : 8;
    image.format = PNG_FORMAT_RGB;
    Picture p(image.width, image.height);
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        return false;
    }
    *out = std::move(p);
    return true;
}

/// PNG back to four bytes per pixel (red, green, blue, alpha, not premultiplied).
inline bool decodePngRgba(const std::string& bytes, uint32_t* width, uint32_t* height,
                          std::vector<uint8_t>* rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(std::size_t(image.width) * image.height * 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return false;
    }
    *width = image.width;
    *height = image.height;
    *rgba = std::move(pixels);
    return true;
}

/// What a PNG file's header chunk says, read from its bytes (the simplified reader does not
/// report the bit depth of an indexed file), and whether the file has a tRNS chunk.
struct PngHeader {
    int bitDepth = 0;
    int colourType = -1;
    bool transparency = false;
    std::size_t paletteEntries = 0;
};

inline PngHeader pngHeader(const std::string& b) {
    PngHeader h;
    auto be32 = [&](std::size_t at) {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
               uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
    };
    for (std::size_t at = 8; at + 8 <= b.size();) {
        const uint32_t length = be32(at);
        const std::string type = b.substr(at + 4, 4);
        if (type == "IHDR") {
            h.bitDepth = uint8_t(b[at + 16]);
            h.colourType = uint8_t(b[at + 17]);
        } else if (type == "PLTE") {
            h.paletteEntries = length / 3;
        } else if (type == "tRNS") {
            h.transparency = true;
        }
        at += 12 + std::size_t(length);
    }
    return h;
}

struct DecodedJpeg {
    Picture picture;
    bool progressive = false;
    int components = 0;
    bool jfif = false;
    /// Luminance (0) and chrominance (1) quantisation tables, natural order.
    uint16_t quant[2][64] = {};
};

namespace detail {
struct JpegErr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
extern "C" inline void testJpegErrorExit(j_common_ptr c) {
    std::longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1);
}
} // namespace detail

/// Decodes with libjpeg into RGB; false if libjpeg refuses the data.
inline bool decodeJpeg(const std::string& bytes, DecodedJpeg* out) {
    jpeg_decompress_struct cinfo;
    detail::JpegErr err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = detail::testJpegErrorExit;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    out->progressive = cinfo.progressive_mode != 0;
    out->components = cinfo.num_components;
    out->jfif = cinfo.saw_JFIF_marker != 0;
    for (int t = 0; t < 2; ++t) {
        if (cinfo.quant_tbl_ptrs[t] != nullptr) {
            for (int i = 0; i < 64; ++i) {
                out->quant[t][i] = cinfo.quant_tbl_ptrs[t]->quantval[i];
            }
        }
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->picture = Picture(cinfo.output_width, cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->picture.row(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

/// True if the JPEG data holds the start-of-frame marker FF xx before any scan.
inline bool hasMarker(const std::string& bytes, uint8_t marker) {
    for (std::size_t i = 2; i + 3 < bytes.size();) {
        if (uint8_t(bytes[i]) != 0xFF) {
            return false;
        }
        const uint8_t m = uint8_t(bytes[i + 1]);
        if (m == marker) {
            return true;
        }
        if (m == 0xDA) { // start of scan: the headers are over
            return false;
        }
        const std::size_t length = std::size_t(uint8_t(bytes[i + 2])) << 8 | uint8_t(bytes[i + 3]);
        i += 2 + length;
    }
    return false;
}

} // namespace tessaly::testing
