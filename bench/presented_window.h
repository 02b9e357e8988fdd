#pragma once
// A player window presented as the screen saver presents its own, with no X server: a notice of changed
// pixels wakes a presenting thread (the saver's GUI thread), which takes the changed region, copies those
// areas out of the back buffer under the guard into an image in memory (the saver's image shared with the
// X server), and then copies them on from that image into a screen (the server's read of the shared
// image, which the saver waits for before it begins the next frame). The player therefore meets the
// guard, the changed region and a presenter that wants the buffer as often as it can take it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/painting/back_buffer_window.h"

namespace skenvara::bench {

class PresentedWindow : public BackBufferWindow {
public:
    // A present follows the one before it after `frame` at the soonest, as the saver presents no more
    // often than the screen refreshes (zero: as soon as it is told of a change).
    PresentedWindow(int width, int height, std::chrono::microseconds frame = std::chrono::microseconds(16667))
        : BackBufferWindow(width, height), frame_(frame), image_(width, height), screen_(width, height) {
        presenter_ = std::thread([this] { Present(); });
        WaitPresented();  // the first frame: the whole window, which touches the image and the screen
    }
    ~PresentedWindow() override {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        presenter_.join();
    }
    PresentedWindow(const PresentedWindow&) = delete;
    PresentedWindow& operator=(const PresentedWindow&) = delete;

    void SetExitUrl(const std::string&, int) override {}
    void ClearExitUrl() override {}

    // Waits until everything reported so far is on the screen.
    void WaitPresented() {
        std::unique_lock lock(mutex_);
        idle_changed_.wait(lock, [this] { return idle_ && !pending_.load(); });
    }
    // When each present since the last call ended (its pixels on the screen), and forgets them.
    std::vector<std::chrono::steady_clock::time_point> TakePresentTimes() {
        std::lock_guard lock(mutex_);
        return std::exchange(present_times_, {});
    }

private:
    void PixelsChanged(const Rect&) override {
        // One wake-up at a time, as the saver queues one present at a time.
        if (pending_.exchange(true)) return;
        { const std::lock_guard lock(mutex_); }
        wake_.notify_one();
    }

    void Present() {
        std::unique_lock lock(mutex_);
        for (;;) {
            idle_ = true;
            idle_changed_.notify_all();
            wake_.wait(lock, [this] { return pending_.load() || done_; });
            if (!pending_.load()) return;
            idle_ = false;
            wake_.wait_until(lock, next_frame_, [this] { return done_; });
            next_frame_ = std::chrono::steady_clock::now() + frame_;
            lock.unlock();
            // Cleared before the region is taken: a change after this point wakes the next present.
            pending_.store(false);
            const std::vector<Rect> areas = TakeChanged();
            if (!areas.empty()) {
                PaintFromBuffer([&](const Surface& layer, Point at) { CopyAreas(layer, at, image_, areas); });
                CopyAreas(image_, Point{}, screen_, areas);
            }
            lock.lock();
            if (!areas.empty()) present_times_.push_back(std::chrono::steady_clock::now());
        }
    }

    // The parts of `areas` that `layer` (placed at `at`) covers, from it into `target`.
    static void CopyAreas(const Surface& layer, Point at, Surface& target, const std::vector<Rect>& areas) {
        const Rect place = Rect::FromSize(at.x, at.y, layer.width(), layer.height());
        for (const Rect& area : areas) {
            const Rect r = area.Intersect(place).Intersect(target.bounds());
            if (r.IsEmpty()) continue;
            const size_t bytes = static_cast<size_t>(r.Width()) * sizeof(Pixel);
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(target.row(y) + r.left, layer.row(y - at.y) + (r.left - at.x), bytes);
        }
    }

    std::chrono::steady_clock::duration frame_;
    std::chrono::steady_clock::time_point next_frame_;
    Surface image_;   // presenting thread
    Surface screen_;  // presenting thread
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_changed_;
    std::atomic<bool> pending_{true};  // a new window is presented once, all over
    bool idle_ = false;
    bool done_ = false;
    std::vector<std::chrono::steady_clock::time_point> present_times_;
    std::thread presenter_;
};

}  // namespace skenvara::bench
