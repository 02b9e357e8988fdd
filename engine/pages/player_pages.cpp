/*
 * Holds one play's page, its temporary file, the saved screen area and its Flash movie. SetPage
 * and SetFlash close what is already held before taking the new one, so at most one page and one
 * movie are held. StopAll, which the destructor also runs, stops the movie, kills the page and
 * deletes its file, and drops the saved pixels.
 */
#include "engine/pages/player_pages.h"

#include <unistd.h>

#include "engine/base/notifier.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

WebHosts* PlayerPages::ShowingHosts() {
    // Hosts that can show pages are returned as they are, and null hosts come back as null without
    // any message.
    if (!hosts_ || hosts_->CanShow()) return hosts_;
    // Nothing here resets the flag, so the message is shown at most once for this object and later
    // asks return null silently.
    if (!refusal_told_) {
        refusal_told_ = true;
        if (notifier_)
            notifier_->MessageBox(LoadString(strings::builder::kPagesNotShownAsRoot),
                                  MessageIcon::Exclamation, MessageButtons::Ok);
    }
    return nullptr;
}

void PlayerPages::SetPage(std::unique_ptr<HtmlPage> page, std::string file) {
    KillPage();
    page_ = std::move(page);
    page_file_ = std::move(file);
}

void PlayerPages::KillPage() {
    if (page_) page_->Kill();
    page_.reset();
    // A page that failed to open still leaves its file behind.
    if (!page_file_.empty()) ::unlink(page_file_.c_str());
    page_file_.clear();
}

void PlayerPages::HandPageTo(PlayerPages& keeper) {
    // Asking to hand the page to itself, or having no page, changes nothing. In the second case a
    // leftover file stays here for KillPage.
    if (&keeper == this || !page_) return;
    keeper.SetPage(std::move(page_), std::move(page_file_));
    // A moved-from string is only valid, not surely empty. Clearing it keeps this object's
    // KillPage from deleting the file the keeper now owns.
    page_file_.clear();
}

void PlayerPages::SaveArea(Surface pixels, const Rect& rect) {
    saved_ = std::move(pixels);
    saved_rect_ = rect;
}

void PlayerPages::SetFlash(std::unique_ptr<FlashMovie> movie, std::shared_ptr<ManualResetEvent> ended) {
    StopFlash();
    flash_ = std::move(movie);
    flash_ended_ = std::move(ended);
}

void PlayerPages::StopFlash() {
    // Stop is only asked while the ended event is unset; a movie that already ended is just
    // destroyed.
    if (flash_ && FlashRunning()) flash_->Stop();
    flash_.reset();
}

void PlayerPages::StopAll() {
    StopFlash();
    KillPage();
    saved_.reset();
}

}  // namespace skenvara
