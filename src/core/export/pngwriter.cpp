// PNG files as this program writes them: the palette or truecolour form, the filterings and
// compressors tried on each (pngfilters.cpp, pngdeflate.cpp), the smallest kept, and the chunks.

#include "core/export/pngwriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <libdeflate.h>
#include <new>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/base/errortext.h"
#include "core/export/pngparts.h"

namespace tessaly {

namespace pngparts {

std::atomic<unsigned>& threadsSetting() {
    static std::atomic<unsigned> threads{1};
    return threads;
}

} // namespace pngparts

namespace {

using namespace pngparts;

// The texts libpng gave for the same faults, kept so that messages stay as they were.
constexpr const char* kInvalidHeader = "Invalid IHDR data";
constexpr const char* kNoMemory = "Insufficient memory";
// libpng's default limit on either side, which the files written so far have obeyed.
constexpr uint32_t kMaxSide = 1000000;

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
    Bytes z;      // the latest compressed data
    Bytes idat;   // the smallest compressed data so far

    // Gives back whatever a very large picture made grow.
    void trim() {
        for (Bytes* v : {&firstSeen.indices, &packed, &input, &z, &idat}) {
            if (v->capacity() > kKeptBytes) {
                Bytes().swap(*v);
            }
        }
    }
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

// The one colour every transparent pixel has, as red | green << 8 | blue << 16, when every
// pixel is either opaque or fully transparent and no opaque pixel has that colour: such a
// picture is stored exactly as RGB with that colour named transparent (a tRNS chunk of 6
// bytes), a quarter fewer bytes of rows than RGBA. -1 otherwise.
int64_t transparentKey(const Source& src) {
    int64_t key = -1;
    for (std::size_t i = 0; i < src.count(); ++i) {
        const uint32_t c = src.colour(i);
        if (c >> 24 == 0) {
            if (key >= 0 && key != int64_t(c)) {
                return -1;
            }
            key = c;
        } else if (c >> 24 != 255) {
            return -1;
        }
    }
    if (key >= 0) {
        for (std::size_t i = 0; i < src.count(); ++i) {
            if (src.colour(i) == (uint32_t(key) | 0xFF000000u)) {
                return -1;
            }
        }
    }
    return key;
}

// `store` holds the rows when the alpha samples must be dropped. With `keyed`, a picture
// with transparency is stored as RGB: transparentKey() must have found its key.
Scanlines packTruecolour(const Source& src, Bytes& store, bool keyed = false) {
    Scanlines s;
    bool opaque = true;
    if (src.channels == 4 && !keyed) {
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

// Maximum effort compresses every filtering the usual way first and ranks them by those
// sizes; Zopfli at one iteration then ranks the best kRanked again (the usual compressors
// do not always order filterings as Zopfli would: one sheet came out 12 % larger from the
// usual ranking's first), and the first two of that ranking are compressed with
// kZopfliIterations: four times Zopfli's default for the first (up to 4 % smaller than the
// default on some sheets), the default for the second.
constexpr std::size_t kRanked = 3;
constexpr std::array<int, 2> kZopfliIterations = {60, 15};
// Rows of more bytes than this (filter bytes included) are not ranked again, and the
// first two of the usual ranking get kLargeIterations, as `zopflipng -m` gives such input
// 20: Zopfli's time grows with the input times the iterations, and on these rows the
// usual compression ranks the filterings much as Zopfli would (14 sheets of 200 to 330 KB
// of rows: none more than 0.21 % above `zopflipng -m`, in a third of the time of 60 and
// 15 iterations on the re-ranked best).
constexpr std::size_t kLargeZopfliInput = 200000;
constexpr std::array<int, 2> kLargeIterations = {20, 5};
// The filterings tried at normal and at maximum effort; ties in a ranking go to the one
// listed first.
const std::vector<Filtering> kNormalFilterings = {Filtering::None, Filtering::SmallestSum};
const std::vector<Filtering> kMaximumFilterings = {Filtering::None,
                                                   Filtering::SmallestSum,
                                                   Filtering::LeastEntropy,
                                                   Filtering::Sub,
                                                   Filtering::Up,
                                                   Filtering::Average,
                                                   Filtering::Paeth,
                                                   Filtering::SmallestSumOtherWay,
                                                   Filtering::LeastEntropyOfRow};
// The second form of a picture with a palette (truecolour when the palette is a large part
// of the file) is compressed by Zopfli only when the usual compression puts it within
// kRivalPercent of the first form, and then only its best filtering at Zopfli's default.
constexpr std::size_t kRivalPercent = 5;
constexpr int kRivalIterations = 15;

std::atomic<bool>& maximumSetting() {
    static std::atomic<bool> maximum{false};
    return maximum;
}

// The smallest encoding found so far: the compressed rows and what the header says.
struct Encoded {
    Bytes& idat;                     // a kept buffer
    std::size_t overhead = SIZE_MAX; // PLTE and tRNS chunks, bytes
    uint8_t bitDepth = 8;
    uint8_t colourType = 2;
    const Indexed* palette = nullptr; // the palette written, for indexed files
    int64_t key = -1;                 // the transparent colour of an RGB file, -1: none

    std::size_t size() const { return overhead == SIZE_MAX ? SIZE_MAX : overhead + idat.size(); }
};

// The input as a zlib stream by this thread's libdeflate compressor, into z.
void libdeflateCompress(const Bytes& input, Bytes& z) {
    libdeflate_compressor* c = compressor();
    z.resize(libdeflate_zlib_compress_bound(c, input.size()));
    z.resize(libdeflate_zlib_compress(c, input.data(), input.size(), z.data(), z.size()));
}

// Compresses the rows unfiltered and adaptively filtered and keeps whichever gives a
// smaller file than `best` holds. Tiny rows go to zlib's level 9, larger ones to
// libdeflate's level 9; with Effort::Smallest each filtering goes to the compressor that
// does best on it: unfiltered rows to zlib's level 8, adaptively filtered palette indices
// to libdeflate's level 9, filtered truecolour to zlib's level 9. Returns the smallest file
// the usual compression made (bytes of chunk data). At maximum effort `rival` is that size
// of the picture's other form, tried first (SIZE_MAX: none).
std::size_t tryForm(const Scanlines& s, uint32_t height, const Indexed* palette,
                    PngWriter::Effort effort, Workspace& w, Encoded& best,
                    std::size_t rival = SIZE_MAX, int64_t key = -1) {
    const std::size_t overhead =
        palette == nullptr ? (key >= 0 ? 12 + 6 : 0)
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
            best.key = key;
        }
    };
    std::vector<std::pair<std::size_t, Filtering>> ranked;
    const std::vector<Filtering>& filterings = maximum ? kMaximumFilterings : kNormalFilterings;
    std::size_t usual = SIZE_MAX;
    // Large rows: every filtering's pieces at once, on all threads.
    std::vector<Bytes> pieced;
    const bool large = (s.rowBytes + 1) * height > kParallelFrom;
    if (large) {
        compressInPieces(s, height, filterings, pieced);
    }
    for (std::size_t f = 0; f < filterings.size(); ++f) {
        const Filtering filtering = filterings[f];
        const bool adaptive = filtering != Filtering::None;
        if (large) {
            z.swap(pieced[f]);
        } else {
            filtered(s, height, filtering, w.input);
            if (tiny || (smallest && (!adaptive || palette == nullptr))) {
                zlibCompress(w.input, z,
                             tiny       ? ZlibUse::Tiny
                             : adaptive ? ZlibUse::FilteredTruecolour
                                        : ZlibUse::Unfiltered);
            } else {
                libdeflateCompress(w.input, z);
            }
        }
        usual = std::min(usual, overhead + z.size());
        if (maximum && smallest && palette != nullptr && !adaptive && !tiny && !large) {
            // Unfiltered indices are ranked by libdeflate's size as the filtered ones are:
            // zlib's matcher does better on them than on filtered rows, and that put them
            // below filterings Zopfli then compressed worse.
            keep(z);
            libdeflateCompress(w.input, z);
        }
        if (maximum) {
            ranked.emplace_back(z.size(), filtering);
        }
        keep(z);
    }
    if (!maximum) {
        return usual;
    }
    const auto order = [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    };
    std::sort(ranked.begin(), ranked.end(), order);
    if (rival != SIZE_MAX) {
        if (usual * 100 <= rival * (100 + kRivalPercent)) {
            filtered(s, height, ranked[0].second, w.input);
            zopfliCompress(w.input, z, kRivalIterations);
            keep(z);
        }
        return usual;
    }
    const bool largeInput = (s.rowBytes + 1) * height > kLargeZopfliInput;
    const std::size_t top = std::min(largeInput ? kLargeIterations.size() : kRanked, ranked.size());
    for (std::size_t k = 0; k < top && !largeInput; ++k) {
        filtered(s, height, ranked[k].second, w.input);
        zopfliCompress(w.input, z, 1);
        ranked[k].first = z.size();
        keep(z);
    }
    std::sort(ranked.begin(), ranked.begin() + std::ptrdiff_t(top), order);
    for (std::size_t k = 0; k < std::min(kZopfliIterations.size(), top); ++k) {
        filtered(s, height, ranked[k].second, w.input);
        zopfliCompress(w.input, z, largeInput ? kLargeIterations[k] : kZopfliIterations[k]);
        keep(z);
    }
    return usual;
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
    std::size_t usual = SIZE_MAX;
    if (indexed) {
        const Scanlines rows = packIndexed(src, w.firstSeen, w.packed);
        usual = tryForm(rows, src.height, &w.firstSeen, effort, w, best);
    }
    // Truecolour instead of a palette only where the palette is a large part of the file
    // (and, but at maximum effort, the rows are tiny).
    if (!indexed || (((src.count() * 3 + src.height) <= kTinyRows || maximumSetting()) &&
                     best.overhead * 4 > best.size())) {
        // At maximum effort a picture whose transparency is one colour key is stored as
        // RGB with that key.
        const int64_t key = maximumSetting() && src.channels == 4 ? transparentKey(src) : -1;
        tryForm(packTruecolour(src, w.packed, key >= 0), src.height, nullptr, effort, w, best,
                maximumSetting() ? usual : SIZE_MAX, key);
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
    if (best.key >= 0) {
        // Each sample of the key as 16 bits, most significant byte first.
        uint8_t key[6] = {};
        for (int k = 0; k < 3; ++k) {
            key[2 * k + 1] = uint8_t(best.key >> (8 * k));
        }
        chunk(out, "tRNS", key, sizeof key);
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
