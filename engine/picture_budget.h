#pragma once
// Bounds the memory that the pictures of one play keep between draws. Each Image/Text keeps the bitmap
// it was last drawn from (and its scratch surfaces) so that a move does not decode again every frame; a
// scene of many large pictures would so hold them all. When a draw takes the total past the budget, the
// items drawn longest ago let go of theirs, to be made again when they are next drawn. Player thread only.
#include <cstddef>
#include <vector>

namespace skenvara {

class CImageText;

class PictureBudget {
public:
    static constexpr size_t kDefaultBytes = size_t{256} << 20;

    explicit PictureBudget(size_t limit = kDefaultBytes) : limit_(limit) {}
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    // `item` was just drawn and now keeps `bytes`. Others let go, least recently drawn first, until the
    // total fits; the item itself keeps what it has, so one picture larger than the budget still shows.
    void Drawn(CImageText& item, size_t bytes);
    // Every item lets go of what it keeps (the end of a play).
    void ReleaseAll();
    size_t held() const { return held_; }

private:
    struct Entry {
        CImageText* item;
        size_t bytes;
    };
    std::vector<Entry> entries_;  // least recently drawn first
    size_t limit_;
    size_t held_ = 0;
};

}  // namespace skenvara
