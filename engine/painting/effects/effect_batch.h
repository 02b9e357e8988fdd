#pragma once
// The drawing of one effect on a window that another thread presents. An effect makes thousands to
// millions of small copies between its pauses (a row or a pixel at a time); taking the window's guard and
// telling the window of each copy costs several times the copy, and keeps the presenting thread waiting
// for the guard again and again. Here the guard is taken at the first drawing after a pause and kept
// until the effect next turns to its pacer (a pause, a look at the stop request, the frame clock's
// sleep); what the drawings changed is kept as one rectangle around them all.
//
// At every such turn the guard goes (unless a drawing under way holds it across the turn, as the dissolve
// holds it across the stop polls of a batch of cells), so that whatever the pacer does (a pause, a frame
// recorded by a tool) finds the window free, and a waiting presenter gets in before the effect draws
// again. The kept rectangle is reported with it when the pause lasts (the window shows what the effect
// drew while it waits), or when the window wants it (a presenter waits, or has taken every change already
// and so must be told of this one); otherwise it stays kept, with a notice already out, until the
// presenter comes for it. The effect's copies and their order stay as they are; only the window's taking
// of them changes.
//
// Lock order: only the window's guard is ever held across drawings. A work surface with a guard of its
// own (none in the program) turns the batching off, so that two guards are still taken together, in
// address order, by each operation.
#include <cstdint>

#include "engine/painting/effects/effect_context.h"
#include "platform/canvas/device_context.h"

namespace skenvara {

class EffectBatch : private SurfaceGuard, private EffectPacer {
public:
    EffectBatch(const DeviceContext& window, const DeviceContext& work, EffectPacer& pacer);
    // Lets the guard go and reports what is still kept.
    ~EffectBatch() override;
    EffectBatch(const EffectBatch&) = delete;
    EffectBatch& operator=(const EffectBatch&) = delete;

    // What the effect draws on and paces itself with.
    DeviceContext& window() { return window_; }
    EffectPacer& pacer() { return *this; }

private:
    // The window's guard as the effect's drawings see it.
    void Lock() override;
    void Unlock(const Rect& changed) override;
    // The pacer as the effect sees it: the window's guard goes first.
    void Delay(uint32_t speed, uint32_t scale) override;
    bool StopRequested() const override;
    void SleepMs(int ms) override;
    uint32_t TickCount() const override { return pacer_.TickCount(); }

    // Releases the guard when held; reports the kept rectangle when `report` or when the window wants it.
    // Const, as the look at the stop request is, which lets the guard go too.
    void LetGo(bool report) const;

    DeviceContext window_;
    SurfaceGuard* guard_;  // the window's own; null when nothing is batched
    EffectPacer& pacer_;
    int depth_ = 0;  // drawings under way that hold the guard
    mutable bool held_ = false;
    mutable Rect kept_;  // drawn since the last report
};

}  // namespace skenvara
