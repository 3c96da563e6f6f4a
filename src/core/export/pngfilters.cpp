// The rows filtered for the zlib stream: the five filter types, the heuristics that pick
// one per row, on several threads for a large picture.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/export/pngparts.h"

namespace tessaly::pngparts {
namespace {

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

// The other way of counting a row's cost, tried at maximum effort beside the usual one:
// an unfiltered row's bytes as unsigned values (they are samples, not differences around
// zero), a difference below zero as its magnitude less one.
uint64_t costOtherWay(const uint8_t* row, std::size_t n, bool unfiltered) {
    uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += unfiltered || row[i] < 128 ? row[i] : 255u - row[i];
    }
    return sum;
}

// Rows filtered at once by one thread of a large picture.
constexpr uint32_t kBandRows = 64;

// The order-0 cost of a filtered row, in bits: m log2 m - sum c log2 c over the counts c
// of its m bytes' values, so that smaller is better; with `type` below 256 that byte (the
// filter type, compressed with the row) is counted as one of them.
double entropy(const uint8_t* row, std::size_t n, unsigned type) {
    std::array<uint32_t, 256> counts{};
    for (std::size_t i = 0; i < n; ++i) {
        ++counts[row[i]];
    }
    std::size_t m = n;
    if (type < 256) {
        ++counts[type];
        ++m;
    }
    double bits = double(m) * std::log2(double(m));
    for (const uint32_t c : counts) {
        if (c > 1) {
            bits -= double(c) * std::log2(double(c));
        }
    }
    return bits;
}

} // namespace

void filterRows(const Scanlines& s, uint32_t first, uint32_t last, Filtering filtering,
                uint8_t* out) {
    const std::size_t n = s.rowBytes;
    if (filtering == Filtering::None) {
        for (uint32_t y = first; y < last; ++y) {
            uint8_t* row = out + std::size_t(y - first) * (n + 1);
            row[0] = 0;
            std::copy_n(s.bytes + y * n, n, row + 1);
        }
        return;
    }
    // The four filtered forms of the row being chosen for, and a zero row for the row
    // above the first.
    thread_local Bytes work;
    work.resize(n * (first == 0 ? 5 : 4));
    std::array<uint8_t*, 4> trial{};
    for (std::size_t t = 0; t < 4; ++t) {
        trial[t] = work.data() + t * n;
    }
    const uint8_t* zeros = nullptr;
    if (first == 0) {
        std::fill_n(work.data() + 4 * n, n, uint8_t(0));
        zeros = work.data() + 4 * n;
    }
    for (uint32_t y = first; y < last; ++y) {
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
        } else if (filtering == Filtering::SmallestSumOtherWay) {
            uint64_t best = costOtherWay(cur, n, true);
            for (std::size_t t = 1; t < 5; ++t) {
                if (const uint64_t sum = costOtherWay(trial[t - 1], n, false); sum < best) {
                    best = sum;
                    bestType = t;
                    chosen = trial[t - 1];
                }
            }
        } else if (filtering == Filtering::LeastEntropy ||
                   filtering == Filtering::LeastEntropyOfRow) {
            const bool withType = filtering == Filtering::LeastEntropy;
            double best = entropy(cur, n, withType ? 0 : 256);
            for (std::size_t t = 1; t < 5; ++t) {
                if (const double bits = entropy(trial[t - 1], n, withType ? unsigned(t) : 256);
                    bits < best) {
                    best = bits;
                    bestType = t;
                    chosen = trial[t - 1];
                }
            }
        } else {
            bestType = std::size_t(filtering) - std::size_t(Filtering::Sub) + 1;
            chosen = trial[bestType - 1];
        }
        uint8_t* row = out + std::size_t(y - first) * (n + 1);
        row[0] = uint8_t(bestType);
        std::copy_n(chosen, n, row + 1);
    }
}

void filtered(const Scanlines& s, uint32_t height, Filtering filtering, Bytes& out) {
    const std::size_t n = s.rowBytes;
    out.resize((n + 1) * height);
    // Each row's filter depends only on the unfiltered rows, so bands of rows are done
    // apart: the same bytes on any number of threads.
    const bool large = out.size() > kParallelFrom;
    const std::size_t bands = (height + kBandRows - 1) / kBandRows;
    forEach(bands, large, [&](std::size_t band) {
        const auto first = uint32_t(band * kBandRows);
        const uint32_t last = uint32_t(std::min<std::size_t>(height, (band + 1) * kBandRows));
        filterRows(s, first, last, filtering, out.data() + first * (n + 1));
    });
}

} // namespace tessaly::pngparts
