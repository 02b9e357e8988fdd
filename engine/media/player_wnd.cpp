/*
 * Wraps the VideoPlayback that Create makes. Until Create runs, each call returns false, or an
 * empty size, and does nothing. Open, Play, Stop and Close pass through to the playback. Play
 * first updates the size and moves the overlay to the stored position. OnCommand maps command ids
 * onto the same calls.
 */
#include "engine/media/player_wnd.h"

namespace skenvara {

CPlayerWnd::CPlayerWnd(SoundOutput* sound, const ManualResetEvent* player_stop)
    : sound_(sound), player_stop_(player_stop) {}

bool CPlayerWnd::Create(PlayerWindow& parent) {
    playback_ = std::make_unique<VideoPlayback>(parent, sound_, player_stop_);
    return true;
}

bool CPlayerWnd::Open(const std::string& file) {
    if (!playback_) return false;
    return playback_->Open(file);
}

// The size is also stored in the members; it is 0 by 0 without a playback.
Size CPlayerWnd::GetAVISize() {
    video_width_ = playback_ ? playback_->width() : 0;
    video_height_ = playback_ ? playback_->height() : 0;
    return Size{video_width_, video_height_};
}

void CPlayerWnd::ShowAtPos() {
    GetAVISize();
    if (playback_) playback_->MoveTo(Point{x_, y_});
}

// Fails without an open file. Otherwise the sound is never muted, and once becomes repeat = !once.
bool CPlayerWnd::Play(bool once) {
    if (!playback_ || !playback_->is_open()) return false;
    ShowAtPos();
    return playback_->Play(!once, false);
}

bool CPlayerWnd::Stop() {
    if (!playback_ || !playback_->is_open()) return false;
    playback_->Stop();
    return true;
}

bool CPlayerWnd::Close() {
    if (!playback_ || !playback_->is_open()) return false;
    playback_->Close();
    return true;
}

void CPlayerWnd::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

bool CPlayerWnd::SafeOpen(const std::string& file) {
    return exists() && Open(file);
}

bool CPlayerWnd::SafePlay(bool once, int x, int y) {
    if (!exists()) return false;
    SetPosition(x, y);
    return Play(once);
}

bool CPlayerWnd::SafeStop() {
    return Stop();
}

bool CPlayerWnd::SafeClose() {
    return Close();
}

// A known id returns true even when its call fails. The open path is stored before Open, so
// TakeMediaPath returns it even when the open failed.
bool CPlayerWnd::OnCommand(const PlayerCommand& command) {
    switch (command.id) {
        case ID_PLAYER_OPEN:
            media_path_ = command.file;
            Open(media_path_);
            return true;
        case ID_PLAYER_PLAY:
            Play(command.once != 0);
            return true;
        case ID_PLAYER_STOP:
            Stop();
            return true;
        case ID_PLAYER_CLOSE:
            Close();
            return true;
        case ID_PLAYER_SETPOS:
            SetPosition(command.position.x, command.position.y);
            return true;
        default:
            return false;
    }
}

}  // namespace skenvara
