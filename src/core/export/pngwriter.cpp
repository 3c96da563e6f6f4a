#include "core/export/pngwriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <zlib.h>
#include <zopfli/zlib_container.h>

#include "core/base/error.h"
#include "core/base/errortext.h"

namespace tessaly {
namespace {

// The texts libpng gave for the same faults, kept so that messages stay as they were.
constexpr const char* kInvalidHeader = "Invalid IHDR data";
constexpr const char* kNoMemory = "Insufficient memory";
// libpng's default limit on either side, which the files written so far have obeyed.
constexpr uint32_t kMaxSide = 1000000;

// libdeflate's level for adaptively filtered palette indices: its lazy matcher at 9
// compresses them a few per cent below zlib's level 9 in a fraction of the time. Levels 10 to 12
// (optimal parsing) cost five to twenty times the time and did worse on some pictures.
constexpr int kLevel = 9;
// Rows of at most this many bytes (filter bytes included) are compressed by zlib's
// matcher instead of libdeflate's: on tiny inputs it lands a few bytes lower, which is
// several per cent of such a file. A picture with a palette whose truecolour rows are
// that small is also tried as truecolour when the palette is a large part of the file
// (the palette chunk alone takes up to 780 bytes).
constexpr std::size_t kTinyRows = 4096;
// Working buffers above this size are given back after each picture rather than kept.
constexpr std::size_t kKeptBytes = std::size_t(4) << 20;
// The largest IDAT chunk written; longer data is split over several.
constexpr std::size_t kMaxChunk = std::size_t(1) << 30;

// Grows a byte buffer without clearing the new bytes: the compressors' output buffers are
// sized to their worst case before each call, and clearing them took 4 % of the processor
// time of a batch of sheets.
template <class T> struct Uninitialised : std::allocator<T> {
    template <class U> struct rebind { using other = Uninitialised<U>; };
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Bytes = std::vector<uint8_t, Uninitialised<uint8_t>>;

// The picture to write, whichever form the caller holds it in.
struct Source {
    uint32_t width;
    uint32_t height;
    unsigned channels; // 3: RGB, 4: RGBA
    const uint8_t* pixels;

    std::size_t count() const { return std::size_t(width) * height; }
    // One pixel as red | green << 8 | blue << 16 | alpha << 24 (alpha 255 without alpha).
    uint32_t colour(std::size_t i) const {
        const uint8_t* p = pixels + i * channels;
        const uint32_t a = channels == 4 ? p[3] : 255u;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | a << 24;
    }
};

// The colours of a picture with at most 256 of them, and each pixel's index.
struct Indexed {
    std::vector<uint32_t> palette; // packed as Source::colour
    Bytes indices;                 // one per pixel, rows top to bottom
    unsigned translucent = 0;      // the first this many entries have alpha < 255
};

// Fills `out` in the order the colours first appear, translucent ones first, and returns
// true when the picture has at most 256 colours; false as soon as a 257th turns up.
bool index(const Source& src, Indexed& out) {
    // Open addressing over 1024 slots (at most a quarter full): the colour, and its
    // index + 1 (0: slot free).
    constexpr unsigned kSlots = 1024;
    std::array<uint32_t, kSlots> keys{};
    std::array<uint16_t, kSlots> values{};
    out.palette.clear();
    out.indices.resize(src.count());
    uint32_t last = src.colour(0);
    unsigned lastIndex = 256; // none yet
    for (std::size_t i = 0; i < src.count(); ++i) {
        const uint32_t c = src.colour(i);
        if (c == last && lastIndex < 256) { // long runs of one colour are the common case
            out.indices[i] = uint8_t(lastIndex);
            continue;
        }
        unsigned slot = (c * 0x9E3779B1u) >> 22;
        while (values[slot] != 0 && keys[slot] != c) {
            slot = (slot + 1) & (kSlots - 1);
        }
        if (values[slot] == 0) {
            if (out.palette.size() == 256) {
                return false;
            }
            out.palette.push_back(c);
            keys[slot] = c;
            values[slot] = uint16_t(out.palette.size());
        }
        last = c;
        lastIndex = values[slot] - 1u;
        out.indices[i] = uint8_t(lastIndex);
    }
    const auto opaque = [](uint32_t c) { return c >> 24 == 255; };
    out.translucent = unsigned(std::count_if(out.palette.begin(), out.palette.end(),
                                             [&](uint32_t c) { return !opaque(c); }));
    if (out.translucent > 0) {
        std::vector<uint32_t> sorted = out.palette;
        std::stable_partition(sorted.begin(), sorted.end(), [&](uint32_t c) { return !opaque(c); });
        // Old index -> new index, through the colours' places in the sorted list.
        std::array<uint8_t, 256> remap{};
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const auto at = std::find(out.palette.begin(), out.palette.end(), sorted[i]);
            remap[std::size_t(at - out.palette.begin())] = uint8_t(i);
        }
        for (uint8_t& v : out.indices) {
            v = remap[v];
        }
        out.palette = std::move(sorted);
    }
    return true;
}

// Working memory, kept per thread: a batch writes thousands of pictures, and fresh
// buffers of this size cost a page fault per 4 KiB every time.
struct Workspace {
    Indexed firstSeen;
    Bytes packed; // rows packed below 8 bits, or RGB taken from RGBA
    Bytes input;  // filtered rows: the compressor's input
    Bytes rows;   // the five filters' output for one row, and a zero row
    Bytes z;      // the latest compressed data
    Bytes idat;   // the smallest compressed data so far

