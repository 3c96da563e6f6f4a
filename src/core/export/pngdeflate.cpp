// The filtered rows compressed: libdeflate, zlib's kept streams and their tuned matchers,
// a large picture in pieces on several threads, and Zopfli at maximum effort.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <vector>
#include <zlib.h>
#include <zopfli/zlib_container.h>

#include "core/export/pngparts.h"

namespace tessaly::pngparts {
namespace {

// libdeflate's level for adaptively filtered palette indices: its lazy matcher at 9
// compresses them a few per cent below zlib's level 9 in a fraction of the time. Levels 10 to 12
// (optimal parsing) cost five to twenty times the time and did worse on some pictures.
constexpr int kLevel = 9;

constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
// deflate's window: each piece is primed with the input's last 32 KiB before it, so its
// matches reach back as far as one stream's would.
constexpr std::size_t kWindow = 32768;

z_stream* zlibStream(ZlibUse use) {
    struct End {
        void operator()(z_stream* z) const {
            deflateEnd(z);
            delete z;
        }
    };
    thread_local std::array<std::unique_ptr<z_stream, End>, 3> kept;
    std::unique_ptr<z_stream, End>& slot = kept[static_cast<std::size_t>(use)];
    if (!slot) {
        auto z = std::make_unique<z_stream>();
        const ZlibSettings s = settings(use);
        if (deflateInit2(z.get(), s.level, Z_DEFLATED, s.windowBits, s.memLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();
        }
        slot.reset(z.release());
    }
    return slot.get();
}

// One piece of the input as raw deflate data: byte-aligned at its end by an empty stored
// block (a sync flush), the last one ending the stream.
void compressPiece(const uint8_t* input, std::size_t begin, std::size_t end, bool last,
                   const ZlibSettings& s, Bytes& out) {
    z_stream z{};
    if (deflateInit2(&z, s.level, Z_DEFLATED, -s.windowBits, s.memLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::bad_alloc();
    }
    struct End {
        z_stream* z;
        ~End() { deflateEnd(z); }
    } end_{&z};
    if (s.maxChain != 0) {
        deflateTune(&z, s.goodLength, s.lazyLength, s.niceLength, s.maxChain);
    }
    if (begin > 0) {
        const std::size_t from = begin - std::min(begin, kWindow);
        deflateSetDictionary(&z, input + from, uInt(begin - from));
    }
    out.resize(deflateBound(&z, uLong(end - begin)) + 64);
    z.next_in = const_cast<Bytef*>(input + begin);
    z.avail_in = uInt(end - begin);
    std::size_t written = 0;
    for (;;) {
        z.next_out = out.data() + written;
        z.avail_out = uInt(out.size() - written);
        const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        written = out.size() - z.avail_out;
        if (last ? result == Z_STREAM_END : (result == Z_OK && z.avail_out > 0)) {
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            throw std::bad_alloc();
        }
        out.resize(out.size() * 2);
    }
    out.erase(out.begin() + std::ptrdiff_t(written), out.end());
}

} // namespace

void zopfliCompress(const Bytes& input, Bytes& out, int iterations) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = iterations;
    unsigned char* data = nullptr;
    std::size_t size = 0;
    ZopfliZlibCompress(&options, input.data(), input.size(), &data, &size);
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    out.assign(data, data + size);
    std::free(data);
}

libdeflate_compressor* compressor() {
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    thread_local std::unique_ptr<libdeflate_compressor, Free> c;
    if (!c) {
        c.reset(libdeflate_alloc_compressor(kLevel));
        if (!c) {
            throw std::bad_alloc();
        }
    }
    return c.get();
}

void zlibCompress(const Bytes& input, Bytes& out, ZlibUse use) {
    z_stream* z = zlibStream(use);
    deflateReset(z); // also sets the level's own matcher limits again
    if (const ZlibSettings s = settings(use); s.maxChain != 0) {
        deflateTune(z, s.goodLength, s.lazyLength, s.niceLength, s.maxChain);
    }
    out.resize(deflateBound(z, uLong(input.size())));
    z->next_in = const_cast<Bytef*>(input.data());
    z->avail_in = uInt(input.size());
    z->next_out = out.data();
    z->avail_out = uInt(out.size());
    if (deflate(z, Z_FINISH) != Z_STREAM_END) {
        throw std::bad_alloc();
    }
    // Shrinks only; erase says so to the compiler, which cannot prove it of resize and
    // warns of a huge fill under the sanitizer build's inlining.
    out.erase(out.end() - std::ptrdiff_t(z->avail_out), out.end());
}

void compressInPieces(const Bytes& input, Bytes& out, const ZlibSettings& s) {
    const std::size_t n = (input.size() + kPieceBytes - 1) / kPieceBytes;
    std::vector<Bytes> pieces(n);
    std::vector<uLong> adlers(n);
    forEach(n, true, [&](std::size_t k) {
        const std::size_t begin = k * kPieceBytes;
        const std::size_t end = std::min(input.size(), begin + kPieceBytes);
        compressPiece(input.data(), begin, end, k + 1 == n, s, pieces[k]);
        adlers[k] = adler32(1, input.data() + begin, uInt(end - begin));
    });
    std::size_t size = 2 + 4;
    for (const Bytes& p : pieces) {
        size += p.size();
    }
    out.resize(size);
    // The zlib header: deflate with a 32 KiB window, "maximum compression" as zlib's
    // level 9 marks it.
    out[0] = 0x78;
    out[1] = 0xDA;
    std::size_t at = 2;
    uLong adler = adlers[0];
    for (std::size_t k = 0; k < n; ++k) {
        std::copy(pieces[k].begin(), pieces[k].end(), out.begin() + std::ptrdiff_t(at));
        at += pieces[k].size();
        if (k > 0) {
            const std::size_t length =
                std::min(input.size(), (k + 1) * kPieceBytes) - k * kPieceBytes;
            adler = adler32_combine(adler, adlers[k], z_off_t(length));
        }
    }
    for (int b = 0; b < 4; ++b) {
        out[at + std::size_t(b)] = uint8_t(adler >> (24 - 8 * b));
    }
}

} // namespace tessaly::pngparts
