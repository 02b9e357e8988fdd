#include "engine/media/video_playback.h"

#include <chrono>

#include "engine/painting/host_rect.h"
#include "platform/audio/sound_output.h"

namespace skenvara {

VideoPlayback::VideoPlayback(PlayerWindow& window, SoundOutput* sound, const ManualResetEvent* player_stop)
    : window_(window), sound_(sound), player_stop_(player_stop) {}

bool VideoPlayback::Open(const std::string& path) {
    Close();
    // Opening runs on the caller's thread, and only the player's stop ends it (the play's own stop event
    // is still set from the Close).
    file_.set_cancel(player_stop_ ? CancelOn(*player_stop_) : CancelCheck{});
    if (!file_.Open(path)) {
        error_ = file_.error();
        return false;
    }
    error_.clear();
    width_ = file_.width();
    height_ = file_.height();
    return true;
}

void VideoPlayback::MoveTo(Point at) {
    std::lock_guard lock(place_mutex_);
    at_ = at;
}

bool VideoPlayback::Play(bool repeat, bool mute) {
    Stop();
    if (!file_.is_open()) return false;
    std::shared_ptr<StreamVoice> voice;
    if (sound_ && !mute && file_.has_sound()) {
        voice = std::make_shared<StreamVoice>(kOutputFormat);
        sound_->Add(voice);
    }
    voice_ = voice;
    stop_.Reset();
    ended_.Reset();
    failure_.clear();
    file_.set_cancel([this] { return stop_.IsSet() || (player_stop_ && player_stop_->IsSet()); });
    if (!thread_.Start([this, repeat, voice] { Run(repeat, voice); })) {
        ended_.Set();
        return false;
    }
    return true;
}

void VideoPlayback::Run(bool repeat, std::shared_ptr<StreamVoice> voice) {
    using Clock = std::chrono::steady_clock;
    Surface picture(1, 1);
    std::vector<uint8_t> sound;
    bool shown_this_round = false;
    auto start = Clock::now();
    // The clock starts at the first picture of each round, so that a play resumed after a stop goes on
    // from where it stood.
    double first = -1;
    const Size area = AreaOf(window_);
    for (;;) {
        Point at;
        {
            std::lock_guard lock(place_mutex_);
            at = at_;
        }
        // Only the part of the picture that lies in the window is converted: a video larger than the
        // window would otherwise be converted (and copied into the window's overlay) whole.
        file_.set_view(Rect::FromSize(-at.x, -at.y, area.cx, area.cy));
        double seconds = 0;
        Point origin;
        const VideoFile::Step step = file_.Next(picture, origin, seconds, voice ? &sound : nullptr);
        if (!sound.empty()) {
            voice->Write(sound, {});
            sound.clear();
        }
        if (step == VideoFile::Step::Picture) {
            if (first < 0) first = seconds;
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(seconds - first));
            if (stop_.WaitFor(due - Clock::now())) break;
            window_.ShowOverlay(picture, Point{at.x + origin.x, at.y + origin.y});
            shown_this_round = true;
            any_shown_.store(true);
            continue;
        }
        // The last picture keeps the screen for its own length before the play ends or starts again.
        if (shown_this_round && stop_.WaitFor(std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(file_.frame_seconds()))))
            break;
        if (step == VideoFile::Step::Failed) {
            if (!stop_.IsSet() && !(player_stop_ && player_stop_->IsSet())) failure_ = file_.error();
            break;
        }
        // A round without a picture would repeat for ever without showing anything.
        if (!repeat || !shown_this_round || !file_.Rewind()) break;
        shown_this_round = false;
        start = Clock::now();
        first = -1;
    }
    if (voice) voice->EndOfData();
    ended_.Set();
}

void VideoPlayback::Stop() {
    stop_.Set();
    if (thread_.joinable()) thread_.Join();
    if (voice_ && sound_) sound_->Remove(voice_);
    voice_.reset();
    ended_.Set();
}

void VideoPlayback::Close() {
    Stop();
    if (any_shown_.exchange(false)) window_.HideOverlay();
    file_.Close();
    width_ = height_ = 0;
}

}  // namespace skenvara
