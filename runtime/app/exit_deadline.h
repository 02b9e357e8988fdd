#pragma once
// The screen saver's end is bounded. Once its window has gone, what is left to stop (the player inside a
// long decode, the web engine's own tear-down, an update still on the network) has a moment to end in
// order; when the moment has passed the process ends without waiting for it, as a normal end would leave
// things: the private temporary folder removed, the sound device closed, the exit URL opened, and the exit
// code the program had decided on (0 unless it ends on a failure).
#include <atomic>
#include <mutex>
#include <string>

#include "platform/sync/event.h"
#include "platform/sync/thread.h"

namespace skenvara {

class ExitDeadline {
public:
    ExitDeadline() = default;
    // Disarms.
    ~ExitDeadline();
    ExitDeadline(const ExitDeadline&) = delete;
    ExitDeadline& operator=(const ExitDeadline&) = delete;

    // Starts the thread that counts, ahead of Arm, so that arming makes no thread: any thread may then arm
    // it, also one that should not wait on the locks of the system's thread and memory allocation (their
    // holder may be the thread whose end it bounds). Call before any Arm.
    void Prepare();
    // Starts the count of `ms` milliseconds (once; later calls change nothing).
    void Arm(int ms);
    // The program's own end got there first: nothing more happens. Call before static objects go.
    void Disarm();
    // Opens `url` (web pages only) when the program ends, in order or at the deadline, once.
    void SetExitUrl(std::string url);
    // Opens the exit URL now, unless it was opened already.
    void OpenExitUrl();
    // The code the process ends with at the deadline: a saver that ends because its scene cannot play
    // still says so when its tear-down outlasts the moment.
    void SetExitCode(int code) { exit_code_.store(code); }
    // Whether the count has started.
    bool armed() const { return armed_.load(); }

private:
    void EndNow();

    // The count's thread, once started: waits for the two events.
    void Count();

    std::atomic<bool> armed_{false};
    std::atomic<int> ms_{0};
    std::atomic<int> exit_code_{0};
    ManualResetEvent arm_;
    ManualResetEvent disarmed_;
    std::mutex url_mutex_;
    std::string exit_url_;
    bool url_opened_ = false;
    Thread thread_;
};

}  // namespace skenvara
