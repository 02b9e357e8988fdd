#pragma once
// One video file played over the scene: its pictures shown as the window's overlay at a place, each at
// the time its timestamp gives, and its sound mixed into the process's output. The play runs on a thread
// of its own, so that the caller may wait for its end or go on; a stop ends it at once, whatever it waits
// for. Both video windows of the player are built on it.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/painting/player_window.h"
#include "platform/audio/stream_voice.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/video/video_file.h"

namespace skenvara {

class SoundOutput;

class VideoPlayback {
public:
    // `sound` may be null: the video then plays silently. `player_stop` (may be null) is the stop event of
    // the player that plays the video: once set, opening the file and decoding its pictures give up at the
    // next packet or band of rows.
    VideoPlayback(PlayerWindow& window, SoundOutput* sound, const ManualResetEvent* player_stop = nullptr);
    ~VideoPlayback() { Close(); }
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    // Opens the file; false, with error() saying why, when it cannot be played.
    bool Open(const std::string& path);
    bool is_open() const { return file_.is_open(); }
    const std::string& error() const { return error_; }
    // The video's own size (0 x 0 when nothing is open).
    int width() const { return width_; }
    int height() const { return height_; }

    // Where the pictures go in the window (their top left corner).
    void MoveTo(Point at);
    // Plays from where the file stands; once, or from the start again at each end until stopped.
    // `mute` leaves the sound out. False when nothing is open.
    bool Play(bool repeat, bool mute);
    // Ends the play; the last picture stays shown until Close.
    void Stop();
    // Stops, takes the picture away and closes the file.
    void Close();
    // Set when the play has ended (at the end of the file, by a failure or a stop); reset by Play.
    ManualResetEvent& ended_event() { return ended_; }
    // Whether a picture of this file has been shown since it was opened.
    bool shown_any() const { return any_shown_.load(); }
    // Why the last play ended before the end of the file, when not by a stop; read once it has ended.
    const std::string& failure() const { return failure_; }

private:
    void Run(bool repeat, std::shared_ptr<StreamVoice> voice);

    PlayerWindow& window_;
    SoundOutput* sound_;
    const ManualResetEvent* player_stop_;
    VideoFile file_;
    std::string error_;
    std::string failure_;  // written by the play's thread before it sets ended_
    int width_ = 0;
    int height_ = 0;
    std::mutex place_mutex_;
    Point at_;
    std::shared_ptr<StreamVoice> voice_;
    ManualResetEvent stop_;
    ManualResetEvent ended_{true};
    std::atomic<bool> any_shown_{false};  // a picture of this video is in the window
    Thread thread_;
};

}  // namespace skenvara
