#include "engine/painting/picture_budget.h"

#include <algorithm>
#include <iterator>

namespace skenvara {

void PictureBudget::Drawn(PictureKeeper& item, size_t bytes) {
    // A move draws one item hundreds of times in a row: look from the most recent end.
    auto it =
        std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& e) { return e.item == &item; });
    if (it != entries_.rend()) {
        held_ -= it->bytes;
        entries_.erase(std::next(it).base());
    }
    entries_.push_back(Entry{&item, bytes});
    held_ += bytes;
    while (held_ > limit_ && entries_.size() > 1) {
        entries_.front().item->ReleasePictures();
        held_ -= entries_.front().bytes;
        entries_.erase(entries_.begin());
    }
}

void PictureBudget::ReleaseAll() {
    for (const Entry& e : entries_) e.item->ReleasePictures();
    entries_.clear();
    held_ = 0;
}

}  // namespace skenvara
