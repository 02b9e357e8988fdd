// The dissolve draws without a pause, and the other effects at the fastest speed pause for no time, so
// the screen can follow them only if the window's presenting gets the buffer between their batches of
// copies: a window presented from a thread of its own, as the screen saver's is, must show them coming
// in over several frames, not only once they are over.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/painting/back_buffer_window.h"
#include "engine/painting/effects/cell_effects.h"
#include "engine/painting/transition_painter.h"
#include "tests/engine/painting/effects/effect_scene.h"

namespace skenvara::test {
namespace {

constexpr Pixel kNew = MakePixel(0xF0, 0x80, 0x10);

// On each notice its presenting thread takes the changed region and copies it out under the guard, and
// notes how much of the window showed the new picture in that frame (one pixel in each 4 x 4 cell).
class PresentedWindow : public BackBufferWindow {
public:
    PresentedWindow(int w, int h) : BackBufferWindow(w, h) {
        // Presented once already, as a window is by the time a scene gets to its effects: the frame it
        // copies into is made and its memory touched.
        const Rect all = BackBuffer().bounds();
        CopyForPresent({&all, 1});
        TakeChanged();
        presenter_ = std::thread([this] { Present(); });
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return waiting_; });
    }
    ~PresentedWindow() override { StopPresenting(); }
    void SetExitUrl(const std::string&, int) override {}
    void ClearExitUrl() override {}
    void Beep() override {}

    // Presents what is still pending, ends the presenting thread and returns, per frame it presented, the
    // part of the window that showed the new picture.
    std::vector<double> StopPresenting() {
        if (presenter_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                done_ = true;
            }
            wake_.notify_all();
            presenter_.join();
        }
        return shown_;
    }

private:
    void PixelsChanged(const Rect&) override {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        wake_.notify_all();
    }
    void Present() {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        wake_.notify_all();
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || done_; });
            if (!pending_) return;
            pending_ = false;
            lock.unlock();
            const std::vector<Rect> areas = TakeChanged();
            if (!areas.empty()) {
                const Surface& frame = CopyForPresent(areas);
                int n = 0, cells = 0;
                for (int y = 1; y < frame.height(); y += 4)
                    for (int x = 1; x < frame.width(); x += 4, ++cells) n += frame.at(x, y) == kNew;
                shown_.push_back(static_cast<double>(n) / cells);
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool done_ = false;
    bool waiting_ = false;       // the presenting thread has started
    std::vector<double> shown_;  // presenting thread
    std::thread presenter_;
};

// A presenter shut out of the buffer until the end shows the dissolve in one frame; one that is let in
// between the batches, in several. A plain mutex shut it out in about half of all dissolves here, so three
// in a row tell the two apart.
TEST(DissolvePresentTest, AFullScreenDissolveIsSeenComingIn) {
    constexpr int kWidth = 1920, kHeight = 1080;
    Surface work(kWidth, kHeight, kNew);
    DeviceContext image(&work);
    for (int round = 0; round < 3; ++round) {
        auto window = std::make_unique<PresentedWindow>(kWidth, kHeight);
        DeviceContext screen(&window->BackBuffer(), window->BackBufferGuard());
        RecordingPacer pacer;
        EffectContext ctx{5, screen, image, &work, kWidth, kHeight, Point{0, 0}, 1000, Size{kWidth, kHeight},
                          0, pacer};
        RunDissolve(ctx);
        const std::vector<double> shown = window->StopPresenting();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 1.0) << "the last frame shows the whole new picture";
        // The dissolve's 64 batches leave the buffer to the presenter 63 times (40 to 56 frames here);
        // the bound is low for a loaded machine.
        int partial = 0;
        for (const double part : shown) partial += part > 0 && part < 1;
        EXPECT_GE(partial, 4) << "round " << round << ": " << shown.size() << " frames";
    }
}

// Effects at the fastest speed pause for no time at all; the painter still lets the presenter in at
// those pauses, so that they too are seen coming in.
TEST(DissolvePresentTest, EffectsWithZeroPausesAreSeenComingIn) {
    constexpr int kWidth = 640, kHeight = 480;
    Surface image(kWidth, kHeight, kNew);
    Surface work(kWidth, kHeight);
    DeviceContext image_dc(&image), work_dc(&work);
    const Rect rect{0, 0, kWidth, kHeight};
    for (const int id : {43, 77}) {
        auto window = std::make_unique<PresentedWindow>(kWidth, kHeight);
        DeviceContext screen(&window->BackBuffer(), window->BackBufferGuard());
        RecordingPacer pacer;
        CTransitionPainter painter(id, Size{kWidth, kHeight});
        painter.SetImage(&rect, ColorRef{0}, kSrcCopy);
        painter.SetDCs(&work_dc, &image_dc);
        Point position{0, 0};
        painter.RunTransition(screen, &pacer, &position, kMaxEffectSpeed, 0, 0);
        const std::vector<double> shown = window->StopPresenting();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 1.0) << "effect " << id << ": the last frame shows the whole new picture";
        int partial = 0;
        for (const double part : shown) partial += part > 0 && part < 1;
        EXPECT_GE(partial, 4) << "effect " << id << ": " << shown.size() << " frames";
    }
}

}  // namespace
}  // namespace skenvara::test
