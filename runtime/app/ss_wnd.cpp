#include "runtime/app/ss_wnd.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/canvas/colour.h"
#include "platform/canvas/surface_image.h"
#include "platform/desktop/desktop_snapshot.h"
#include "runtime/app/exit_watch.h"
#include "runtime/app/runtime_app.h"
#include "runtime/profile_keys.h"

namespace skenvara {

namespace {

// The presentation type's exit button: 80 x 20 at the top right of the primary screen.
constexpr int kExitButtonWidth = 80;
constexpr int kExitButtonHeight = 20;

}  // namespace

SSWnd::SSWnd(CRuntimeApp& app, bool download_first, QSize size, ExitProfile profile, bool inputs)
    : BackBufferWindow(std::max(1, size.width()), std::max(1, size.height())),
      app_(app),
      download_first_(download_first),
      inputs_(inputs),
      rules_(app.player_type(), profile) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Frames go to the X server straight from the back buffer (PresentDirectly), and so do the areas that
    // the server asks to be painted again: the toolkit makes no backing store, a screen's worth of memory
    // written page by page before the first frame. Until it must present itself (StopPresentingDirectly).
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle("QEL_Runtime_Engine");
    if (app.player_type() != 3) setCursor(Qt::BlankCursor);
    if (inputs_) QCursor::setPos(0, 0);

    if (app.player_type() == 3) {
        exit_button_ = new QPushButton("Exit", this);
        const int primary_width =
            QApplication::primaryScreen() ? QApplication::primaryScreen()->size().width() : size.width();
        exit_button_->setGeometry(primary_width - kExitButtonWidth, 0, kExitButtonWidth, kExitButtonHeight);
        exit_button_->setFocusPolicy(Qt::NoFocus);
        exit_button_->hide();
        connect(exit_button_, &QPushButton::clicked, this, [this] { RequestClose(); });
    }
    if (app.player_type() == 0 || app.player_type() == 1) {
        connect(&update_timer_, &QTimer::timeout, this, [this] { OnUpdateTimer(); });
        update_timer_.start(kUpdateTimerMs);
    }
    connect(&progress_timer_, &QTimer::timeout, this, [this] { PaintProgress(); });
    frame_timer_.setSingleShot(true);
    frame_timer_.setTimerType(Qt::PreciseTimer);
    connect(&frame_timer_, &QTimer::timeout, this, [this] { Present(); });
}

SSWnd::~SSWnd() {
    // The watch judges no input by this window's rules once it has gone.
    if (input_taken_) app_.exit_watch()->ReleaseInput();
}

void SSWnd::OnMciNotify(uint32_t device_id, uint32_t code) {
    // Queued to this window: a notice still waiting when the window goes is dropped with it.
    QMetaObject::invokeMethod(
        this,
        [this, device_id, code] {
            CSceneThread* player = app_.player();
            AnswerMciNotify(player ? &player->media().midi() : nullptr, device_id, code, media_event_);
        },
        Qt::QueuedConnection);
}

WebHosts* SSWnd::web_hosts(const WebHostOptions& options) {
    // Asked once: hosts that cannot be had are not asked for again (the reason was told).
    if (!web_hosts_tried_) {
        web_hosts_tried_ = true;
        web_hosts_ = MakeWindowWebHosts(this, options);
    }
    return web_hosts_.get();
}

void SSWnd::PixelsChanged(const Rect&) {
    SchedulePresent();
}

void SSWnd::SchedulePresent() {
    // One queued present at a time; the player may draw many times before the GUI thread presents, and
    // the changed region gathers what it drew meanwhile.
    if (present_pending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this, [this] { Present(); }, Qt::QueuedConnection);
}

