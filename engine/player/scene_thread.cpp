#include "engine/player/scene_thread.h"

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "engine/base/environment.h"
#include "engine/base/notifier.h"

namespace skenvara {

namespace {
std::atomic<uint64_t> g_plays{0};
}

CSceneThread::CSceneThread(PlayerWindow& window, CCommandList& commands, PlayerSettings settings,
                           PlayerHosts hosts)
    : window_(&window),
      commands_(&commands),
      settings_(settings),
      hosts_(hosts),
      env_(hosts.environment ? hosts.environment : &Env()),
      notifier_(hosts.notifier ? hosts.notifier : &GetNotifier()),
      mode_(Mode::Play),
      media_(hosts.sound, &window, &stop_),
      pages_(hosts.web, notifier_),
      play_id_(++g_plays) {
    media_.midi().SetNotifyWindow(hosts.mci_notify);
}

CSceneThread::CSceneThread(uint32_t* count)
    : env_(&Env()),
      notifier_(&GetNotifier()),
      mode_(Mode::Calibrate),
      count_(count),
      media_(nullptr, nullptr),
      pages_(nullptr),
      play_id_(++g_plays) {}

CSceneThread::~CSceneThread() {
    Kill();
}

bool CSceneThread::Start() {
    if (started_.exchange(true)) return false;
    if (thread_.Start([this] { Run(); })) return true;
    exit_done_.Set();
    return false;
}

void CSceneThread::Kill() {
    stop_.Set();
    // Called from the player itself (a command that ends the scene), the stop is all it can do.
    if (!thread_.joinable() || thread_.id() == std::this_thread::get_id()) return;
    thread_.Join();
    // The page stays over the window until the play is killed; the player has ended, so this thread may
    // close it now.
    pages_.StopAll();
}

void CSceneThread::Run() {
    // Pauses are counted in microseconds; the default timer slack of 50 us would stretch every one.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    if (mode_ == Mode::Calibrate) {
        Calibrate();
    } else {
        // Nothing may cross the join in the owner's tear-down; the commands' own failures end in Play.
        try {
            Play();
        } catch (...) {
            std::fputs("skenvara: the scene player stopped on an unexpected error\n", stderr);
        }
    }
    {
        std::lock_guard lock(pause_mutex_);
        finished_ = true;
    }
    exit_done_.Set();
    pause_changed_.notify_all();
}

void CSceneThread::Calibrate() {
    uint32_t count = 0;
    counting_.Set();
    while (count != 0xFFFFFFFFu && !stop_.IsSet()) ++count;
    if (count_) *count_ = count;
}

void CSceneThread::Play() {
    CCommandList& list = *commands_;
    DeviceContext dc(&window_->BackBuffer(), window_->BackBufferGuard());
    window_->SetColour(0, kSrcCopy);
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count && !stop_.IsSet(); ++i) {
        CCommand* command = list[static_cast<size_t>(i)];
        if (command->IsDisabled()) continue;
        bool stepped;
        try {
            stepped = command->Execute(dc, i, *this);
        } catch (const std::exception& e) {
            // Memory ran out on the way (a picture too large for this machine): the play ends here, said
            // as the command says it, and the window closes as usual.
            ReportFailure(*command, e);
            break;
        }
        if (stepped) {
            if (step_mode() && i != count - 1) step_request_.Set();
            WaitStep();
        }
        // Execute may rewrite the position (Until moves it back to its Repeat). Should a command ever put
        // it before the list's start, the next step is the first command, never a read before the list.
        i = std::max(i, -1);
    }
    picture_budget_.ReleaseAll();
    // A kill only sets the stop and joins: the player ends its own sounds, so that no other thread drives
    // them while they play.
    media_.StopAll();
    pages_.StopFlash();
    // The runtime keeps the last picture until its window closes.
    if (settings_.flavour == EngineFlavour::Runtime) stop_.Wait();
    window_->PlayerFinished();
}

void CSceneThread::SilenceSounds() {
    media_.StopWave();
    media_.mp3().Stop();
    media_.SilenceMidi();
}

void CSceneThread::ReportFailure(const CCommand& command, const std::exception& error) {
    const std::string message = command.FailureText();
    if (message.empty()) {
        std::fprintf(stderr, "skenvara: the scene stopped at a command that failed: %s\n", error.what());
        return;
    }
    notifier_->MessageBox(message, MessageIcon::Exclamation, MessageButtons::Ok);
}

void CSceneThread::WaitStep() {
    if (!step_request_.IsSet()) return;
    {
        std::lock_guard lock(pause_mutex_);
        ++pauses_;
    }
    paused_.Set();
    pause_changed_.notify_all();
    WaitForAny({&step_go_, &stop_});
    step_go_.Reset();
    step_request_.Reset();
    paused_.Reset();
}

uint64_t CSceneThread::WaitForNextPause(uint64_t seen, int64_t timeout_ms) {
    std::unique_lock lock(pause_mutex_);
    auto ready = [&] { return pauses_ > seen || finished_; };
    if (timeout_ms < 0)
        pause_changed_.wait(lock, ready);
    else
        pause_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
    return pauses_;
}

void CSceneThread::Delay(uint32_t speed, uint32_t scale) {
    if (speed >= scale) return;
    Pause(int64_t(scale - speed) * 10'000);
}

void CSceneThread::MoveDelay(uint32_t speed) {
    constexpr uint32_t kScale = 100000;
    constexpr int64_t kShortestFrameNs = 1'000'000;
    const int64_t calibrated = speed >= kScale ? 0 : int64_t(kScale - speed) * 10'000;
    Pause(std::max(calibrated, kShortestFrameNs));
}

void CSceneThread::Pause(int64_t wanted) {
    using namespace std::chrono;
    int64_t target = wanted - oversleep_ns_;
    if (target <= 0) {
        // The previous pauses ran long enough to cover this one.
        oversleep_ns_ = -target;
        return;
    }
    const auto start = steady_clock::now();
    if (stop_.WaitFor(nanoseconds(target))) {
        oversleep_ns_ = 0;
        return;
    }
    const int64_t slept = duration_cast<nanoseconds>(steady_clock::now() - start).count();
    // Carry at most 50 ms, so that one long stall of the machine is not paid back for ever.
    oversleep_ns_ = std::clamp<int64_t>(slept - target, 0, 50'000'000);
}

void CSceneThread::SetExitUrl(const std::string& url, int key_mode) {
    {
        std::lock_guard lock(url_mutex_);
        exit_url_ = url;
        exit_key_mode_ = key_mode;
    }
    window_->SetExitUrl(url, key_mode);
}

void CSceneThread::ClearExitUrl() {
    {
        std::lock_guard lock(url_mutex_);
        exit_url_.clear();
        exit_key_mode_ = -1;
    }
    window_->ClearExitUrl();
}

std::string CSceneThread::exit_url() const {
    std::lock_guard lock(url_mutex_);
    return exit_url_;
}

int CSceneThread::exit_key_mode() const {
    std::lock_guard lock(url_mutex_);
    return exit_key_mode_;
}

uint32_t MeasureCalibrationCount(int duration_ms) {
    uint32_t count = 0;
    CSceneThread counter(&count);
    if (!counter.Start()) return 0;
    // The time counts from the first step: on a busy machine the thread may start late, and a count
    // stopped before it began would be 0.
    counter.WaitCounting(5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, duration_ms)));
    counter.Kill();
    return count;
}

}  // namespace skenvara
