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

void ExitDeadline::Arm(int ms) {
    if (armed_.exchange(true)) return;
    if (!thread_.Start([this, ms] {
            if (!disarmed_.Wait(ms)) EndNow();
        }))
        std::fputs("skenvara: the end of the program is not bounded (no thread)\n", stderr);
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
    // Whatever other threads still do, nothing of this process is left behind on the machine.
    std::fputs("skenvara: ending without waiting for the player\n", stderr);
    CleanupTempFolder(true);
    if (SoundOutput* output = SoundOutput::ProcessIfOpen()) output->CloseDevice();
    OpenExitUrl();
    std::fflush(nullptr);
    ::_exit(exit_code_.load());
}

}  // namespace skenvara
