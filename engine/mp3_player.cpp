#include "engine/mp3_player.h"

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
    do {
        const bool played = stream_.PlayMemory(data_);
        // Tells a waiting owner that nothing more will start.
        if (!played) started_->Set();
        // Bad data would otherwise be tried again at once for ever.
        if (!played || stream_.played_bytes() == 0) break;
    } while (loop_ && !stop_->IsSet());
    finished_->Set();
    stop_->Wait();
    return 0;
}

void CMp3Player::Play(std::span<const uint8_t> data, bool wait, bool loop, ManualResetEvent* cancel) {
    {
        // Held from the stop to the new start, so that no other stop or play resets the events between.
        std::lock_guard lock(mutex_);
        StopLocked();
        if (IsSoundDeviceBusy(output_) || data.empty() || !IsMp3CodecInstalled()) return;
        started_.Reset();
        finished_.Reset();
        stop_.Reset();
        thread_ = std::make_unique<CMP3Thread>(output_, data, loop);
        thread_->SetEvents(&started_, &finished_, &stop_);
        if (!thread_->Start()) {
            thread_.reset();
            finished_.Set();
            return;
        }
    }
    if (!wait) return;
    if (cancel == nullptr) {
        finished_.Wait();
    } else if (WaitForAny({&finished_, cancel}) == 1) {
        Stop();
    }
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
