#include "runtime/app/exit_deadline.h"

#include <unistd.h>

#include <cstdio>

#include "platform/audio/sound_output.h"
#include "platform/util/browser.h"
#include "platform/util/temp_folder.h"

namespace skenvara {

ExitDeadline::~ExitDeadline() {
    Disarm();
}

void ExitDeadline::Prepare() {
    if (!thread_.joinable() && !thread_.Start([this] { Count(); }))
        std::fputs("skenvara: the end of the program is not bounded (no thread)\n", stderr);
}

void ExitDeadline::Arm(int ms) {
    if (armed_.exchange(true)) return;
    ms_.store(ms);
    if (!thread_.joinable()) Prepare();
    arm_.Set();
}

void ExitDeadline::Count() {
    if (WaitForAny({&disarmed_, &arm_}) != 1) return;
    if (!disarmed_.Wait(ms_.load())) EndNow();
}

void ExitDeadline::Disarm() {
    disarmed_.Set();
    if (thread_.joinable()) thread_.Join();
}

void ExitDeadline::SetExitUrl(std::string url) {
    std::lock_guard lock(url_mutex_);
    exit_url_ = std::move(url);
}

void ExitDeadline::OpenExitUrl() {
    std::string url;
    {
        std::lock_guard lock(url_mutex_);
        if (url_opened_) return;
        url_opened_ = true;
        url = exit_url_;
    }
    // Only web pages, handed to xdg-open as one argument; the program does not wait for the browser.
    if (!url.empty() && IsBrowsableUrl(url)) OpenUrlInBrowser(url);
}

void ExitDeadline::EndNow() {
    // Whatever other threads still do, nothing of this process is left behind on the machine. The streams
    // are not waited for: the thread that holds one may be what this end does not wait for (a write into
    // a pipe that nobody reads).
    static constexpr char kMessage[] = "skenvara: ending without waiting for the player\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    CleanupTempFolder(true);
    if (SoundOutput* output = SoundOutput::ProcessIfOpen()) output->CloseDevice();
    OpenExitUrl();
    for (FILE* stream : {stdout, stderr}) {
        if (::ftrylockfile(stream) != 0) continue;
        std::fflush(stream);
        ::funlockfile(stream);
    }
    ::_exit(exit_code_.load());
}

}  // namespace skenvara
