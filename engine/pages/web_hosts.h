#pragma once
// The page and Flash hosts as the player sees them. The programs implement them with a web view over the
// player's window; the engine only starts, stops and asks them. A host runs on the window's GUI thread:
// every call here may come from the player thread and only queues work there, never waits for it, so a
// GUI thread that is busy joining the player cannot deadlock with it.
#include <memory>
#include <optional>
#include <string>

#include "platform/canvas/surface.h"
#include "platform/sync/event.h"

namespace skenvara {

// One shown page (the player's HTML thread).
class HtmlPage {
public:
    virtual ~HtmlPage() = default;
    // Hides and closes the page. Safe more than once, and after the page's window has gone.
    virtual void Kill() = 0;
    // The page's last picture at its rectangle's size, as the window shows it; nullopt when there is
    // none (the page never painted, or its window has gone). Waits at most `timeout_ms` or until `stop`.
    virtual std::optional<Surface> LastPicture(ManualResetEvent& stop, int timeout_ms) = 0;
};

// One playing Flash movie (the player's Flash thread).
class FlashMovie {
public:
    virtual ~FlashMovie() = default;
    // Ends the movie and its window; its `ended` event is set once it has. Safe more than once.
    virtual void Stop() = 0;
};

struct FlashStart {
    Rect rect;               // in the window's coordinates
    std::string movie_path;  // a temporary file; the host deletes it when the movie ends
    bool loop = false;
    bool wait = false;
    bool timed = false;  // a play time was given: the last frame does not end the movie
    int play_time = -1;  // milliseconds; 0 or less starts no timer
};

class WebHosts {
public:
    virtual ~WebHosts() = default;

    // Whether pages and movies can be shown in this process at all (not as root, where the web engine
    // does not start): when not, the player skips them and says so once a play.
    virtual bool CanShow() const { return true; }
    // Whether Flash movies can play here.
    virtual bool IsFlashInstalled() const = 0;
    // Opens a window at `rect` over the player's window that shows the web page at `url`, or, when `url`
    // is empty, the local file `file` (an embedded page), the one local file that page may read.
    virtual std::unique_ptr<HtmlPage> ShowPage(const Rect& rect, const std::string& url,
                                               const std::string& file) = 0;
    // Starts a movie. The host sets `ended` when the movie has ended by itself, by its timer or by
    // Stop, and its window is gone; a movie that cannot start sets it at once.
    virtual std::unique_ptr<FlashMovie> PlayFlash(const FlashStart& start,
                                                  std::shared_ptr<ManualResetEvent> ended) = 0;
};

}  // namespace skenvara
