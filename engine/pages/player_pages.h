#pragma once
// The page and the Flash movie of one scene play, and the screen area saved under the page. Used from the
// player thread while it plays; once it has been joined, from the thread that joined it. Whatever is
// forgotten here is never touched again, so a host that ended on its own is safe.
#include <memory>
#include <optional>
#include <string>

#include "engine/pages/web_hosts.h"

namespace skenvara {

class Notifier;

class PlayerPages {
public:
    // `hosts` may be null: pages and movies are then skipped and the scene goes on. `notifier` hears that
    // the hosts cannot show pages here; only pages without hosts (a keeper of a page) go without one.
    explicit PlayerPages(WebHosts* hosts, Notifier* notifier = nullptr)
        : hosts_(hosts), notifier_(notifier) {}
    ~PlayerPages() { StopAll(); }
    PlayerPages(const PlayerPages&) = delete;
    PlayerPages& operator=(const PlayerPages&) = delete;

    WebHosts* hosts() const { return hosts_; }
    // The hosts when pages and movies can be shown; null when there are none, or when they cannot show
    // anything here, which the first ask of a play tells the user.
    WebHosts* ShowingHosts();

    HtmlPage* page() const { return page_.get(); }
    // Takes the shown page and the temporary file it shows ("" for none).
    void SetPage(std::unique_ptr<HtmlPage> page, std::string file);
    // Closes the page, forgets it and deletes its file.
    void KillPage();
    // Hands the page and its file (when a page is shown) to `keeper`, which closes a page of its own
    // first; this forgets them.
    void HandPageTo(PlayerPages& keeper);

    // The pixels under the page, kept for HideHTML.
    void SaveArea(Surface pixels, const Rect& rect);
    bool HasSavedArea() const { return saved_.has_value(); }
    const Surface& saved_pixels() const { return *saved_; }
    const Rect& saved_rect() const { return saved_rect_; }
    void ReleaseSavedArea() { saved_.reset(); }

    // Whether a movie was started and has not ended.
    bool FlashRunning() const { return flash_ended_ && !flash_ended_->IsSet(); }
    // Set when the current movie has ended; null when none was started.
    ManualResetEvent* flash_ended() const { return flash_ended_.get(); }
    void SetFlash(std::unique_ptr<FlashMovie> movie, std::shared_ptr<ManualResetEvent> ended);
    // Stops the movie (when it still runs) and forgets it; does not wait.
    void StopFlash();

    void StopAll();

private:
    WebHosts* hosts_;
    Notifier* notifier_;
    std::unique_ptr<HtmlPage> page_;
    std::string page_file_;
    std::optional<Surface> saved_;
    Rect saved_rect_;
    std::unique_ptr<FlashMovie> flash_;
    std::shared_ptr<ManualResetEvent> flash_ended_;
    bool refusal_told_ = false;
};

}  // namespace skenvara
