// How an effect run by the painter takes the window's guard: from one turn to its pacer to the next
// (never during a pause), drawing the very frames it draws on a window without a guard, and telling the
// window every change: at every turn when the window wants it, else by the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/painting/effect_names.h"
#include "engine/painting/transition_painter.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

constexpr int kWindowW = 48, kWindowH = 36;
constexpr int kItemW = 21, kItemH = 13;
constexpr Point kAt{5, 4};

bool Same(const Surface& a, const Surface& b) {
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.width()) * sizeof(Pixel)) != 0)
            return false;
    return true;
}

// Keeps a copy of the window as it was told of it: the reported areas are copied in at each unlock.
class TellingGuard : public SurfaceGuard {
public:
    explicit TellingGuard(const Surface& window) : window_(window), told_(window) {}

    void Lock() override {
        EXPECT_FALSE(held) << "the guard was taken twice";
        held = true;
        ++locks;
    }
    void Unlock(const Rect& changed) override {
        EXPECT_TRUE(held) << "unlocked without a lock";
        held = false;
        const Rect r = changed.Intersect(window_.bounds());
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(told_.row(y) + r.left, window_.row(y) + r.left,
                        static_cast<size_t>(r.Width()) * sizeof(Pixel));
    }
    bool Wanted() const override { return wanted; }

    // Whether every change so far was reported.
    bool ToldAll() const { return Same(told_, window_); }

    bool wanted = true;
    bool held = false;
    int locks = 0;

private:
    const Surface& window_;
    Surface told_;
};

// Takes a picture of the window at every turn of the effect, and checks the guard there. The clock moves
// by the sleeps and by one millisecond a reading, the same in every run.
class FramePacer : public EffectPacer {
public:
    FramePacer(const Surface& window, const TellingGuard* guard) : window_(window), guard_(guard) {}

    void Delay(uint32_t, uint32_t) override { Turn(true); }
    // The dissolve polls across its batches of cells, with the guard held.
    bool StopRequested() const override {
        const_cast<FramePacer*>(this)->Turn(false);
        return false;
    }
    void SleepMs(int ms) override {
        now_ += static_cast<uint32_t>(ms > 0 ? ms : 0);
        Turn(true);
    }
    uint32_t TickCount() const override { return ++now_; }

    std::vector<Surface> frames;
    int turns = 0;
    int held_at_turn = 0;    // pauses that found the guard held
    int untold_at_turn = 0;  // pauses at which a change had not been reported

private:
    void Turn(bool pause) {
        ++turns;
        frames.push_back(window_);
        if (guard_ == nullptr || !pause) return;
        held_at_turn += guard_->held;
        untold_at_turn += !guard_->ToldAll();
    }

    const Surface& window_;
    const TellingGuard* guard_;
    mutable uint32_t now_ = 1000;
};

Surface Picture(int w, int h, int salt) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.at(x, y) =
                MakePixel(static_cast<uint8_t>(x * 11 + salt), static_cast<uint8_t>(y * 7 + 3 * salt),
                          static_cast<uint8_t>((x ^ y) * 5 + salt));
    return s;
}

struct EffectRun {
    std::vector<Surface> frames;
    Surface window;
    int turns = 0;
    int untold_at_turn = 0;
};

// Runs `id` with the painter at the fastest speed on a window guarded by `guard` (or none).
EffectRun RunEffect(int id, TellingGuard* guard, Surface& window) {
    Surface bitmap = Picture(kItemW, kItemH, 101);
    Surface work(kItemW, kItemH);
    DeviceContext work_dc(&work), image_dc(&bitmap), window_dc(&window, guard);
    const Rect rect{0, 0, kItemW, kItemH};
    FramePacer pacer(window, guard);
    CTransitionPainter painter(id, Size{kWindowW, kWindowH});
    painter.SetImage(&rect, ColorRef{0x00FF00}, kSrcCopy);
    painter.SetDCs(&work_dc, &image_dc);
    if (id == kEffectFadeFromBlack || id == kEffectFadeToBlack) painter.SetBitmap(&bitmap);
    Point position = kAt;
    painter.RunTransition(window_dc, &pacer, &position, kMaxEffectSpeed, 0, 0);
    if (guard) {
        EXPECT_EQ(pacer.held_at_turn, 0) << "the guard was held while the effect paused";
        EXPECT_FALSE(guard->held);
    }
    return EffectRun{std::move(pacer.frames), window, pacer.turns, pacer.untold_at_turn};
}

// Every effect draws the same frames with the guard held across its copies, and when the window wants
// every change reported, each turn finds them reported.
TEST(EffectBatchTest, EveryEffectDrawsTheSameFramesAndTellsEachTurnWhenWanted) {
    test::ScopedEnvironment env;
    env.display = {kWindowW, kWindowH};
    std::vector<std::string> failures;
    for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id) {
        Surface bare = Picture(kWindowW, kWindowH, 7);
        const EffectRun plain = RunEffect(id, nullptr, bare);
        Surface guarded_window = Picture(kWindowW, kWindowH, 7);
        TellingGuard guard(guarded_window);
        const EffectRun guarded = RunEffect(id, &guard, guarded_window);
        std::string what;
        if (plain.frames.size() != guarded.frames.size()) {
            what =
                std::to_string(guarded.frames.size()) + " frames, not " + std::to_string(plain.frames.size());
        } else {
            for (size_t i = 0; i < plain.frames.size() && what.empty(); ++i)
                if (!Same(plain.frames[i], guarded.frames[i]))
                    what = "frame " + std::to_string(i) + " differs";
        }
        if (what.empty() && !Same(plain.window, guarded.window)) what = "the end differs";
        if (what.empty() && guarded.untold_at_turn > 0)
            what = std::to_string(guarded.untold_at_turn) + " turns found a change not reported";
        if (what.empty() && !guard.ToldAll()) what = "a change was never reported";
        if (!what.empty()) failures.push_back(std::to_string(id) + " " + GetEffectName(id) + ": " + what);
    }
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// A window that does not want each step (its presenter is busy and has been told) is locked once a
// batch, not once a copy, and still learns of every change by the end.
TEST(EffectBatchTest, AWindowThatWaitsIsLockedOnceABatchAndToldAllAtTheEnd) {
    test::ScopedEnvironment env;
    env.display = {kWindowW, kWindowH};
    for (int id = kEffectFadeFromBlack; id <= kEffectLast; ++id) {
        SCOPED_TRACE(::testing::Message() << "effect " << id << " " << GetEffectName(id));
        Surface window = Picture(kWindowW, kWindowH, 7);
        TellingGuard guard(window);
        guard.wanted = false;
        const EffectRun run = RunEffect(id, &guard, window);
        EXPECT_LE(guard.locks, run.turns + 1);
        EXPECT_TRUE(guard.ToldAll());
    }
}

}  // namespace
}  // namespace skenvara
