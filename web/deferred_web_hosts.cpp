#include "web/deferred_web_hosts.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/util/ruffle_location.h"
#include "web/web_engine_refusal.h"

namespace skenvara {

namespace {

template <class F>
void Post(QObject* context, F&& f) {
    QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::QueuedConnection);
}

// The real page once the GUI thread has made it. `made` is set after `page` is, which never changes after.
struct PageSlot {
    std::unique_ptr<HtmlPage> page;
    ManualResetEvent made;
};

class DeferredPage : public HtmlPage {
public:
    DeferredPage(QObject* context, std::shared_ptr<PageSlot> slot)
        : context_(context), slot_(std::move(slot)) {}

    void Kill() override {
        if (killed_) return;
        killed_ = true;
        // A page already made is killed from here, the one thread that also asks it for pictures; one still
        // to be made is killed by the GUI thread right after it, and never asked again from here.
        if (slot_->made.IsSet()) {
            if (slot_->page) slot_->page->Kill();
            return;
        }
        Post(context_, [slot = slot_] {
            if (slot->page) slot->page->Kill();
        });
    }

    std::optional<Surface> LastPicture(ManualResetEvent& stop, int timeout_ms) override {
        if (killed_) return std::nullopt;
        const auto start = std::chrono::steady_clock::now();
        if (WaitForAny({&slot_->made, &stop}, timeout_ms) != 0 || !slot_->page) return std::nullopt;
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const int left =
            timeout_ms < 0 ? timeout_ms : std::max(0, timeout_ms - static_cast<int>(spent.count()));
        return slot_->page->LastPicture(stop, left);
    }

private:
    QObject* context_;
    std::shared_ptr<PageSlot> slot_;
    bool killed_ = false;
};

struct MovieSlot {
    std::unique_ptr<FlashMovie> movie;
};

// Every call, the making included, runs on the GUI thread in the order the player made them.
class DeferredMovie : public FlashMovie {
public:
    DeferredMovie(QObject* context, std::shared_ptr<MovieSlot> slot)
        : context_(context), slot_(std::move(slot)) {}

    void Stop() override {
        Post(context_, [slot = slot_] {
            if (slot->movie) slot->movie->Stop();
        });
    }

private:
    QObject* context_;
    std::shared_ptr<MovieSlot> slot_;
};

}  // namespace

DeferredWebHosts::DeferredWebHosts(Make make)
    : make_(std::move(make)), context_(std::make_unique<QObject>()) {}

DeferredWebHosts::~DeferredWebHosts() {
    // Calls still queued go first: they would make the hosts that are going.
    context_.reset();
    hosts_.reset();
}

WebHosts* DeferredWebHosts::Hosts() {
    if (!tried_) {
        tried_ = true;
        hosts_ = make_();
    }
    return hosts_.get();
}

bool DeferredWebHosts::CanShow() const {
    return !WebEngineRefusedHere();
}

bool DeferredWebHosts::IsFlashInstalled() const {
    return IsRuffleThere();
}

std::unique_ptr<HtmlPage> DeferredWebHosts::ShowPage(const Rect& rect, const std::string& url,
                                                     const std::string& file) {
    auto slot = std::make_shared<PageSlot>();
    Post(context_.get(), [this, slot, rect, url, file] {
        if (WebHosts* hosts = Hosts()) slot->page = hosts->ShowPage(rect, url, file);
        slot->made.Set();
    });
    return std::make_unique<DeferredPage>(context_.get(), slot);
}

std::unique_ptr<FlashMovie> DeferredWebHosts::PlayFlash(const FlashStart& start,
                                                        std::shared_ptr<ManualResetEvent> ended) {
    auto slot = std::make_shared<MovieSlot>();
    Post(context_.get(), [this, slot, start, ended] {
        if (WebHosts* hosts = Hosts()) {
            slot->movie = hosts->PlayFlash(start, ended);
            return;
        }
        // No host to play it: the movie has ended, and its file goes as the host would have deleted it.
        ::unlink(start.movie_path.c_str());
        ended->Set();
    });
    return std::make_unique<DeferredMovie>(context_.get(), slot);
}

}  // namespace skenvara
