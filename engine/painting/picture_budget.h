#pragma once
// Bounds the memory that the pictures of one play keep between draws. Each Image/Text keeps the bitmap
// it was last drawn from (and its scratch surfaces) so that a move does not decode again every frame; a
// scene of many large pictures would so hold them all. When a draw takes the total past the budget, the
// items drawn longest ago let go of theirs, to be made again when they are next drawn. Player thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace skenvara {

// What keeps pictures between draws (each Image/Text item): told to let go of them.
class PictureKeeper {
public:
    virtual void ReleasePictures() = 0;

protected:
    ~PictureKeeper() = default;
};

// What the pictures of one play may keep, and what one picture may take while it is made: its bitmap,
// and each buffer of pixels on the way there. 256 MiB is a bitmap of 8192 x 8192 (the largest video
// picture), or twice a picture that fills an 8K screen (7680 x 4320, 127 MiB); a header that claims more
// is refused or decoded at a smaller scale instead of costing gigabytes.
constexpr size_t kPictureBudgetBytes = size_t{256} << 20;
// The same in pixels: a pixel of a bitmap takes four bytes (a decoded one three).
constexpr uint64_t kPictureBudgetPixels = kPictureBudgetBytes / 4;

class PictureBudget {
public:
    explicit PictureBudget(size_t limit = kPictureBudgetBytes) : limit_(limit) {}
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    // `item` was just drawn and now keeps `bytes`. Others let go, least recently drawn first, until the
    // total fits; the item itself keeps what it has, so one picture larger than the budget still shows.
    void Drawn(PictureKeeper& item, size_t bytes);
    // Every item lets go of what it keeps (the end of a play).
    void ReleaseAll();
    size_t held() const { return held_; }

private:
    struct Entry {
        PictureKeeper* item;
        size_t bytes;
    };
    std::vector<Entry> entries_;  // least recently drawn first
    size_t limit_;
    size_t held_ = 0;
};

}  // namespace skenvara
