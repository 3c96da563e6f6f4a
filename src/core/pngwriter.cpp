#include "core/pngwriter.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

#include "core/error.h"
#include "core/errortext.h"

namespace tessaly {
namespace {

// What the libpng callbacks share. libpng leaves through png_error -> our error function
// -> longjmp back into compress(); only this plain struct lives across that jump.
struct Sink {
    std::string* bytes; // the growing file; owned by encode()
    char message[256];  // libpng's error text, NUL-terminated
};

extern "C" void errorFn(png_structp png, png_const_charp text) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::strncpy(sink->message, text != nullptr ? text : "", sizeof sink->message - 1);
    sink->message[sizeof sink->message - 1] = '\0';
    png_longjmp(png, 1);
}

extern "C" void warningFn(png_structp, png_const_charp) {} // dropped, as for JPEG

extern "C" void writeFn(png_structp png, png_bytep data, size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        sink->bytes->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        failed = true; // no exception may cross libpng's C frames
    }
    if (failed) {
        png_error(png, "Insufficient memory");
    }
}

extern "C" void flushFn(png_structp) {}

// Returns true on success; on failure sink->message holds libpng's text.
bool compress(const Picture& picture, Sink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, errorFn, warningFn);
    if (png == nullptr) {
        std::strcpy(sink->message, "Insufficient memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::strcpy(sink->message, "Insufficient memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, writeFn, flushFn);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.row(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string PngWriter::encode(const Picture& picture) {
    std::string bytes;
    Sink sink{&bytes, {}};
    if (!compress(picture, &sink)) {
        throw Error(pngErrorText(sink.message));
    }
    return bytes;
}

// Interim 8-bit RGBA through libpng's simplified writer, until the encoder's own form lands.
std::string PngWriter::encodeRgba(uint32_t width, uint32_t height, const uint8_t* rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (width == 0 || height == 0 ||
        png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr) == 0) {
        png_image_free(&image);
        throw Error(pngErrorText("Invalid IHDR data"));
    }
    std::string bytes(size, '\0');
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, 0, nullptr) == 0) {
        png_image_free(&image);
        throw Error(pngErrorText("Insufficient memory"));
    }
    bytes.resize(size);
    return bytes;
}

} // namespace tessaly
