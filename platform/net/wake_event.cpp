/*
 * Backs the event with a non-blocking eventfd counter, and a readable descriptor means the event
 * is set. IsSet and Wait only poll that descriptor, so the same descriptor can sit in any poll()
 * set beside sockets.
 */
#include "platform/net/wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <stdexcept>

namespace skenvara {

WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error("eventfd failed");
}

WakeEvent::~WakeEvent() {
    ::close(fd_);
}

// The counter stays above zero while set, so every poller sees it readable; Reset drains it.
void WakeEvent::Set() {
    if (IsSet()) return;
    const uint64_t one = 1;
    (void)!::write(fd_, &one, sizeof one);
}

void WakeEvent::Reset() {
    uint64_t value = 0;
    (void)!::read(fd_, &value, sizeof value);
}

bool WakeEvent::IsSet() const {
    return Wait(0);
}

bool WakeEvent::Wait(int64_t timeout_ms) const {
    pollfd p{fd_, POLLIN, 0};
    // A negative time-out becomes poll's -1, which never ends; anything past INT_MAX is clamped to
    // fit poll's int argument.
    const int wait = timeout_ms < 0 ? -1 : timeout_ms > INT_MAX ? INT_MAX : static_cast<int>(timeout_ms);
    int r;
    do {
        r = ::poll(&p, 1, wait);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

}  // namespace skenvara
