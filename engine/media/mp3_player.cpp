#include "engine/media/mp3_player.h"

namespace skenvara {

void CMP3Thread::SetEvents(ManualResetEvent* started, ManualResetEvent* finished, ManualResetEvent* stop) {
    started_ = started;
    finished_ = finished;
    stop_ = stop;
    stream_.SetEvents(started, finished, stop);
}

bool CMP3Thread::Start() {
    return thread_.Start([this] { InitInstance(); });
}

int CMP3Thread::InitInstance() {
    bool first = true;
    do {
        const bool played = stream_.PlayMemory(data_);
        const bool silent = stream_.played_bytes() == 0;
        if (first && silent && !stop_->IsSet()) failed_.store(true);
        first = false;
        // Tells a waiting owner that nothing more will start.
        if (!played) started_->Set();
        // Bad data would otherwise be tried again at once for ever.
        if (!played || silent) break;
    } while (loop_ && !stop_->IsSet());
    finished_->Set();
    stop_->Wait();
    return 0;
}

bool CMp3Player::Play(std::span<const uint8_t> data, bool wait, bool loop, ManualResetEvent* cancel) {
    {
        // Held from the stop to the new start, so that no other stop or play resets the events between.
        std::lock_guard lock(mutex_);
        StopLocked();
        if (IsSoundDeviceBusy(output_) || data.empty() || !IsMp3CodecInstalled()) return false;
        started_.Reset();
        finished_.Reset();
        stop_.Reset();
        thread_ = std::make_unique<CMP3Thread>(output_, data, loop);
        thread_->SetEvents(&started_, &finished_, &stop_);
        if (!thread_->Start()) {
            thread_.reset();
            finished_.Set();
            return false;
        }
    }
    // Started is set once the first block is queued, or when nothing will start.
    ManualResetEvent& until = wait ? finished_ : started_;
    if (cancel == nullptr) {
        until.Wait();
    } else if (WaitForAny({&until, cancel}) == 1) {
        if (wait) Stop();
        return true;
    }
    std::lock_guard lock(mutex_);
    return !(thread_ && thread_->failed());
}

void CMp3Player::Stop() {
    std::lock_guard lock(mutex_);
    StopLocked();
}

void CMp3Player::StopLocked() {
    if (!thread_) return;
    stop_.Set();
    thread_->Join();
    thread_.reset();
    finished_.Set();
}

}  // namespace skenvara
