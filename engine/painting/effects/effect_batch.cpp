#include "engine/painting/effects/effect_batch.h"

#include <utility>

namespace skenvara {

EffectBatch::EffectBatch(const DeviceContext& window, const DeviceContext& work, EffectPacer& pacer)
    : window_(window), guard_(window.guard()), pacer_(pacer) {
    if (guard_ == nullptr || work.guard() != nullptr) {
        guard_ = nullptr;
        return;
    }
    window_.SetGuard(this);
}

EffectBatch::~EffectBatch() {
    depth_ = 0;  // every drawing has ended by now: nothing may keep the window's guard past the effect
    LetGo(true);
}

void EffectBatch::Lock() {
    ++depth_;
    if (held_) return;
    guard_->Lock();
    held_ = true;
}

void EffectBatch::Unlock(const Rect& changed) {
    --depth_;
    kept_ = kept_.Union(changed);
}

void EffectBatch::LetGo(bool report) const {
    // A drawing that holds the guard across a turn (the dissolve's batch of cells across its stop polls)
    // keeps it: the guard goes at the first turn after.
    if (guard_ == nullptr || depth_ > 0) return;
    if (held_) {
        held_ = false;
        guard_->Unlock(report || guard_->Wanted() ? std::exchange(kept_, Rect{}) : Rect{});
    } else if (report && !kept_.IsEmpty()) {
        guard_->Lock();
        guard_->Unlock(std::exchange(kept_, Rect{}));
    }
}

void EffectBatch::Delay(uint32_t speed, uint32_t scale) {
    LetGo(speed < scale);
    pacer_.Delay(speed, scale);
}

bool EffectBatch::StopRequested() const {
    LetGo(false);
    return pacer_.StopRequested();
}

void EffectBatch::SleepMs(int ms) {
    LetGo(ms > 0);
    pacer_.SleepMs(ms);
}

}  // namespace skenvara
