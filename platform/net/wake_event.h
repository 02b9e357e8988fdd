#pragma once
// A manual-reset event that a poll() can wait on beside sockets: the FTP client's every wait ends at once
// when the user aborts, without a busy loop and without a second thread closing sockets under it.
#include <cstdint>

namespace skenvara {

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when set, or set within the time-out (milliseconds, negative: no end).
    bool Wait(int64_t timeout_ms) const;
    // Readable while the event is set.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace skenvara
