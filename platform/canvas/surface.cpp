#include "platform/canvas/surface.h"

#include <algorithm>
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
    storage_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    data_ = storage_.empty() ? nullptr : storage_.data();
    width_ = width;
    height_ = height;
    stride_ = width;
}

void Surface::CopyFrom(const Surface& other) {
    std::vector<Pixel> pixels(static_cast<size_t>(other.width_) * static_cast<size_t>(other.height_));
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
