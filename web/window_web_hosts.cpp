/*
 * Gives one player window its page and Flash hosts. Each call from the player returns a handle at
 * once and posts the real work to context_, whose thread makes a CHtmlThread or CFlashPlayerThread
 * and files it in the shared Registry under a fresh id. Handles hold only that id, the context
 * object and the registry, so killing, stopping or grabbing a picture looks the host up on that
 * thread and does nothing once its entry is gone. The destructor ends every host still open and
 * empties the registry.
 */
#include "web/window_web_hosts.h"

#include <unistd.h>

#include <QImage>
#include <QUrl>
#include <atomic>
#include <mutex>

#include "platform/util/ruffle_location.h"
#include "web/flash_player_thread.h"
#include "web/html_thread.h"
#include "web/shockwave_flash.h"
#include "web/web_engine_refusal.h"

namespace skenvara {

namespace {
// Shared by every WindowWebHosts in the process and starting at 1. It is atomic because the
// player's calls hand out ids off the GUI thread.
std::atomic<uint64_t> g_next_id{1};

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Always queued, so f runs later in the event loop of context's thread, never inside the caller,
// even when the caller is on that thread.
template <class F>
void Post(QObject* context, F&& f) {
    QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::QueuedConnection);
}

// A null grab (no host or no window) or an empty size (a handle that stands for nothing) gives no
// picture. A grab of another size is stretched, e.g. 200x150 to an 800x600 rect. RGB32 lets each
// scan line be copied straight as Pixel values.
std::optional<Surface> ToSurface(const QImage& grabbed, QSize size) {
    if (grabbed.isNull() || size.isEmpty()) return std::nullopt;
    QImage image = grabbed.size() == size ? grabbed : grabbed.scaled(size);
    image = image.convertToFormat(QImage::Format_RGB32);
    std::optional<Surface> surface = Surface::Create(image.width(), image.height());
    if (!surface) return std::nullopt;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const Pixel*>(image.constScanLine(y));
        std::copy(line, line + image.width(), surface->row(y));
    }
    return surface;
}

class PageHandle : public HtmlPage {
public:
    PageHandle(QObject* context, std::shared_ptr<WindowWebHosts::Registry> registry, uint64_t id, QSize size)
        : context_(context), registry_(std::move(registry)), id_(id), size_(size) {}

    // killed_ makes a second Kill a no-op and makes LastPicture give nothing. The entry is erased
    // before the host is killed, so later lookups by this id find nothing.
    void Kill() override {
        if (killed_) return;
        killed_ = true;
        Post(context_, [registry = registry_, id = id_] {
            auto it = registry->pages.find(id);
            if (it == registry->pages.end()) return;
            QPointer<CHtmlThread> host = it->second;
            registry->pages.erase(it);
            if (host) host->Kill();
        });
    }

    // Waits up to timeout_ms for that thread to grab the window. If stop fires first or the time
    // runs out, there is no picture. Result is shared, so a grab that finishes after the wait has
    // given up still writes into live memory.
    std::optional<Surface> LastPicture(ManualResetEvent& stop, int timeout_ms) override {
        if (killed_) return std::nullopt;
        struct Result {
            std::mutex mutex;
            QImage image;
            ManualResetEvent done;
        };
        auto result = std::make_shared<Result>();
        Post(context_, [registry = registry_, id = id_, result] {
            auto it = registry->pages.find(id);
            if (it != registry->pages.end() && it->second && it->second->window()) {
                QImage image = it->second->window()->grab().toImage();
                std::lock_guard lock(result->mutex);
                result->image = std::move(image);
            }
            result->done.Set();
        });
        if (WaitForAny({&result->done, &stop}, timeout_ms) != 0) return std::nullopt;
        std::lock_guard lock(result->mutex);
        return ToSurface(result->image, size_);
    }

private:
    QObject* context_;
    std::shared_ptr<WindowWebHosts::Registry> registry_;
    uint64_t id_;
    QSize size_;
    bool killed_ = false;
};

