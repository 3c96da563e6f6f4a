#include "core/render/surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tessaly {

namespace {

/// Buffers from this size on (bytes) have their pages made present in one call.
constexpr std::size_t kPrefaultBytes = 64 * 1024;

/// Makes the whole pages of [data, data + bytes) present and writable in one system call
/// instead of one page fault per page on first write. A surface is written in full at
/// once (the fill below), so nothing is made present that would not be anyway. A first
/// fault in a fresh process is dear under virtualisation: making the designer window's
/// 745 KB surface took about 1.3 ms of its start-up in 182 faults, 0.7 ms this way.
/// Where the kernel lacks the request (before Linux 5.14) it fails and the pages fault
/// in as before.
void prefault(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (bytes < kPrefaultBytes) {
        return;
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > first) {
        (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace

Surface::Surface(Rect bounds, Rgb buttonFace)
    : bounds_(bounds), clip_(bounds), buttonFace_(buttonFace) {
    const std::size_t count = static_cast<std::size_t>(std::max(0, bounds.width())) *
                              static_cast<std::size_t>(std::max(0, bounds.height()));
    pixels_.reserve(count);
    prefault(pixels_.data(), count * sizeof(uint32_t));
    pixels_.assign(count, buttonFace.argb());
}

void Surface::fillRect(const Rect& r, Rgb colour) {
    const Rect area = r.intersected(clip_);
    if (area.empty()) {
        return;
    }
    const uint32_t value = colour.argb();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = at(area.left, y);
        std::fill(row, row + area.width(), value);
    }
    dirty_ = dirty_.united(area);
}

void Surface::setPixel(int32_t x, int32_t y, Rgb colour) {
    if (!clip_.contains(x, y)) {
        return;
    }
    *at(x, y) = colour.argb();
    dirty_ = dirty_.united(Rect{x, y, x + 1, y + 1});
}

Rgb Surface::pixel(int32_t x, int32_t y) const {
    return Rgb::fromArgb(
        pixels_[static_cast<std::size_t>((y - bounds_.top) * stride() + (x - bounds_.left))]);
}

Rect Surface::takeDirty() {
    const Rect d = dirty_;
    dirty_ = Rect{};
    return d;
}

} // namespace tessaly
