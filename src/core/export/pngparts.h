#pragma once
// What the PNG writer's sources share: the byte buffers, the rows before filtering, the
// filterings and compressors tried, and the threads large pictures are done on.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tessaly::pngparts {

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

// The rows as the file stores them before filtering, and how they are laid out.
struct Scanlines {
    const uint8_t* bytes = nullptr; // height rows of rowBytes, no filter bytes
    std::size_t rowBytes = 0;
    unsigned distance = 1; // bytes back to the same sample of the pixel to the left
    uint8_t bitDepth = 8;
    uint8_t colourType = 2; // 2 RGB, 3 indexed, 6 RGBA
};

// Rows of more than this many bytes (filter bytes included) are compressed as independent
// pieces of kPieceBytes on several threads: a pack's sheet of tens of megabytes would
// otherwise keep one processor busy for seconds while the others wait.
constexpr std::size_t kParallelFrom = std::size_t(4) << 20;

// The threads a large picture's filtering and compression run on (PngWriter::setThreads).
std::atomic<unsigned>& threadsSetting();

// Runs body(context, k) for k from 0 to count - 1 on this thread and on up to `helpers`
// threads kept for the process's life (pngthreads.cpp): a batch of large pictures makes
// many such calls, and starting threads for each one cost more than some calls themselves
// (and each fresh thread set up its compressors and buffers again).
// Every participant takes the next k until none is left. body must not throw but
// std::bad_alloc, which is passed on once every k taken has ended.
void shareWork(std::size_t count, std::size_t helpers, void (*body)(const void*, std::size_t),
               const void* context);

// Runs work(k) for k from 0 to count - 1, on up to setThreads() threads (this one
// among them) when `large`. work must not throw but std::bad_alloc, which is passed on.
template <class Work> void forEach(std::size_t count, bool large, const Work& work) {
    const std::size_t wanted = large ? std::min<std::size_t>(threadsSetting().load(), count) : 1;
    if (wanted <= 1) {
        for (std::size_t k = 0; k < count; ++k) {
            work(k);
        }
        return;
    }
    shareWork(
        count, wanted - 1,
        [](const void* context, std::size_t k) { (*static_cast<const Work*>(context))(k); }, &work);
}

// How the rows are filtered: every row unfiltered; per row the filter of the smallest cost
// (the usual heuristic); and, tried only at maximum effort, per row the filter whose bytes
// have the least entropy (the fewest bits an order-0 coder would need; the filter-type
// byte counted with the row, or the row's bytes alone), every row with one filter type
// (1 to 4), or per row the smallest cost counted another way (SmallestSumOtherWay,
// pngfilters.cpp). Each heuristic picks other filters on a few rows, and one row's filter
// can be worth several per cent of a small file to Zopfli, either way.
enum class Filtering {
    None,
    SmallestSum,
    LeastEntropy,
    Sub,
    Up,
    Average,
    Paeth,
    SmallestSumOtherWay,
    LeastEntropyOfRow,
};

// The zlib stream's input, every row behind its filter-type byte, into `out`: every row
// unfiltered, or per row the filter the filtering picks (the lowest type on a tie).
void filtered(const Scanlines& s, uint32_t height, Filtering filtering, Bytes& out);

// Rows first to last - 1 of that input into out ((last - first) * (rowBytes + 1) bytes):
// the same bytes as filtered() gives them, each row's filter depending on the unfiltered
// rows only.
void filterRows(const Scanlines& s, uint32_t first, uint32_t last, Filtering filtering,
                uint8_t* out);

// One compressor per thread, kept: setting one up costs more than compressing a button's
// picture.
libdeflate_compressor* compressor();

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

// The input as one zlib stream by the matcher of use, into out.
void zlibCompress(const Bytes& input, Bytes& out, ZlibUse use);

// The pieces' matchers: unfiltered rows as ZlibUse::Unfiltered; filtered rows at level 9
// with 256 hash-chain links. On a 1,000-design sheet that keeps the file within 0.1 % of
// libdeflate's level 9 over the whole rows (which cannot continue a window), where the
// 2048 links of ZlibUse::FilteredTruecolour took twice the time for the same bytes.
constexpr ZlibSettings kFilteredPieces{9, 15, 8, 32, 258, 258, 256};

// For each filtering, the rows filtered that way (as filtered() gives them) as one zlib
// stream made of pieces compressed independently (as parallel gzip tools do), each primed
// with the 32 KiB before it, on up to setThreads() threads; outs[i] is filterings[i]'s
// stream, the same bytes on any number of threads.
void compressInPieces(const Scanlines& s, uint32_t height, const std::vector<Filtering>& filterings,
                      std::vector<Bytes>& outs);

// Zopfli's zlib stream of the input after the given iterations, for PngWriter's maximum
// effort: the most promising filterings are compressed by it as well, and the smaller
// kept.
void zopfliCompress(const Bytes& input, Bytes& out, int iterations);

} // namespace tessaly::pngparts