void SSWnd::Present() {
    // No sooner than a frame of the screen after the last present: the screen would show no more, and each
    // present keeps the player off the buffer while it copies the changed areas out. Until then the notice
    // stays pending, and the changed region gathers what the player draws.
    const QScreen* shown_on = screen();
    const qreal rate = shown_on ? shown_on->refreshRate() : 0;
    const qint64 frame_ns = static_cast<qint64>(1e9 / (rate >= 24 && rate <= 1000 ? rate : 60));
    const qint64 early_ns = frame_clock_.isValid() ? frame_ns - frame_clock_.nsecsElapsed() : 0;
    if (early_ns > 0) {
        frame_timer_.start(static_cast<int>((early_ns + 999'999) / 1'000'000));
        return;
    }
    frame_clock_.start();
    // Cleared before the region is taken: a change after this point schedules the next present.
    present_pending_.store(false);
    const std::vector<Rect> changed = TakeChanged();
    if (changed.empty() || PresentDirectly(changed)) return;
    QRegion region;
    for (const Rect& r : changed) region += QRect(r.left, r.top, r.Width(), r.Height());
    update(region);
}

void SSWnd::StopPresentingDirectly() {
    presenter_tried_ = true;
    presenter_.reset();
    if (testAttribute(Qt::WA_PaintOnScreen)) {
        setAttribute(Qt::WA_PaintOnScreen, false);
        update();  // the backing store has nothing yet
    }
}

bool SSWnd::PresentDirectly(const std::vector<Rect>& changed) {
    if (presenter_tried_ && !presenter_) return false;
    if (!testAttribute(Qt::WA_Mapped) || !windowHandle()) return false;
    // On a scaled desktop the scene is laid out in the screen's logical pixels, as the builder's preview
    // lays it out, and the toolkit magnifies it onto the device pixels of the whole window.
    if (windowHandle()->surfaceType() != QSurface::RasterSurface ||
        windowHandle()->devicePixelRatio() != 1.0) {
        StopPresentingDirectly();
        return false;
    }
    if (!presenter_tried_) {
        presenter_tried_ = true;
        presenter_window_ = static_cast<xcb_window_t>(winId());
        // Only on the X11 platform, where the window's id is an X window of $DISPLAY.
        if (QGuiApplication::platformName() == "xcb")
            presenter_ =
                ShmPresenter::Create(nullptr, presenter_window_, BackBuffer().width(), BackBuffer().height());
        if (!presenter_) {
            StopPresentingDirectly();
            return false;
        }
    }
    if (static_cast<xcb_window_t>(winId()) != presenter_window_ || !presenter_->BeginFrame()) {
        StopPresentingDirectly();
        return false;
    }
    const Rect bounds{0, 0, presenter_->width(), presenter_->height()};
    std::vector<Rect> areas;
    areas.reserve(changed.size());
    int64_t pixels = 0;
    for (const Rect& r : changed) {
        const Rect a = r.Intersect(bounds);
        if (a.IsEmpty()) continue;
        areas.push_back(a);
        pixels += int64_t{a.Width()} * a.Height();
    }
    uint32_t* image = presenter_->SharedImage();
    const size_t image_stride = static_cast<size_t>(presenter_->width());
    PaintFromBuffer([&](const Surface& layer, Point at) {
        const Rect place{at.x, at.y, at.x + layer.width(), at.y + layer.height()};
        for (const Rect& area : areas) {
            const Rect r = area.Intersect(place);
            if (r.IsEmpty()) continue;
            const Pixel* first = layer.row(r.top - at.y) + (r.left - at.x);
            if (!image) {
                presenter_->PutPixels(first, static_cast<size_t>(layer.stride()), r);
                continue;
            }
            const size_t bytes = static_cast<size_t>(r.Width()) * sizeof(Pixel);
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(image + static_cast<size_t>(y) * image_stride + r.left,
                            first + static_cast<size_t>(y - r.top) * static_cast<size_t>(layer.stride()),
                            bytes);
        }
    });
    presenter_->Put(image ? std::span<const Rect>(areas) : std::span<const Rect>());
    if (presented_.fetch_add(1) == 0) app_.FirstFrameShown();
    presented_pixels_.fetch_add(pixels);
    return true;
}

void SSWnd::paintEvent(QPaintEvent* event) {
    const QRegion region =
        event->region().intersected(QRect(0, 0, BackBuffer().width(), BackBuffer().height()));
    if (testAttribute(Qt::WA_PaintOnScreen)) {
        // An exposed area, or a frame that came before the window was mapped.
        std::vector<Rect> areas;
        for (const QRect& r : region) areas.push_back(Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        if (!PresentDirectly(areas)) StopPresentingDirectly();
        return;
    }
    // What the toolkit asks for (what changed, or what was exposed) goes straight from the buffer into
    // the backing store under the guard: painting here is a copy into memory (the flush to the X server
    // comes after), so the player waits no longer than for a copy out, and one copy is saved.
    QPainter painter(this);
    int64_t pixels = 0;
    PaintFromBuffer([&](const Surface& layer, Point at) {
        const QImage frame = ImageOf(layer);
        const QRect place(at.x, at.y, layer.width(), layer.height());
        for (const QRect& asked : region) {
            const QRect r = asked.intersected(place);
            if (r.isEmpty()) continue;
            painter.drawImage(r.topLeft(), frame, r.translated(-at.x, -at.y));
            pixels += int64_t{r.width()} * r.height();
        }
    });
    if (presented_.fetch_add(1) == 0) app_.FirstFrameShown();
    presented_pixels_.fetch_add(pixels);
}

void SSWnd::SetExitUrl(const std::string& url, int key_mode) {
    std::lock_guard lock(url_mutex_);
    exit_url_ = url;
    exit_key_ = key_mode;
}

void SSWnd::ClearExitUrl() {
    SetExitUrl("", -1);
}

void SSWnd::ShowExitButton() {
    if (exit_button_) {
        exit_button_->show();
        exit_button_->raise();
    }
}

void SSWnd::CloseForNewerFormat() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            newer_format_ = true;
            close();
        },
        Qt::QueuedConnection);
}

void SSWnd::SetDownloadWait(bool on) {
    QMetaObject::invokeMethod(
        this,
        [this, on] {
            waiting_for_scene_ = on;
            if (on) {
                PaintProgress();
                progress_timer_.start(kProgressPaintMs);
            } else {
                progress_timer_.stop();
            }
        },
        Qt::QueuedConnection);
}

int SSWnd::VirtualKeyOf(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_Escape:
            return kVkEscape;
        case Qt::Key_Space:
            return kVkSpace;
        case Qt::Key_F4:
            return kVkF4;
        case Qt::Key_F12:
            return kVkF12;
        default:
            break;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    return 0xFF;  // a key without a number of its own still counts as a key press
}

void SSWnd::RequestClose() {
    // The screen locker checks passwords on this platform, so a close request always closes.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

bool SSWnd::MoveCloses(int x, int y) {
    std::lock_guard lock(rules_mutex_);
    return rules_.OnMouseMove(x, y);
}

// Buttons and keys only read the profile the rules were made with: they take no lock that the GUI thread
// may hold, whatever it is inside when the exit watch asks.
bool SSWnd::ButtonCloses(bool double_click) {
    return rules_.OnButtonDown() || (double_click && rules_.OnDoubleClick());
}

bool SSWnd::KeyCloses(int vk, bool alt) {
    if (alt) return rules_.OnSysKeyDown(vk);
    int key_mode;
    std::string url;
    {
        std::lock_guard lock(url_mutex_);
        key_mode = exit_key_;
        url = exit_url_;
    }
    const SaverInputRules::KeyResult r = rules_.OnKeyDown(vk, key_mode);
    if (r.take_exit_url) app_.set_exit_url(url);
    return r.close;
}

void SSWnd::mouseMoveEvent(QMouseEvent* event) {
    // In logical screen coordinates, as the watch's moves are: the first move is the reference for the
    // rest.
    const QPoint global = event->globalPosition().toPoint();
    if (inputs_ && MoveCloses(global.x(), global.y())) RequestClose();
}

void SSWnd::mousePressEvent(QMouseEvent*) {
    if (inputs_ && ButtonCloses(false)) RequestClose();
}

void SSWnd::mouseDoubleClickEvent(QMouseEvent*) {
    if (inputs_ && ButtonCloses(true)) RequestClose();
}

void SSWnd::keyPressEvent(QKeyEvent* event) {
    if (inputs_) OnKey(event);
}

void SSWnd::OnKey(QKeyEvent* event) {
    if (KeyCloses(VirtualKeyOf(event->key()), event->modifiers() & Qt::AltModifier)) RequestClose();
}

void SSWnd::TakeInput() {
    ExitWatch* watch = app_.exit_watch();
    if (input_taken_ || !inputs_ || torn_down_ || !watch || !windowHandle()) return;
    input_taken_ = true;
    ExitWatch::InputRules rules;
    rules.key = [this](int vk, bool alt) { return KeyCloses(vk, alt); };
    rules.move = [this](int x, int y) { return MoveCloses(x, y); };
    rules.button = [this](bool double_click) { return ButtonCloses(double_click); };
    // The presentation type's pages, movies and exit button take the mouse themselves.
    watch->TakeInput(std::move(rules), app_.player_type() != 3, windowHandle()->devicePixelRatio(),
                     QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

bool SSWnd::event(QEvent* event) {
    // Keys that focus handling would take (Tab, Backtab) are keys like any other here.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    // The exit button, pages and movies are widgets that the toolkit composes over the scene, from then on
    // from the whole backing store (and in a window it may make anew for that): it presents everything.
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
        StopPresentingDirectly();
    if (event->type() == QEvent::Show) TakeInput();
    return QWidget::event(event);
}

void SSWnd::closeEvent(QCloseEvent* event) {
    if (!torn_down_) {
        torn_down_ = true;
        update_timer_.stop();
        progress_timer_.stop();
        if (input_taken_) {
            input_taken_ = false;
            app_.exit_watch()->ReleaseInput();
        }
        unsetCursor();
        // The window goes at once, before the player is stopped: whatever the player is inside (a long
        // decode) may take its moment out of sight.
        hide();
        if (xcb_connection_t* c = ApplicationXcbConnection()) xcb_flush(c);
        app_.TearDown();
        if (newer_format_) {
            std::fprintf(stderr,
                         "Downloaded scenario uses newer format unsupported by this screensaver engine.\n"
                         "Please go to screensaver's homepage and download new version.\n");
        }
    }
    event->accept();
}

void SSWnd::OnUpdateTimer() {
    if (app_.no_update()) return;
    const int64_t now = std::time(nullptr);
    ProfileStore& profile = app_.profile();
    if (download_first_) {
        download_first_ = false;
        update_timer_.start(kUpdateTimerMs);
        if (profile.Get(profile::kLastUpdate) == 0) profile.Set(profile::kLastUpdate, static_cast<int>(now));
        StartUpdateRun(now);
        return;
    }
    UpdateTiming timing;
    timing.now = now;
    timing.last_update = profile.Get(profile::kLastUpdate);
    timing.last_start = last_run_start_;
    timing.interval_minutes = app_.update_interval();
    timing.waiting_for_scene = waiting_for_scene_;
    timing.retry_seconds = profile.Get(profile::kServerRetrySeconds);
    if (IsUpdateDue(timing)) StartUpdateRun(now);
}

void SSWnd::StartUpdateRun(int64_t now) {
    app_.controller().Stop(false);
    if (app_.controller().Start(app_.base_url())) last_run_start_ = now;
}

void SSWnd::PaintProgress() {
    app_.MirrorDownloadProgress();
    const CDownloadProgressScreen& p = app_.progress();
    DrawOnBuffer(BackBuffer().bounds(), [&](Surface& surface) {
        QImage image = ImageOf(surface);
        QPainter painter(&image);
        const int w = surface.width(), h = surface.height();
        painter.fillRect(0, 0, w, h, Qt::black);
        const QColor yellow(255, 255, 50), red(255, 0, 0);
        auto line = [&](const QString& text, const QFont& font, int offset, const QColor& colour) {
            painter.setFont(font);
            painter.setPen(colour);
            const QFontMetrics m(font);
            const QRect r = m.boundingRect(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, text);
            painter.drawText(
                QRect(w / 2 - r.width() / 2, h / 2 - r.height() / 2 + offset, r.width(), r.height()),
                Qt::AlignLeft | Qt::AlignTop, text);
        };
        QFont title("Verdana"), subtitle("Verdana"), text("Arial");
        title.setPointSize(25);
        subtitle.setPointSize(20);
        text.setPointSize(15);
        line(CDownloadProgressScreen::TitleText(), title, -100, yellow);
        line(CDownloadProgressScreen::SubtitleText(), subtitle, -20, yellow);
        line(QString::fromStdString(p.PercentText()), text, 90, yellow);
        line(QString::fromStdString(p.ObjectText()), text, 200, yellow);
        const std::string status = p.StatusText();
        if (!status.empty()) line(QString::fromStdString(status), text, 230, red);
        auto bar = [&](int top, int length) {
            const int left = w / 2 - CDownloadProgressScreen::kBarWidth / 2;
            painter.setPen(QColor(255, 255, 255));
            painter.drawRect(left, top, CDownloadProgressScreen::kBarWidth - 1,
                             CDownloadProgressScreen::kBarHeight - 1);
            if (length > 0)
                painter.fillRect(left, top + 1, length, CDownloadProgressScreen::kBarHeight - 2, red);
        };
        bar(h / 2 + 25, p.ObjectBarLength());
        bar(h / 2 + 125, p.ByteBarLength());
    });
}

}  // namespace skenvara
