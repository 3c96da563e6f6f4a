#include "core/sets/sheetpacker.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>

#include "core/base/error.h"
#include "core/base/errortext.h"

namespace tessaly {
namespace {
// stb sorts with qsort, whose order of equal elements is the C library's business; a
// stable sort keeps the order the blocks come in, which this file fixes.
void stableSort(void* base, std::size_t count, std::size_t size,
                int (*compare)(const void*, const void*));
} // namespace
} // namespace tessaly

#define STBRP_STATIC
#define STBRP_SORT tessaly::stableSort
#define STB_RECT_PACK_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_rect_pack.h>
#pragma GCC diagnostic pop

namespace tessaly {
namespace {

void stableSort(void* base, std::size_t count, std::size_t size,
                int (*compare)(const void*, const void*)) {
    static_assert(sizeof(stbrp_rect) > 0);
    if (size != sizeof(stbrp_rect)) {
        throw Error(kPackerSortsUnknownElements);
    }
    auto* rects = static_cast<stbrp_rect*>(base);
    std::stable_sort(rects, rects + count, [compare](const stbrp_rect& a, const stbrp_rect& b) {
        return compare(&a, &b) < 0;
    });
}

constexpr uint64_t kMaxCoord = STBRP__MAXVAL;

uint32_t roundUpToPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p <= (std::numeric_limits<uint32_t>::max() >> 1)) {
        p <<= 1;
    }
    return p;
}

uint64_t integerSquareRootUp(uint64_t v) {
    uint64_t r = 0;
    while (r * r < v) {
        ++r;
    }
    return r;
}

} // namespace

uint32_t SheetPacker::sideLimit(const Options& o) {
    if (o.maxSize == 0 || !o.powerOfTwo) {
        return o.maxSize;
    }
    uint32_t p = 1;
    while (p <= o.maxSize >> 1) {
        p <<= 1;
    }
    return p;
}

bool SheetPacker::fits(uint32_t width, uint32_t height, const Options& o) {
    const uint64_t limit = sideLimit(o) == 0 ? kMaxCoord / 2 : sideLimit(o);
    const uint64_t border = 2 * uint64_t(o.extrude);
    return width + border <= limit && height + border <= limit;
}

SheetPacker::Layout SheetPacker::place(const std::vector<Block>& blocks, const Options& o) {
    Layout layout;
    layout.places.resize(blocks.size());
    const uint64_t border = 2 * uint64_t(o.extrude);
    // Each block as stb sees it: with its extrusion and the padding to its right and below,
    // which may stick out of the sheet's far sides (and is cropped there).
    std::vector<stbrp_rect> pending;
    uint64_t area = 0;
    uint64_t widest = 0;
    uint64_t totalHeight = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        if (!fits(b.width, b.height, o)) {
            throw Error(blockDoesNotFitText(b.name, b.width, b.height));
        }
        const uint64_t w = b.width + border + o.padding;
        const uint64_t h = b.height + border + o.padding;
        stbrp_rect r{};
        r.id = static_cast<int>(i);
        r.w = static_cast<stbrp_coord>(w);
        r.h = static_cast<stbrp_coord>(h);
        pending.push_back(r);
        area += w * h;
        widest = std::max(widest, w);
        totalHeight = std::min(totalHeight + h, kMaxCoord);
    }
    // stb sorts by height and width with the stable sort above; sorted here first by the
    // same keys and then by name, its ties fall to the names.
    std::stable_sort(pending.begin(), pending.end(), [&](const stbrp_rect& a, const stbrp_rect& b) {
        if (a.h != b.h) {
            return a.h > b.h;
        }
        if (a.w != b.w) {
            return a.w > b.w;
        }
        return blocks[std::size_t(a.id)].name < blocks[std::size_t(b.id)].name;
    });

    const uint32_t limit = sideLimit(o);
    const uint64_t targetW =
        limit != 0 ? uint64_t(limit) + o.padding : std::max(widest, integerSquareRootUp(area));
    const uint64_t targetH = limit != 0 ? uint64_t(limit) + o.padding : totalHeight;
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(targetW));
    while (!pending.empty()) {
        stbrp_context context;
        stbrp_init_target(&context, static_cast<int>(targetW), static_cast<int>(targetH),
                          nodes.data(), static_cast<int>(nodes.size()));
        stbrp_pack_rects(&context, pending.data(), static_cast<int>(pending.size()));
        const auto sheet = static_cast<uint32_t>(layout.sheets.size());
        Size used;
        std::vector<stbrp_rect> left;
        for (const stbrp_rect& r : pending) {
            if (!r.was_packed) {
                left.push_back(r);
                continue;
            }
            const Block& b = blocks[std::size_t(r.id)];
            layout.places[std::size_t(r.id)] = Place{sheet, static_cast<uint32_t>(r.x) + o.extrude,
                                                     static_cast<uint32_t>(r.y) + o.extrude};
            used.width =
                std::max(used.width, static_cast<uint32_t>(uint64_t(r.x) + b.width + border));
            used.height =
                std::max(used.height, static_cast<uint32_t>(uint64_t(r.y) + b.height + border));
        }
        if (left.size() == pending.size()) {
            // Cannot happen for blocks that fit(); guards against an endless loop.
            throw Error(kPackerPlacedNothing);
        }
        if (o.powerOfTwo) {
            used.width = roundUpToPowerOfTwo(used.width);
            used.height = roundUpToPowerOfTwo(used.height);
        }
        layout.sheets.push_back(used);
        pending = std::move(left);
    }
    return layout;
}

} // namespace tessaly
