/*
 * Allocates, copies and moves the pixel blocks behind Surface. SizeAllowed checks sizes before any
 * allocation. Owned pixels live in a vector whose PixelAllocator places blocks on cache lines or
 * on huge pages. data_ points into that vector or, for views made by Wrap, at the caller's pixels.
 * A copy always owns a tightly packed block, whatever the source stride.
 */
#include "platform/canvas/surface.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace skenvara {

Pixel* PixelAllocator::allocate(size_t count) {
    constexpr size_t kHugePage = size_t{2} << 20;
    constexpr size_t kCacheLine = 64;
    // Keeps count * sizeof(Pixel), plus the rounding up to a huge page, from overflowing size_t.
    if (count > (SIZE_MAX - kHugePage) / sizeof(Pixel)) throw std::bad_alloc();
    // A zero count still asks for one byte, rounded up to one cache line.
    const size_t bytes = std::max<size_t>(count * sizeof(Pixel), 1);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const auto round_up = [](size_t n, size_t unit) { return (n + unit - 1) & ~(unit - 1); };
    if (bytes < kHugePage) {
        void* block = std::aligned_alloc(kCacheLine, round_up(bytes, kCacheLine));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<Pixel*>(block);
    }
    const size_t size = round_up(bytes, kHugePage);
    void* block = std::aligned_alloc(kHugePage, size);
    if (block == nullptr) throw std::bad_alloc();
    // The last huge page, when it would be mostly spare, is left to small pages: only what is used of it
    // is then ever resident.
    const size_t spare = size - bytes;
    ::madvise(block, spare <= bytes / 8 ? size : size - kHugePage, MADV_HUGEPAGE);
    return static_cast<Pixel*>(block);
}

void PixelAllocator::deallocate(Pixel* pixels, size_t) noexcept {
    // The blocks come from aligned_alloc, which free releases.
    std::free(pixels);
}

namespace {

bool SizeAllowed(int width, int height) {
    // The product is taken in 64 bits because two sides of 32767 would overflow int.
    return width >= 0 && height >= 0 && width <= Surface::kMaxDimension && height <= Surface::kMaxDimension &&
           int64_t{width} * height <= Surface::kMaxPixels;
}

// An empty vector with room for `count` pixels.
std::vector<Pixel, PixelAllocator> PixelStorage(size_t count) {
    std::vector<Pixel, PixelAllocator> pixels;
    // Reserving first makes the vector's one allocation exactly count pixels, so the later assign
    // or resize does not reallocate.
    pixels.reserve(count);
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
    // A 0-sized surface keeps a null data_, which owns_pixels counts as owning.
    data_ = storage_.empty() ? nullptr : storage_.data();
    width_ = width;
    height_ = height;
    stride_ = width;
}

void Surface::CopyFrom(const Surface& other) {
    const size_t count = static_cast<size_t>(other.width_) * static_cast<size_t>(other.height_);
    // The new block is filled before storage_ is touched, so a failed allocation leaves this
    // surface as it was.
    std::vector<Pixel, PixelAllocator> pixels = PixelStorage(count);
    pixels.resize(count);
    // Copies row by row because the source stride may exceed its width; the copy's stride equals
    // its width.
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
        // A moved-from vector is valid but not necessarily empty, so it is cleared to match the
        // zeroed size of other.
        other.storage_.clear();
        data_ = std::exchange(other.data_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        stride_ = std::exchange(other.stride_, 0);
    }
    return *this;
}

void Surface::Fill(Pixel value) {
    // Fills row by row, so the padding beyond the width of a wide-stride view is not written.
    for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, value);
}

}  // namespace skenvara
