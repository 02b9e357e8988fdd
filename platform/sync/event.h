#pragma once
// Manual-reset events: once set, an event stays set, and every wait on it returns, until it is reset.
// The player's stop, step and exit signals are such events; threads wait on one or on several at once
// without spinning.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <vector>

namespace skenvara {

// A time-out in milliseconds; any negative value waits without end.
constexpr int64_t kInfinite = -1;
// What WaitForAny returns when the time-out passes with no event set.
constexpr int kWaitTimeout = -1;

namespace sync_detail {
struct Waiter;
}

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initially_set = false) : set_(initially_set) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;
    ~ManualResetEvent() = default;

    void Set();
    void Reset();
    bool IsSet() const;

    // True when the event is set, or becomes set within the time-out; 0 only tests it.
    bool Wait(int64_t timeout_ms = kInfinite) const;
    // The same with a finer time-out (a negative one only tests), for pauses counted in microseconds.
    bool WaitFor(std::chrono::nanoseconds timeout) const;

private:
    friend int WaitForAny(std::span<ManualResetEvent* const> events, int64_t timeout_ms);
    friend struct sync_detail::Waiter;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_;
    // Waits on several events that include this one; each is told when this event is set.
    std::vector<sync_detail::Waiter*> waiters_;
};

// Waits until one of the events is set and returns the lowest index among those set then, or
// kWaitTimeout when the time-out (milliseconds, negative: none) passes first. An empty list returns
// kWaitTimeout at once. The events must outlive the call.
int WaitForAny(std::span<ManualResetEvent* const> events, int64_t timeout_ms = kInfinite);
inline int WaitForAny(std::initializer_list<ManualResetEvent*> events, int64_t timeout_ms = kInfinite) {
    return WaitForAny(std::span<ManualResetEvent* const>(events.begin(), events.size()), timeout_ms);
}

}  // namespace skenvara