    // Gives back whatever a very large picture made grow.
    void trim() {
        for (Bytes* v : {&firstSeen.indices, &packed, &input, &rows, &z, &idat}) {
            if (v->capacity() > kKeptBytes) {
                Bytes().swap(*v);
            }
        }
    }
};

// The rows as the file stores them before filtering, and how they are laid out.
struct Scanlines {
    const uint8_t* bytes = nullptr; // height rows of rowBytes, no filter bytes
    std::size_t rowBytes = 0;
    unsigned distance = 1; // bytes back to the same sample of the pixel to the left
    uint8_t bitDepth = 8;
    uint8_t colourType = 2; // 2 RGB, 3 indexed, 6 RGBA
};

// `store` holds the packed rows when they are not the indices themselves.
Scanlines packIndexed(const Source& src, const Indexed& ix, Bytes& store) {
    Scanlines s;
    const std::size_t n = ix.palette.size();
    s.bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    s.colourType = 3;
    s.rowBytes = (std::size_t(src.width) * s.bitDepth + 7) / 8;
    if (s.bitDepth == 8) {
        s.bytes = ix.indices.data();
        return s;
    }
    store.assign(s.rowBytes * src.height, 0);
    s.bytes = store.data();
    const unsigned perByte = 8 / s.bitDepth;
    for (uint32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = ix.indices.data() + std::size_t(y) * src.width;
        uint8_t* row = store.data() + y * s.rowBytes;
        for (uint32_t x = 0; x < src.width; ++x) {
            // The leftmost pixel in the most significant bits.
            const unsigned shift = (perByte - 1 - x % perByte) * s.bitDepth;
            row[x / perByte] |= uint8_t(in[x] << shift);
        }
    }
    return s;
}

// `store` holds the rows when the alpha samples must be dropped.
Scanlines packTruecolour(const Source& src, Bytes& store) {
    Scanlines s;
    bool opaque = true;
    if (src.channels == 4) {
        for (std::size_t i = 0; i < src.count() && opaque; ++i) {
            opaque = src.pixels[i * 4 + 3] == 255;
        }
    }
    const unsigned channels = opaque ? 3 : 4;
    s.colourType = opaque ? 2 : 6;
    s.distance = channels;
    s.rowBytes = std::size_t(src.width) * channels;
    if (channels == src.channels) {
        s.bytes = src.pixels;
    } else {
        store.resize(s.rowBytes * src.height);
        for (std::size_t i = 0; i < src.count(); ++i) {
            std::copy(src.pixels + i * 4, src.pixels + i * 4 + 3, store.data() + i * 3);
        }
        s.bytes = store.data();
    }
    return s;
}

// Rows of more than this many bytes (filter bytes included) are compressed as independent
// pieces of kPieceBytes on several threads: a pack's sheet of tens of megabytes would
// otherwise keep one processor busy for seconds while the others wait.
constexpr std::size_t kParallelFrom = std::size_t(4) << 20;
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
// deflate's window: each piece is primed with the input's last 32 KiB before it, so its
// matches reach back as far as one stream's would.
constexpr std::size_t kWindow = 32768;

// Zopfli's iterations at maximum effort for the two filterings whose streams the usual
// compression made smallest, the smallest first: four times Zopfli's default for the
// first (up to 4 % smaller than the default on some sheets), the default for the second
// (the usual compression does not always rank the filterings as Zopfli would).
constexpr std::array<int, 2> kZopfliIterations = {60, 15};

std::atomic<bool>& maximumSetting() {
    static std::atomic<bool> maximum{false};
    return maximum;
}

// Zopfli's zlib stream of the input after the given iterations, for PngWriter's maximum
// effort: the most promising filterings are compressed by it as well, and the smaller
// kept.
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

std::atomic<unsigned>& threadsSetting() {
    static std::atomic<unsigned> threads{1};
    return threads;
}

// Filter types 1 to 4 (sub, up, average, Paeth) applied to one row: out[t - 1] receives the
// row filtered with type t; type 0 is the row itself. `up` is the row above (all zeros for
// the first row); d the pixel distance. The first pixel, which has no left neighbour, is
// done apart so that the loops over the rest have no branches; the rows never overlap
// (__restrict), so the compiler vectorises them.
void filterRow(const uint8_t* __restrict cur, const uint8_t* __restrict up, std::size_t n,
               std::size_t d, uint8_t* __restrict sub, uint8_t* __restrict upper,
               uint8_t* __restrict average, uint8_t* __restrict paeth) {
    const std::size_t head = std::min(d, n);
    for (std::size_t i = 0; i < head; ++i) {
        // Left and upper left are 0: Paeth predicts the upper sample.
        sub[i] = cur[i];
        upper[i] = uint8_t(cur[i] - up[i]);
        average[i] = uint8_t(cur[i] - up[i] / 2);
        paeth[i] = uint8_t(cur[i] - up[i]);
    }
    for (std::size_t i = head; i < n; ++i) {
        const int a = cur[i - d];
        const int b = up[i];
        sub[i] = uint8_t(cur[i] - a);
        upper[i] = uint8_t(cur[i] - b);
        average[i] = uint8_t(cur[i] - (a + b) / 2);
    }
    for (std::size_t i = head; i < n; ++i) {
        const int a = cur[i - d];
        const int b = up[i];
        const int c = up[i - d];
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        paeth[i] = uint8_t(cur[i] - pred);
    }
}

// The filter heuristic's cost of a filtered row: its bytes read as signed, summed by
// magnitude.
uint64_t cost(const uint8_t* row, std::size_t n) {
    uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += uint8_t(std::abs(int(int8_t(row[i]))));
    }
    return sum;
}

// The zlib stream's input, every row behind its filter-type byte, into `out`: with
// `adaptive` false every row unfiltered, otherwise per row the filter whose output has the
// smallest cost (the usual heuristic; the lowest type on a tie).
// Runs work(k) for k from 0 to count - 1, on up to setThreads() threads (this one
// among them) when `large`. work must not throw but std::bad_alloc, which is passed on.
template <class Work> void forEach(std::size_t count, bool large, const Work& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto run = [&] {
        try {
            for (std::size_t k = next++; k < count && !failed; k = next++) {
                work(k);
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = large ? std::min<std::size_t>(threadsSetting().load(), count) : 1;
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break; // fewer threads: the same result, later
        }
    }
    run();
    for (std::thread& t : helpers) {
        t.join();
    }
    if (failed) {
        throw std::bad_alloc();
    }
}

// Rows filtered at once by one thread of a large picture.
constexpr uint32_t kBandRows = 64;

// How the rows are filtered: every row unfiltered; per row the filter of the smallest cost
// (the usual heuristic); and, tried only at maximum effort, per row the filter whose bytes
// have the least entropy (the fewest bits an order-0 coder would need), or every row
// with one filter type (1 to 4).
enum class Filtering { None, SmallestSum, LeastEntropy, Sub, Up, Average, Paeth };

// The order-0 cost of a filtered row, in bits times a constant: n log2 n - sum c log2 c
// over the counts c of its byte values, so that smaller is better.
double entropy(const uint8_t* row, std::size_t n) {
    std::array<uint32_t, 256> counts{};
    for (std::size_t i = 0; i < n; ++i) {
        ++counts[row[i]];
    }
    double bits = double(n) * std::log2(double(n));
    for (const uint32_t c : counts) {
        if (c > 1) {
            bits -= double(c) * std::log2(double(c));
        }
    }
    return bits;
}

void filtered(const Scanlines& s, uint32_t height, Filtering filtering, Bytes& out, Bytes& rows) {
    const bool adaptive = filtering != Filtering::None;
    const std::size_t n = s.rowBytes;
    out.resize((n + 1) * height);
    // Each row's filter depends only on the unfiltered rows, so bands of rows are done
    // apart: the same bytes on any number of threads.
    const bool large = out.size() > kParallelFrom;
    const std::size_t bands = (height + kBandRows - 1) / kBandRows;
    if (!adaptive) {
        forEach(bands, large, [&](std::size_t band) {
            const uint32_t end = uint32_t(std::min<std::size_t>(height, (band + 1) * kBandRows));
            for (uint32_t y = uint32_t(band * kBandRows); y < end; ++y) {
                uint8_t* row = out.data() + y * (n + 1);
                row[0] = 0;
                std::copy_n(s.bytes + y * n, n, row + 1);
            }
        });
        return;
    }
    rows.assign(n, 0); // the row above the first
    const uint8_t* zeros = rows.data();
    const auto filterBand = [&](std::size_t band, uint8_t* work) {
        std::array<uint8_t*, 4> trial{};
        for (std::size_t t = 0; t < 4; ++t) {
            trial[t] = work + t * n;
        }
        const uint32_t end = uint32_t(std::min<std::size_t>(height, (band + 1) * kBandRows));
        for (uint32_t y = uint32_t(band * kBandRows); y < end; ++y) {
            const uint8_t* cur = s.bytes + y * n;
            filterRow(cur, y > 0 ? cur - n : zeros, n, s.distance, trial[0], trial[1], trial[2],
                      trial[3]);
            const uint8_t* chosen = cur;
            std::size_t bestType = 0;
            if (filtering == Filtering::SmallestSum) {
                uint64_t best = cost(cur, n);
                for (std::size_t t = 1; t < 5; ++t) {
                    if (const uint64_t sum = cost(trial[t - 1], n); sum < best) {
                        best = sum;
                        bestType = t;
                        chosen = trial[t - 1];
                    }
                }
            } else if (filtering == Filtering::LeastEntropy) {
                double best = entropy(cur, n);
                for (std::size_t t = 1; t < 5; ++t) {
                    if (const double bits = entropy(trial[t - 1], n); bits < best) {
                        best = bits;
                        bestType = t;
                        chosen = trial[t - 1];
                    }
                }
            } else {
                bestType = std::size_t(filtering) - std::size_t(Filtering::Sub) + 1;
                chosen = trial[bestType - 1];
            }
            uint8_t* row = out.data() + y * (n + 1);
            row[0] = uint8_t(bestType);
            std::copy_n(chosen, n, row + 1);
        }
    };
    if (!large) {
        thread_local Bytes work;
        work.resize(n * 4);
        for (std::size_t band = 0; band < bands; ++band) {
            filterBand(band, work.data());
        }
        return;
    }
    forEach(bands, true, [&](std::size_t band) {
        thread_local Bytes work;
        work.resize(n * 4);
        filterBand(band, work.data());
    });
}

// One compressor per thread, kept: setting one up costs more than compressing a button's
// picture.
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

// The ways zlib compresses here, each with a stream kept per thread: setting one up costs
// more than compressing a button's picture.
enum class ZlibUse {
    // Any filtering of tiny rows (at most kTinyRows bytes): level 9 with a 4 KiB window,
    // which covers the whole input, and small tables that are quick to clear.
    Tiny,
    // Larger rows left unfiltered: level 8 with the full 32 KiB window, its hash chains cut
    // from 1024 to 512 links. On such rows (long runs of one index, each row much like the
    // one above) zlib's matcher finds matches that libdeflate's level 9 misses, by up to 8 %
    // of a sheet, in about the same time; level 9 gains no more than 0.2 % at twice the
    // time, and the full chains 0.1 % at one and a half times.
    Unfiltered,
    // Larger truecolour rows, adaptively filtered: level 9 with its hash chains cut from
    // 4096 to 2048 links. Its three-byte matches make 5 to 10 % shorter output than
    // libdeflate's level 9 on the filtered colours of a sheet with captions; the full
    // chains gain 0.3 % more at twice the time, 1024 links lose most of it.
    FilteredTruecolour,
};
struct ZlibSettings {
    int level;
    int windowBits;
    int memLevel;
    // The matcher's limits as deflateTune takes them, the level's own but for fewer
    // links followed per match search; maxChain 0: the level's own limits.
    int goodLength = 0;
    int lazyLength = 0;
    int niceLength = 0;
    int maxChain = 0;
};

constexpr ZlibSettings settings(ZlibUse use) {
    switch (use) {
    case ZlibUse::Tiny:
        return {9, 12, 6};
    case ZlibUse::Unfiltered:
        return {8, 15, 8, 32, 128, 258, 512};
    case ZlibUse::FilteredTruecolour:
        break;
    }
    return {9, 15, 8, 32, 258, 258, 2048};
}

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

// The pieces' matchers: unfiltered rows as ZlibUse::Unfiltered; filtered rows at level 9
// with 256 hash-chain links. On a 1,000-design sheet that keeps the file within 0.1 % of
// libdeflate's level 9 over the whole rows (which cannot continue a window), where the
// 2048 links of ZlibUse::FilteredTruecolour took twice the time for the same bytes.
constexpr ZlibSettings kFilteredPieces{9, 15, 8, 32, 258, 258, 256};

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

// A zlib stream of the whole input made of pieces compressed independently (as parallel
// gzip tools do), on up to setThreads() threads; the same bytes on any number of them.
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

// The smallest encoding found so far: the compressed rows and what the header says.
struct Encoded {
    Bytes& idat;                     // a kept buffer
    std::size_t overhead = SIZE_MAX; // PLTE and tRNS chunks, bytes
    uint8_t bitDepth = 8;
    uint8_t colourType = 2;
    const Indexed* palette = nullptr; // the palette written, for indexed files

    std::size_t size() const { return overhead == SIZE_MAX ? SIZE_MAX : overhead + idat.size(); }
};

// Compresses the rows unfiltered and adaptively filtered and keeps whichever gives a
// smaller file than `best` holds. Tiny rows go to zlib's level 9, larger ones to
// libdeflate's level 9; with Effort::Smallest each filtering goes to the compressor that
// does best on it: unfiltered rows to zlib's level 8, adaptively filtered palette indices
// to libdeflate's level 9, filtered truecolour to zlib's level 9.
void tryForm(const Scanlines& s, uint32_t height, const Indexed* palette, PngWriter::Effort effort,
             Workspace& w, Encoded& best) {
    const std::size_t overhead =
        palette == nullptr ? 0
                           : 12 + palette->palette.size() * 3 +
                                 (palette->translucent > 0 ? 12 + palette->translucent : 0);
    const bool tiny = (s.rowBytes + 1) * height <= kTinyRows;
    const bool smallest = effort == PngWriter::Effort::Smallest;
    const bool maximum = maximumSetting();
    Bytes& z = w.z;
    const auto keep = [&](Bytes& stream) {
        if (overhead + stream.size() < best.size()) {
            best.idat.swap(stream);
            best.overhead = overhead;
            best.bitDepth = s.bitDepth;
            best.colourType = s.colourType;
            best.palette = palette;
        }
    };
    // At maximum effort every filtering is compressed the usual way first, and the two
    // whose streams came out smallest are compressed by Zopfli as well.
    std::vector<std::pair<std::size_t, Filtering>> ranked;
    const auto filterings =
        maximum ? std::vector<Filtering>{Filtering::None,         Filtering::SmallestSum,
                                         Filtering::LeastEntropy, Filtering::Sub,
                                         Filtering::Up,           Filtering::Average,
                                         Filtering::Paeth}
                : std::vector<Filtering>{Filtering::None, Filtering::SmallestSum};
    for (const Filtering filtering : filterings) {
        const bool adaptive = filtering != Filtering::None;
        filtered(s, height, filtering, w.input, w.rows);
        if (w.input.size() > kParallelFrom) {
            compressInPieces(w.input, z,
                             adaptive ? kFilteredPieces : settings(ZlibUse::Unfiltered));
        } else if (tiny || (smallest && (!adaptive || palette == nullptr))) {
            zlibCompress(w.input, z,
                         tiny       ? ZlibUse::Tiny
                         : adaptive ? ZlibUse::FilteredTruecolour
                                    : ZlibUse::Unfiltered);
        } else {
            libdeflate_compressor* c = compressor();
            z.resize(libdeflate_zlib_compress_bound(c, w.input.size()));
            z.resize(
                libdeflate_zlib_compress(c, w.input.data(), w.input.size(), z.data(), z.size()));
        }
        if (maximum) {
            ranked.emplace_back(z.size(), filtering);
        }
        keep(z);
    }
    if (!maximum) {
        return;
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    for (std::size_t k = 0; k < std::min(kZopfliIterations.size(), ranked.size()); ++k) {
        filtered(s, height, ranked[k].second, w.input, w.rows);
        zopfliCompress(w.input, z, kZopfliIterations[k]);
        keep(z);
    }
}

void put32(std::string& out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void chunk(std::string& out, const char* type, const uint8_t* data, std::size_t size) {
    put32(out, uint32_t(size));
    const std::size_t start = out.size();
    out.append(type, 4);
    if (size > 0) {
        out.append(reinterpret_cast<const char*>(data), size);
    }
    put32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

std::string write(const Source& src, PngWriter::Effort effort) {
    if (src.width == 0 || src.height == 0 || src.width > kMaxSide || src.height > kMaxSide) {
        throw Error(pngErrorText(kInvalidHeader));
    }
    thread_local Workspace w;
    w.idat.clear();
    Encoded best{w.idat};
    const bool indexed = index(src, w.firstSeen);
    if (indexed) {
        const Scanlines rows = packIndexed(src, w.firstSeen, w.packed);
        tryForm(rows, src.height, &w.firstSeen, effort, w, best);
    }
    // Truecolour instead of a palette only where the palette is a large part of the file.
    if (!indexed ||
        ((src.count() * 3 + src.height) <= kTinyRows && best.overhead * 4 > best.size())) {
        tryForm(packTruecolour(src, w.packed), src.height, nullptr, effort, w, best);
    }

    std::string out("\x89PNG\r\n\x1a\n", 8);
    out.reserve(best.size() + 8 + 25 + 12 + 12);
    uint8_t header[13];
    const uint32_t dims[2] = {src.width, src.height};
    for (int i = 0; i < 2; ++i) {
        for (int b = 0; b < 4; ++b) {
            header[i * 4 + b] = uint8_t(dims[i] >> (24 - 8 * b));
        }
    }
    header[8] = best.bitDepth;
    header[9] = best.colourType;
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", header, sizeof header);
    if (best.palette != nullptr) {
        std::vector<uint8_t> bytes;
        for (uint32_t c : best.palette->palette) {
            bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
        }
        chunk(out, "PLTE", bytes.data(), bytes.size());
        if (best.palette->translucent > 0) {
            bytes.clear();
            for (unsigned i = 0; i < best.palette->translucent; ++i) {
                bytes.push_back(uint8_t(best.palette->palette[i] >> 24));
            }
            chunk(out, "tRNS", bytes.data(), bytes.size());
        }
    }
    for (std::size_t at = 0; at < best.idat.size(); at += kMaxChunk) {
        chunk(out, "IDAT", best.idat.data() + at, std::min(kMaxChunk, best.idat.size() - at));
    }
    chunk(out, "IEND", nullptr, 0);
    w.trim();
    return out;
}

std::string guarded(const Source& src, PngWriter::Effort effort) {
    try {
        return write(src, effort);
    } catch (const std::bad_alloc&) {
        throw Error(pngErrorText(kNoMemory));
    }
}

} // namespace

std::string PngWriter::encode(const Picture& picture, Effort effort) {
    return guarded(Source{picture.width, picture.height, 3, picture.rgb.data()}, effort);
}

void PngWriter::setMaximumEffort(bool maximum) {
    maximumSetting() = maximum;
}

void PngWriter::setThreads(unsigned threads) {
    threadsSetting() = std::max(threads, 1u);
}

std::string PngWriter::encodeRgba(uint32_t width, uint32_t height, const uint8_t* rgba) {
    return guarded(Source{width, height, 4, rgba}, Effort::Quick);
}

} // namespace tessaly
