#pragma once
// A thread with exactly one owner, who starts it and joins it. It is never detached: the destructor
// joins a thread that is still there, so a body may not outlive what its owner gave it. Move-only.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace skenvara {

class Thread {
public:
    Thread() = default;
    // Joins (see Join) a thread still held; an exception from its body is dropped here.
    ~Thread();
    Thread(Thread&& other) noexcept = default;
    // Joins the thread this object held before taking the other's.
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs body on a new thread. false when this object still holds a thread that was not joined, or
    // when the system cannot make one.
    bool Start(std::function<void()> body);
    // Waits until the body has returned; nothing to wait for when no thread is held. An exception that
    // escaped the body is thrown again here. Joining from the thread itself is a programming error
    // (std::logic_error).
    void Join();

    // Started and not yet joined.
    bool joinable() const { return thread_.joinable(); }
    // Started and the body has not returned yet.
    bool IsRunning() const { return joinable() && !state_->finished.load(std::memory_order_acquire); }
    std::thread::id id() const { return thread_.get_id(); }

private:
    // Lives on the heap so that its address stays put while the object moves.
    struct State {
        std::atomic<bool> finished{false};
        std::exception_ptr error;
    };

    void JoinQuietly() noexcept;

    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace skenvara
