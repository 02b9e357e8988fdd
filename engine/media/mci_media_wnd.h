#pragma once
// The video window of a Play that waits: it opens the file, places the video at its own size on the
// player's window and returns only when the play has ended, or when the player is stopped. It owns its
// media file and deletes it when it closes or goes.
#include <cstdint>
#include <string>

#include "engine/media/video_playback.h"

namespace skenvara {

class CMciMediaWnd {
public:
    // `stop` (may be null) is the player's stop event: a blocking play returns as soon as it is set.
    CMciMediaWnd(SoundOutput* sound, ManualResetEvent* stop);
    ~CMciMediaWnd();
    CMciMediaWnd(const CMciMediaWnd&) = delete;
    CMciMediaWnd& operator=(const CMciMediaWnd&) = delete;

    // Plays `path` at (x, y) on `parent`, repeating unless `repeat` is -1, and returns when the play has
    // ended. A file that does not open plays nothing; the error is kept.
    void CreateAndPlay(int repeat, int x, int y, PlayerWindow& parent, const std::string& path);
    // Stops, closes and deletes the media file.
    void StopAndClose();

    bool Open();
    // Blocks until the play ends or the stop event is set; false when nothing is open.
    bool Play(bool repeat);
    bool Stop();
    bool Close();
    // Takes the video's size as the window's.
    void FitToVideo();
    void MoveTo(int x, int y, int width, int height);
    // Keeps `text` as the last error, or "Error code not known." when there is none.
    void SetError(const std::string& text);

    int video_height = 0;
    int video_width = 0;
    std::string last_error;
    // Plays without sound.
    uint8_t mute = 0;
    std::string media_path;

private:
    SoundOutput* sound_;
    ManualResetEvent* stop_;
    std::unique_ptr<VideoPlayback> playback_;
    Point position_;
};

}  // namespace skenvara
