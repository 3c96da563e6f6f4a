#include "core/export/jpegwriter.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <limits>

#include "core/base/error.h"
#include "core/base/errortext.h"

namespace tessaly {
namespace {

// libjpeg reports a fatal error through error_exit, which must not return. We leave the
// library with longjmp back into compress(); nothing between the setjmp and the library
// calls owns a C++ object with a destructor, so no destructor is skipped.
struct ErrorManager {
    jpeg_error_mgr pub; // first member: libjpeg sees only this part
    std::jmp_buf jump;
    int code;
};

extern "C" void errorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    manager->code = cinfo->err->msg_code;
    std::longjmp(manager->jump, 1);
}

// Warnings and trace messages are dropped without a word.
extern "C" void emitMessage(j_common_ptr, int) {}
extern "C" void outputMessage(j_common_ptr) {}

// Encodes into a malloc'ed buffer (*out, *outSize; the caller frees *out, also on failure).
// Returns true on success; otherwise *errorCode is libjpeg's message code.
bool compress(const Picture& picture, const JpegWriter::Settings& settings, unsigned char** out,
              unsigned long* outSize, int* errorCode) {
    jpeg_compress_struct cinfo;
    ErrorManager manager;
    cinfo.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = errorExit;
    manager.pub.emit_message = emitMessage;
    manager.pub.output_message = outputMessage;
    manager.code = 0;
    if (setjmp(manager.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        *errorCode = manager.code;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);

    // libjpeg's dimensions are 32-bit; anything larger than JPEG_MAX_DIMENSION is refused
    // by libjpeg itself with its own message code.
    cinfo.image_width = picture.width;
    cinfo.image_height = picture.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    if (settings.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    for (uint32_t y = 0; y < picture.height; ++y) {
        // libjpeg does not write to the rows it is given.
        JSAMPROW row = const_cast<JSAMPLE*>(picture.row(y));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::string JpegWriter::encode(const Picture& picture, const Settings& settings) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    int code = 0;
    const bool ok = compress(picture, settings, &buffer, &size, &code);
    if (!ok) {
        std::free(buffer);
        throw Error(jpegErrorText(code));
    }
    std::string bytes;
    try {
        bytes.assign(reinterpret_cast<const char*>(buffer), size);
    } catch (...) {
        std::free(buffer);
        throw;
    }
    std::free(buffer);
    return bytes;
}

} // namespace tessaly
