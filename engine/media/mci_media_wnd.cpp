/*
 * CMciMediaWnd wraps one VideoPlayback: CreateAndPlay builds it, opens the file, takes the video's
 * size, places it and plays, and the call blocks inside Play until the end or the stop event.
 * Failures reach last_error through SetError, and StopAndClose and the destructor delete
 * media_path.
 */
#include "engine/media/mci_media_wnd.h"

#include <unistd.h>

namespace skenvara {

CMciMediaWnd::CMciMediaWnd(SoundOutput* sound, ManualResetEvent* stop) : sound_(sound), stop_(stop) {}

CMciMediaWnd::~CMciMediaWnd() {
    // Playback is released before the file it played is deleted.
    playback_.reset();
    if (!media_path.empty()) ::unlink(media_path.c_str());
}

void CMciMediaWnd::CreateAndPlay(int repeat, int x, int y, PlayerWindow& parent, const std::string& path) {
    media_path = path;
    playback_ = std::make_unique<VideoPlayback>(parent, sound_, stop_);
    position_ = Point{x, y};
    Open();
    // MoveTo ignores the size arguments; the video keeps its own size.
    MoveTo(x, y, video_width, video_height);
    // Only -1 plays once; any other value, 0 included, repeats.
    Play(repeat != -1);
}

bool CMciMediaWnd::Open() {
    if (!playback_) return false;
    if (!playback_->Open(media_path)) {
        SetError(playback_->error());
        return false;
    }
    FitToVideo();
    return true;
}

void CMciMediaWnd::FitToVideo() {
    video_width = playback_ ? playback_->width() : 0;
    video_height = playback_ ? playback_->height() : 0;
}

void CMciMediaWnd::MoveTo(int x, int y, int, int) {
    // The picture always has the video's own size; only its place moves.
    position_ = Point{x, y};
    if (playback_) playback_->MoveTo(position_);
}

bool CMciMediaWnd::Play(bool repeat) {
    if (!playback_ || !playback_->Play(repeat, mute != 0)) return false;
    if (stop_)
        WaitForAny({&playback_->ended_event(), stop_});
    else
        playback_->ended_event().Wait();
    // A file that opens but whose pictures do not decode ends at once, having shown nothing; one that
    // fails on the way says why.
    if (stop_ && stop_->IsSet()) return true;
    // A failure text from playback wins over the no-picture message.
    if (!playback_->failure().empty())
        SetError(playback_->failure());
    else if (!playback_->shown_any())
        SetError("no picture that can be decoded");
    return true;
}

bool CMciMediaWnd::Stop() {
    // False when nothing is open, so StopAndClose may call it on a file that never opened.
    if (!playback_ || !playback_->is_open()) return false;
    playback_->Stop();
    return true;
}

bool CMciMediaWnd::Close() {
    if (!playback_ || !playback_->is_open()) return false;
    playback_->Close();
    return true;
}

void CMciMediaWnd::StopAndClose() {
    Stop();
    Close();
    if (!media_path.empty()) ::unlink(media_path.c_str());
    media_path.clear();
}

void CMciMediaWnd::SetError(const std::string& text) {
    last_error = text.empty() ? "Error code not known." : text;
}

}  // namespace skenvara