class MovieHandle : public FlashMovie {
public:
    MovieHandle(QObject* context, std::shared_ptr<WindowWebHosts::Registry> registry, uint64_t id)
        : context_(context), registry_(std::move(registry)), id_(id) {}

    // Unlike Kill there is no flag, so each call posts again. After the first, the entry is gone
    // and later posts return at once.
    void Stop() override {
        Post(context_, [registry = registry_, id = id_] {
            auto it = registry->movies.find(id);
            if (it == registry->movies.end()) return;
            QPointer<CFlashPlayerThread> host = it->second;
            registry->movies.erase(it);
            if (host) host->Stop();
        });
    }

private:
    QObject* context_;
    std::shared_ptr<WindowWebHosts::Registry> registry_;
    uint64_t id_;
};
}  // namespace

WindowWebHosts::WindowWebHosts(QWidget* window, WebHostOptions options)
    : window_(window),
      options_(options),
      context_(std::make_unique<QObject>()),
      registry_(std::make_shared<Registry>()) {}

// Hosts that have already ended are null here and are skipped. Clearing afterwards makes the
// handles' queued calls find nothing.
WindowWebHosts::~WindowWebHosts() {
    for (auto& [id, page] : registry_->pages)
        if (page) page->Kill();
    for (auto& [id, movie] : registry_->movies)
        if (movie) movie->Stop();
    registry_->pages.clear();
    registry_->movies.clear();
}

bool WindowWebHosts::CanShow() const {
    return !WebEngineRefusedHere();
}

bool WindowWebHosts::IsFlashInstalled() const {
    return IsRuffleThere();
}

std::unique_ptr<HtmlPage> WindowWebHosts::ShowPage(const Rect& rect, const std::string& url,
                                                   const std::string& file) {
    const uint64_t id = g_next_id++;
    // Never a web view where the web engine would end the process: the handle then stands for nothing.
    if (!CanShow()) return std::make_unique<PageHandle>(context_.get(), registry_, id, QSize());
    // An empty url means the page is the local file. A url is parsed tolerantly.
    const QUrl address = url.empty() ? QUrl::fromLocalFile(QString::fromStdString(file))
                                     : QUrl(QString::fromStdString(url), QUrl::TolerantMode);
    // Capturing this holds because context_ belongs to this object, and Qt drops queued calls
    // whose context object has been destroyed.
    Post(context_.get(), [this, registry = registry_, id, rect, address] {
        auto* host =
            new CHtmlThread(ToQRect(rect), window_, address, options_.interactive && !options_.builder,
                            options_.builder, options_.muted);
        registry->pages[id] = host;
        host->InitInstance();
    });
    return std::make_unique<PageHandle>(context_.get(), registry_, id, QSize(rect.Width(), rect.Height()));
}

std::unique_ptr<FlashMovie> WindowWebHosts::PlayFlash(const FlashStart& start,
                                                      std::shared_ptr<ManualResetEvent> ended) {
    const uint64_t id = g_next_id++;
    // The movie file is removed and ended is set at once, so a player waiting on it goes on as if
    // the movie had played.
    if (!CanShow()) {
        ::unlink(start.movie_path.c_str());
        ended->Set();
        return std::make_unique<MovieHandle>(context_.get(), registry_, id);
    }
    Post(context_.get(), [this, registry = registry_, id, start, ended] {
        auto* host = new CFlashPlayerThread(window_, ended, start.play_time);
        host->loop = start.loop;
        host->wait = start.wait;
        host->timed = start.timed;
        host->movie_path = QString::fromStdString(start.movie_path);
        host->rect = ToQRect(start.rect);
        host->enabled = options_.interactive && !options_.builder;
        host->muted = options_.muted;
        registry->movies[id] = host;
        host->InitInstance();
    });
    return std::make_unique<MovieHandle>(context_.get(), registry_, id);
}

// Counts only entries whose host is still alive.
int WindowWebHosts::open_hosts() const {
    int n = 0;
    for (auto& [id, page] : registry_->pages) n += !page.isNull();
    for (auto& [id, movie] : registry_->movies) n += !movie.isNull();
    return n;
}

}  // namespace skenvara
