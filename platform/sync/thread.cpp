/*
 * Runs one body on a std::thread that this object owns. Start gives the body a pointer to a heap
 * State, where the body records an escaped exception and its finish. Join waits and rethrows that
 * exception, while the destructor and move assignment join without rethrowing.
 */
#include "platform/sync/thread.h"

#include <stdexcept>
#include <system_error>
#include <utility>

namespace skenvara {

Thread::~Thread() {
    JoinQuietly();
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        JoinQuietly();
        state_ = std::move(other.state_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

bool Thread::Start(std::function<void()> body) {
    if (thread_.joinable() || !body) return false;
    auto state = std::make_unique<State>();
    // A raw pointer, because the State object keeps its address while state_ moves between Thread
    // objects.
    State* shared = state.get();
    try {
        thread_ = std::thread([shared, body = std::move(body)] {
            try {
                body();
            } catch (...) {
                shared->error = std::current_exception();
            }
            // Stored after error, in release order, to match the acquire load in IsRunning.
            shared->finished.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        return false;
    }
    // state_ is set only after the thread exists, so a failed start leaves this object as it was.
    state_ = std::move(state);
    return true;
}

void Thread::Join() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) throw std::logic_error("a thread cannot join itself");
    thread_.join();
    // The exchange clears error, so the same exception is never rethrown twice.
    if (std::exception_ptr error = std::exchange(state_->error, nullptr)) std::rethrow_exception(error);
}

void Thread::JoinQuietly() noexcept {
    if (!thread_.joinable()) return;
    // From the thread itself this cannot end well: stop here rather than detach.
    if (thread_.get_id() == std::this_thread::get_id()) std::terminate();
    thread_.join();
}

}  // namespace skenvara
