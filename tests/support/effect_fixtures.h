#pragma once
// What the tests of the transition effects share: the effect ids of families, read from the effect
// table, and a pacer that records every pause of an effect instead of waiting.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/painting/effect_table.h"

namespace skenvara::test {

// The ids of every effect of the families, in id order.
inline std::vector<int> EffectIdsOf(std::initializer_list<EffectFamily> families) {
    std::vector<int> ids;
    for (const EffectRow& row : kEffectTable)
        for (EffectFamily family : families)
            if (row.family == family) ids.push_back(row.id);
    return ids;
}

// Records the pauses (Delay and SleepMs) and stop polls of an effect, with a clock that moves only by
// the sleeps and by `tick_cost` at every read. Hooks run at each pause and poll; `stop` may be set at any
// time, or after a number of pauses; at each pause a copy of `snapshot_of` is kept when it is given.
class RecordingPacer : public EffectPacer {
public:
    explicit RecordingPacer(uint32_t tick_cost = 0) : tick_cost(tick_cost) {}

    struct DelayCall {
        uint32_t speed;
        uint32_t scale;
        bool operator==(const DelayCall&) const = default;
    };

    void Delay(uint32_t speed, uint32_t scale) override {
        delays.push_back({speed, scale});
        Paused();
    }
    void SleepMs(int ms) override {
        EXPECT_GE(ms, 0);
        sleeps.push_back(ms);
        if (!stop) clock += static_cast<uint32_t>(ms);
        Paused();
    }
    bool StopRequested() const override {
        ++polls;
        if (on_poll) on_poll();
        return stop;
    }
    uint32_t TickCount() const override {
        clock += tick_cost;
        return clock;
    }

    int pauses() const { return static_cast<int>(delays.size() + sleeps.size()); }

    std::vector<DelayCall> delays;
    std::vector<int> sleeps;
    mutable int polls = 0;
    bool stop = false;
    int stop_after_pauses = -1;  // requests a stop once this many pauses were made
    mutable uint32_t clock = 40000;
    uint32_t tick_cost = 0;  // milliseconds that pass at every read of the clock (a slow machine)
    std::function<void()> on_pause;
    std::function<void()> on_poll;
    const Surface* snapshot_of = nullptr;
    std::vector<Surface> snapshots;

private:
    void Paused() {
        if (snapshot_of) snapshots.push_back(*snapshot_of);
        if (on_pause) on_pause();
        if (stop_after_pauses >= 0 && pauses() >= stop_after_pauses) stop = true;
    }
};

}  // namespace skenvara::test
