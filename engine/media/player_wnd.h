#pragma once
// The video window of a Play that does not wait: the player hands it a file, a place and a play, and the
// scene goes on while the video repeats over it until a Stop, another video or the end of the play. It is
// driven by commands as a window is by its menu ids, or by the calls beneath them.
#include <memory>
#include <string>
#include <utility>

#include "engine/base/environment.h"
#include "engine/media/video_playback.h"

namespace skenvara {

constexpr int ID_PLAYER_OPEN = 100;
constexpr int ID_PLAYER_PLAY = 110;
constexpr int ID_PLAYER_STOP = 120;
constexpr int ID_PLAYER_CLOSE = 130;
constexpr int ID_PLAYER_SETPOS = 140;

// One command and what it carries: the file for open, the once flag for play (nonzero: once; 0: repeat
// until stopped), the place for set position.
struct PlayerCommand {
    int id = 0;
    std::string file;
    int once = 0;
    Point position;

    static PlayerCommand Plain(int id) { return PlayerCommand{id, {}, 0, {}}; }
    static PlayerCommand Open(std::string file) {
        return PlayerCommand{ID_PLAYER_OPEN, std::move(file), 0, {}};
    }
    static PlayerCommand Play(int once) { return PlayerCommand{ID_PLAYER_PLAY, {}, once, {}}; }
    static PlayerCommand SetPos(Point at) { return PlayerCommand{ID_PLAYER_SETPOS, {}, 0, at}; }
};

class CPlayerWnd {
public:
    // `player_stop` (may be null): the stop event of the player whose video this window plays; it ends
    // the opening and decoding of a file at once.
    explicit CPlayerWnd(SoundOutput* sound, const ManualResetEvent* player_stop = nullptr);
    CPlayerWnd(const CPlayerWnd&) = delete;
    CPlayerWnd& operator=(const CPlayerWnd&) = delete;

    // Makes the (hidden) window on `parent`; true on success.
    bool Create(PlayerWindow& parent);
    bool exists() const { return playback_ != nullptr; }

    bool Open(const std::string& file);
    bool is_open() const { return playback_ && playback_->is_open(); }
    // Why the last open failed.
    std::string open_error() const { return playback_ ? playback_->error() : std::string(); }
    bool Play(bool once);
    bool Stop();
    // Closes the file and hides the window.
    bool Close();
    // Sizes the window to the video and puts it at the stored position.
    void ShowAtPos();
    Size GetAVISize();
    void SetPosition(int x, int y);

    // Act only when the window exists.
    bool SafeOpen(const std::string& file);
    bool SafePlay(bool once, int x, int y);
    // Act in any case (nothing to do without a window).
    bool SafeStop();
    bool SafeClose();

    // Runs the command; false for an id this window does not know.
    bool OnCommand(const PlayerCommand& command);

    const std::string& media_path() const { return media_path_; }
    // Hands the file over to a caller that deletes it, and forgets it.
    std::string TakeMediaPath() { return std::exchange(media_path_, {}); }
    // Set when a play has ended (a stop included).
    ManualResetEvent* ended_event() { return playback_ ? &playback_->ended_event() : nullptr; }

private:
    SoundOutput* sound_;
    const ManualResetEvent* player_stop_;
    std::unique_ptr<VideoPlayback> playback_;
    std::string media_path_;
    int video_width_ = 0;
    int video_height_ = 0;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace skenvara
