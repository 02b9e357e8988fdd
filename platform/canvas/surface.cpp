#include "platform/canvas/surface.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace skenvara {

namespace {

bool SizeAllowed(int width, int height) {
    return width >= 0 && height >= 0 && width <= Surface::kMaxDimension && height <= Surface::kMaxDimension &&
           int64_t{width} * height <= Surface::kMaxPixels;
}

// An empty vector with room for `count` pixels. A block of a screen's size is touched page by page when
// first drawn, and on a virtual machine each first touch of a 4 KiB page is a fault of tens of
// microseconds: about 2,000 of them for 1920 x 1080, tens to hundreds of milliseconds before a first
// frame. The 2 MiB pages that lie wholly inside such a block are therefore offered to the kernel as huge
// pages (taken where transparent huge pages are "always" or "madvise"), each filled with one fault.
std::vector<Pixel> PixelStorage(size_t count) {
    std::vector<Pixel> pixels;
    pixels.reserve(count);
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(pixels.data());
    const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (begin + count * sizeof(Pixel)) & ~(kHugePage - 1);
    if (count > 0 && last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    return pixels;
}

}  // namespace

Surface::Surface(int width, int height, Pixel fill) {
    if (!SizeAllowed(width, height)) throw std::length_error("surface size out of range");
    Allocate(width, height, fill);
}

std::optional<Surface> Surface::Create(int width, int height, Pixel fill) {
    if (!SizeAllowed(width, height)) return std::nullopt;
    try {
        Surface s;
        s.Allocate(width, height, fill);
        return s;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<Surface> Surface::Wrap(Pixel* pixels, int width, int height, int stride) {
    if (pixels == nullptr || !SizeAllowed(width, height) || stride < width) return std::nullopt;
    Surface s;
    s.data_ = pixels;
    s.width_ = width;
    s.height_ = height;
    s.stride_ = stride;
    return s;
}

void Surface::Allocate(int width, int height, Pixel fill) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    storage_ = PixelStorage(count);
    storage_.assign(count, fill);
    data_ = storage_.empty() ? nullptr : storage_.data();
    width_ = width;
    height_ = height;
    stride_ = width;
}

void Surface::CopyFrom(const Surface& other) {
    const size_t count = static_cast<size_t>(other.width_) * static_cast<size_t>(other.height_);
    std::vector<Pixel> pixels = PixelStorage(count);
    pixels.resize(count);
    for (int y = 0; y < other.height_; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * other.width_, other.row(y),
                    static_cast<size_t>(other.width_) * sizeof(Pixel));
    }
    storage_ = std::move(pixels);
    data_ = storage_.empty() ? nullptr : storage_.data();
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.width_;
}

Surface::Surface(const Surface& other) {
    CopyFrom(other);
}

Surface& Surface::operator=(const Surface& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// Moving a vector keeps its buffer, so data_ stays valid for owned pixels.
Surface::Surface(Surface&& other) noexcept
    : storage_(std::move(other.storage_)),
      data_(std::exchange(other.data_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      stride_(std::exchange(other.stride_, 0)) {}

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this != &other) {
        storage_ = std::move(other.storage_);
        other.storage_.clear();
        data_ = std::exchange(other.data_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        stride_ = std::exchange(other.stride_, 0);
    }
    return *this;
}

void Surface::Fill(Pixel value) {
    for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, value);
}

}  // namespace skenvara
