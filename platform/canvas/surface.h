#pragma once
// A block of 32-bit pixels (see colour.h) of any size: the window's back buffer, a memory bitmap, a
// snapshot of the screen. A surface either owns its pixels or views pixels that someone else owns (a
// toolkit image), with a row stride of at least its width.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/canvas/colour.h"
#include "platform/canvas/geometry.h"

namespace skenvara {

// Where surfaces keep their own pixels. A block of a screen's size is touched page by page when first
// drawn, and on a virtual machine each first touch of a 4 KiB page is a fault of tens of microseconds:
// about 2,000 of them for 1920 x 1080, tens of milliseconds before a first frame. Blocks of 2 MiB and more
// therefore lie on whole 2 MiB pages, offered to the kernel as huge pages (taken where transparent huge
// pages are "always" or "madvise"; the last one only when it is mostly used): a screen's back buffer is
// then four faults. Smaller blocks start on a cache line.
struct PixelAllocator {
    using value_type = Pixel;
    template <class U>
    struct rebind {
        static_assert(sizeof(U) == sizeof(Pixel), "pixels only");
        using other = PixelAllocator;
    };
    Pixel* allocate(size_t count);
    void deallocate(Pixel* pixels, size_t count) noexcept;
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

class Surface {
public:
    // Bounds that every size from outside is held to before anything is allocated.
    static constexpr int kMaxDimension = 32767;
    static constexpr int64_t kMaxPixels = int64_t{1} << 28;  // 1 GiB of pixels

    // The empty 0 x 0 surface.
    Surface() = default;
    // For sizes the program itself chose; throws std::length_error beyond the bounds above.
    Surface(int width, int height, Pixel fill = kBlackPixel);

    // For sizes that come from outside: nullopt when a side is negative, a bound is passed or memory
    // runs out. A 0-sized surface is valid and empty.
    static std::optional<Surface> Create(int width, int height, Pixel fill = kBlackPixel);
    // A view of pixels owned by the caller, which must outlive the surface and every copy of the
    // pointer. stride is in pixels. nullopt for a null pointer, a stride below the width or a bad size.
    static std::optional<Surface> Wrap(Pixel* pixels, int width, int height, int stride);

    // Copies always own their pixels, also when the original was a view.
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    ~Surface() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    // Pixels from one row to the next.
    int stride() const { return stride_; }
    size_t stride_bytes() const { return static_cast<size_t>(stride_) * sizeof(Pixel); }
    bool empty() const { return width_ == 0 || height_ == 0; }
    bool owns_pixels() const { return data_ == nullptr || !storage_.empty(); }
    Rect bounds() const { return Rect{0, 0, width_, height_}; }

    Pixel* data() { return data_; }
    const Pixel* data() const { return data_; }
    Pixel* row(int y) { return data_ + static_cast<ptrdiff_t>(y) * stride_; }
    const Pixel* row(int y) const { return data_ + static_cast<ptrdiff_t>(y) * stride_; }
    // Unchecked; the caller keeps x and y inside the surface.
    Pixel at(int x, int y) const { return row(y)[x]; }
    Pixel& at(int x, int y) { return row(y)[x]; }

    void Fill(Pixel value);

private:
    void Allocate(int width, int height, Pixel fill);
    void CopyFrom(const Surface& other);

    std::vector<Pixel, PixelAllocator> storage_;
    Pixel* data_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
};

}  // namespace skenvara
