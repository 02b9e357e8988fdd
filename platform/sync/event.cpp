#include "platform/sync/event.h"

#include <algorithm>
#include <optional>

namespace skenvara {

namespace {

using Clock = std::chrono::steady_clock;

// Time-outs beyond this are taken as no time-out, so that adding them to the clock cannot overflow.
constexpr std::chrono::nanoseconds kLongestTimeout = std::chrono::hours(24 * 365 * 10);

std::optional<Clock::time_point> DeadlineAfter(std::chrono::nanoseconds timeout) {
    if (timeout >= kLongestTimeout) return std::nullopt;
    return Clock::now() + std::max(timeout, std::chrono::nanoseconds(0));
}

std::optional<Clock::time_point> DeadlineAfterMs(int64_t timeout_ms) {
    if (timeout_ms < 0 || timeout_ms >= kLongestTimeout / std::chrono::milliseconds(1)) return std::nullopt;
    return DeadlineAfter(std::chrono::milliseconds(timeout_ms));
}

}  // namespace

namespace sync_detail {

// One wait on several events. It registers with each event, so that Set wakes it; it never holds its
// own lock while taking an event's lock (Set takes them the other way round).
struct Waiter {
    std::mutex mutex;
    std::condition_variable wake;
    bool signalled = false;
    std::span<ManualResetEvent* const> events;
    size_t attached = 0;

    explicit Waiter(std::span<ManualResetEvent* const> list) : events(list) {
        try {
            for (; attached < events.size(); ++attached) {
                ManualResetEvent* e = events[attached];
                std::lock_guard lock(e->mutex_);
                e->waiters_.push_back(this);
            }
        } catch (...) {
            DetachAll();
            throw;
        }
    }
    ~Waiter() { DetachAll(); }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // After this no event refers to the waiter, so it may go away.
    void DetachAll() {
        for (; attached > 0; --attached) {
            ManualResetEvent* e = events[attached - 1];
            std::lock_guard lock(e->mutex_);
            std::erase(e->waiters_, this);
        }
    }

    // Called by an event's Set with the event's lock held.
    void Signal() {
        {
            std::lock_guard lock(mutex);
            signalled = true;
        }
        wake.notify_one();
    }
};

}  // namespace sync_detail

void ManualResetEvent::Set() {
    std::lock_guard lock(mutex_);
    if (set_) return;
    set_ = true;
    changed_.notify_all();
    for (sync_detail::Waiter* w : waiters_) w->Signal();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool ManualResetEvent::Wait(int64_t timeout_ms) const {
    std::unique_lock lock(mutex_);
    if (set_ || timeout_ms == 0) return set_;
    const auto deadline = DeadlineAfterMs(timeout_ms);
    if (!deadline) {
        changed_.wait(lock, [this] { return set_; });
        return true;
    }
    return changed_.wait_until(lock, *deadline, [this] { return set_; });
}

bool ManualResetEvent::WaitFor(std::chrono::nanoseconds timeout) const {
    std::unique_lock lock(mutex_);
    if (set_ || timeout <= std::chrono::nanoseconds(0)) return set_;
    const auto deadline = DeadlineAfter(timeout);
    if (!deadline) {
        changed_.wait(lock, [this] { return set_; });
        return true;
    }
    return changed_.wait_until(lock, *deadline, [this] { return set_; });
}

int WaitForAny(std::span<ManualResetEvent* const> events, int64_t timeout_ms) {
    const auto first_set = [&]() -> int {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i]->IsSet()) return static_cast<int>(i);
        }
        return kWaitTimeout;
    };
    if (int found = first_set(); found != kWaitTimeout || timeout_ms == 0 || events.empty()) return found;

    const auto deadline = DeadlineAfterMs(timeout_ms);
    sync_detail::Waiter waiter(events);
    for (;;) {
        // Any Set from here on marks the waiter, so a set that lands between this scan and the wait
        // below is not lost.
        if (int found = first_set(); found != kWaitTimeout) return found;
        std::unique_lock lock(waiter.mutex);
        if (deadline) {
            if (!waiter.wake.wait_until(lock, *deadline, [&] { return waiter.signalled; })) {
                lock.unlock();
                return first_set();
            }
        } else {
            waiter.wake.wait(lock, [&] { return waiter.signalled; });
        }
        waiter.signalled = false;
    }
}

}  // namespace skenvara
