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

// A raw deflate stream per thread for the pieces, one for each level, window and memory
// level asked for, kept: setting one up allocates and clears more than a quarter of a
// megabyte, and a sheet has a piece per megabyte for each filtering tried. Reset before
// each piece, a stream compresses as a new one would.
z_stream* pieceStream(const ZlibSettings& s) {
    struct End {
        void operator()(z_stream* z) const {
            deflateEnd(z);
            delete z;
        }
    };
    struct Kept {
        int level;
        int windowBits;
        int memLevel;
        std::unique_ptr<z_stream, End> z;
    };
    thread_local std::vector<Kept> kept;
    for (Kept& k : kept) {
        if (k.level == s.level && k.windowBits == s.windowBits && k.memLevel == s.memLevel) {
            deflateReset(k.z.get()); // also sets the level's own matcher limits again
            return k.z.get();
        }
    }
    auto z = std::make_unique<z_stream>();
    if (deflateInit2(z.get(), s.level, Z_DEFLATED, -s.windowBits, s.memLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::bad_alloc();
    }
    std::unique_ptr<z_stream, End> owned(z.release());
    z_stream* stream = owned.get();
    kept.push_back({s.level, s.windowBits, s.memLevel, std::move(owned)});
    return stream;
}

// One piece of the input, `size` bytes at `data`, as raw deflate data primed with the
// `primed` bytes before it: byte-aligned at its end by an empty stored block (a sync
// flush), the last one ending the stream.
void compressPiece(const uint8_t* data, std::size_t primed, std::size_t size, bool last,
                   const ZlibSettings& s, Bytes& out) {
    z_stream& z = *pieceStream(s);
    if (s.maxChain != 0) {
        deflateTune(&z, s.goodLength, s.lazyLength, s.niceLength, s.maxChain);
    }
    if (primed > 0) {
        deflateSetDictionary(&z, data - primed, uInt(primed));
    }
    thread_local Bytes scratch;
    scratch.resize(deflateBound(&z, uLong(size)) + 64);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    std::size_t written = 0;
    for (;;) {
        z.next_out = scratch.data() + written;
        z.avail_out = uInt(scratch.size() - written);
        const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        written = scratch.size() - z.avail_out;
        if (last ? result == Z_STREAM_END : (result == Z_OK && z.avail_out > 0)) {
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            throw std::bad_alloc();
        }
        scratch.resize(scratch.size() * 2);
    }
    out.assign(scratch.data(), scratch.data() + written);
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

void compressInPieces(const Scanlines& s, uint32_t height, const std::vector<Filtering>& filterings,
                      std::vector<Bytes>& outs) {
    const std::size_t rowBytes = s.rowBytes + 1;
    const std::size_t total = rowBytes * height;
    const std::size_t n = (total + kPieceBytes - 1) / kPieceBytes;
    // Every piece of every filtering is one task: the pieces of one filtering alone are
    // too few to keep the threads busy to the end, and the filterings have to wait for
    // one another no more.
    std::vector<Bytes> pieces(filterings.size() * n);
    std::vector<uLong> adlers(pieces.size());
    forEach(pieces.size(), true, [&](std::size_t order) {
        // The last filterings first: the adaptive ones, whose rows cost more to filter and
        // to compress, so that the threads end together on the quicker unfiltered pieces.
        const std::size_t task = pieces.size() - 1 - order;
        const std::size_t k = task % n;
        const Filtering filtering = filterings[task / n];
        const std::size_t begin = k * kPieceBytes;
        const std::size_t end = std::min(total, begin + kPieceBytes);
        const std::size_t from = begin - std::min(begin, kWindow);
        // The rows this piece and its window lie in, filtered here: each thread's rows
        // stay in its cache from filter to compressor, and no sheet-sized copy is made.
        const auto first = uint32_t(from / rowBytes);
        const auto last = uint32_t((end + rowBytes - 1) / rowBytes);
        const std::size_t at = std::size_t(first) * rowBytes; // rows[0]'s place in the input
        thread_local Bytes rows;
        rows.resize(std::size_t(last - first) * rowBytes);
        filterRows(s, first, last, filtering, rows.data());
        compressPiece(rows.data() + (begin - at), begin - from, end - begin, k + 1 == n,
                      filtering == Filtering::None ? settings(ZlibUse::Unfiltered)
                                                   : kFilteredPieces,
                      pieces[task]);
        // libdeflate's Adler-32 (the same sums) is several times quicker than zlib's.
        adlers[task] = libdeflate_adler32(1, rows.data() + (begin - at), end - begin);
        if (rows.capacity() > 4 * kPieceBytes) {
            Bytes().swap(rows); // a picture of very long rows: not kept
        }
    });
    outs.resize(filterings.size());
    for (std::size_t f = 0; f < filterings.size(); ++f) {
        Bytes& out = outs[f];
        std::size_t size = 2 + 4;
        for (std::size_t k = 0; k < n; ++k) {
            size += pieces[f * n + k].size();
        }
        out.resize(size);
        // The zlib header: deflate with a 32 KiB window, "maximum compression" as zlib's
        // level 9 marks it.
        out[0] = 0x78;
        out[1] = 0xDA;
        std::size_t place = 2;
        uLong adler = adlers[f * n];
        for (std::size_t k = 0; k < n; ++k) {
            Bytes& piece = pieces[f * n + k];
            std::copy(piece.begin(), piece.end(), out.begin() + std::ptrdiff_t(place));
            place += piece.size();
            Bytes().swap(piece);
            if (k > 0) {
                const std::size_t length = std::min(total, (k + 1) * kPieceBytes) - k * kPieceBytes;
                adler = adler32_combine(adler, adlers[f * n + k], z_off_t(length));
            }
        }
        for (int b = 0; b < 4; ++b) {
            out[place + std::size_t(b)] = uint8_t(adler >> (24 - 8 * b));
        }
    }
}

} // namespace tessaly::pngparts
