#include "builder/preview/client_test_wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "builder/controls/builder_string.h"
#include "builder/preview/preview_toolbar.h"
#include "builder/profile/builder_services.h"
#include "engine/base/environment.h"
#include "engine/player/scene_thread.h"
#include "engine/scene/command_registry.h"
#include "platform/audio/sound_output.h"
#include "platform/canvas/colour.h"
#include "platform/canvas/surface_image.h"

namespace skenvara {

namespace {

// How often a join looks for calls that the ending player waits for.
constexpr int kJoinPollMs = 5;

struct CommandInfo {
    CClientTestWnd::Command id;
    const char* name;
    QKeySequence keys;
    PreviewToolbar::Image image;
    bool separator_before;
};

const CommandInfo kCommands[] = {
    {CClientTestWnd::kGo, "Go", QKeySequence(Qt::CTRL | Qt::Key_G), PreviewToolbar::kImageGo, false},
    {CClientTestWnd::kStep, "Step By Step", QKeySequence(Qt::Key_F5), PreviewToolbar::kImageStep, false},
    {CClientTestWnd::kPause, "Pause", QKeySequence(Qt::CTRL | Qt::Key_P), PreviewToolbar::kImagePause, false},
    {CClientTestWnd::kStop, "Stop", QKeySequence(Qt::CTRL | Qt::Key_S), PreviewToolbar::kImageStop, false},
    {CClientTestWnd::kSound, "Sound", QKeySequence(Qt::CTRL | Qt::Key_F8), PreviewToolbar::kImageSound, true},
    // Escape is handled with the exit keys, ahead of every shortcut.
    {CClientTestWnd::kExit, "Exit", QKeySequence(), PreviewToolbar::kImageExit, true},
    {CClientTestWnd::kKeepVisible, "Keep Visible", QKeySequence(Qt::CTRL | Qt::Key_V),
     PreviewToolbar::kImagePin, true},
};

QColor QColorOf(ColorRef colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

Size BackBufferSizeForScreen() {
    const Size screen = Env().ScreenSize();
    return Size{std::clamp(screen.cx, 1, Surface::kMaxDimension),
                std::clamp(screen.cy, 1, Surface::kMaxDimension)};
}

}  // namespace

CClientTestWnd::CClientTestWnd(CCommandRegistry& scene, BuilderSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      BackBufferWindow(BackBufferSizeForScreen().cx, BackBufferSizeForScreen().cy),
      scene_(scene),
      settings_(settings) {
    setWindowTitle(QStringLiteral("Preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The editor stays disabled while its scene plays here.
    if (parent) setWindowModality(Qt::WindowModal);
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, BackBuffer().width(), BackBuffer().height()));

    connect(this, &CClientTestWnd::exitUrlArmed, this, &CClientTestWnd::OnExitUrlArmed, Qt::QueuedConnection);

    toolbar_ = new PreviewToolbar(this);
    toolbar_->setWindowTitle(windowTitle());
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        const CommandInfo& info = kCommands[i];
        auto* act = new QAction(PreviewToolbar::ImageIcon(info.image), QString::fromUtf8(info.name), this);
        // The string is "status text\ntool tip".
        const QString text = BuilderString(info.id);
        const qsizetype newline = text.indexOf('\n');
        act->setStatusTip(newline < 0 ? text : text.left(newline));
        act->setToolTip(newline < 0 ? text : text.mid(newline + 1));
        act->setShortcut(info.keys);
        act->setShortcutContext(Qt::WindowShortcut);
        act->setData(static_cast<int>(info.id));
        addAction(act);  // the accelerators work while the toolbar is hidden
        if (info.separator_before) toolbar_->bar()->addSeparator();
        toolbar_->bar()->addAction(act);
        if (QToolButton* button = toolbar_->button(act)) button->setFocusPolicy(Qt::NoFocus);
        actions_[i] = act;
    }
    action(kKeepVisible)->setCheckable(true);
    connect(action(kGo), &QAction::triggered, this, [this] { Go(); });
    connect(action(kStep), &QAction::triggered, this, [this] { Step(); });
    connect(action(kPause), &QAction::triggered, this, &CClientTestWnd::Pause);
    connect(action(kStop), &QAction::triggered, this, &CClientTestWnd::Stop);
    connect(action(kSound), &QAction::triggered, this, &CClientTestWnd::StopSounds);
    connect(action(kExit), &QAction::triggered, this, &CClientTestWnd::Exit);
    connect(action(kKeepVisible), &QAction::triggered, this, &CClientTestWnd::ToggleKeepVisible);

    toolbar_->adjustSize();
    toolbar_->show();
    // The new toolbar is shown, so this turns keep-visible on: a preview starts with it on.
    ToggleKeepVisible();
    PlaceToolbar();
    SetToolbarShown(scene_.GetOptions().show_preview_toolbar == 1);
    UpdateActions();

    connect(&timer_, &QTimer::timeout, this, &CClientTestWnd::OnTimer);
    timer_.start(kPresentMs);
}

CClientTestWnd::~CClientTestWnd() {
    timer_.stop();
    if (player_) JoinPlayer();
    if (!closing_) SaveToolbarPlace();
}

QAction* CClientTestWnd::action(Command id) const {
    const int index = static_cast<int>(id) - kGo;
    return index >= 0 && index < kCommandCount ? actions_[static_cast<size_t>(index)] : nullptr;
}

bool CClientTestWnd::toolbar_shown() const {
    return !toolbar_->isHidden();
}

// --- the player's side -------------------------------------------------------------------------------

void CClientTestWnd::PixelsChanged(const Rect&) {
    dirty_.store(true, std::memory_order_relaxed);
}

void CClientTestWnd::SetExitUrl(const std::string& url, int key_mode) {
    emit exitUrlArmed(current_play_.load(), QString::fromStdString(url), key_mode);
}

void CClientTestWnd::ClearExitUrl() {
    emit exitUrlArmed(current_play_.load(), QString(), -1);
}

void CClientTestWnd::Beep() {
    pending_beeps_.fetch_add(1, std::memory_order_relaxed);
}

// --- the GUI's side ----------------------------------------------------------------------------------

void CClientTestWnd::OnExitUrlArmed(quint64 play, const QString& url, int key_mode) {
    // A stopped play's last words are dropped; a play that ended by itself keeps its URL armed, as the
    // screen saver keeps it after its last command.
    if (play == 0 || play != play_) return;
    const bool armed = key_mode >= 0 && key_mode <= 3;
    armed_url_ = armed ? url : QString();
    armed_key_mode_ = armed ? key_mode : -1;
}

bool CClientTestWnd::CheckScene() {
    // Every play starts from a clean scene: the checks number the list, find the loops, reset their
    // counts and forget what an earlier play showed.
    CCommandList& list = scene_.GetCommandList();
    return list.CheckAll() == list.size();
}

bool CClientTestWnd::Play(bool step) {
    if (closing_ || joining_) return false;
    if (player_ && player_->IsFinished()) OnThreadFinished();
    if (player_) {
        player_->SetStepMode(step);
        player_->Continue();
    } else {
        // A new play starts on a clean window: the last play's page goes.
        kept_page_.KillPage();
        if (!CheckScene()) return false;
        const CBuilderOptions& options = scene_.GetOptions();
        PlayerSettings settings;
        settings.wait_slice_ms = options.WaitSliceMs();
        settings.beep_interval_ms = options.beep_interval;
        PlayerHosts hosts;
        hosts.sound = &SoundOutput::Process();
        hosts.web = web_hosts_.get();
        auto player = std::make_unique<CSceneThread>(*this, scene_.GetCommandList(), settings, hosts);
        player->SetStepMode(step);
        play_ = ++plays_started_;
        current_play_.store(play_);
        armed_url_.clear();
        armed_key_mode_ = -1;
        if (!player->Start()) {
            play_ = 0;
            UpdateActions();
            return false;
        }
        player_ = std::move(player);
    }
    if (!keep_visible_ && toolbar_shown()) SetToolbarShown(false);
    UpdateActions();
    return true;
}

void CClientTestWnd::Pause() {
    if (player_) player_->RequestPause();
}

void CClientTestWnd::Stop() {
    if (joining_) return;
    if (!player_) {
        kept_page_.KillPage();
        UpdateActions();
        return;
    }
    // Whatever the stopped play's Url command armed goes with it.
    play_ = 0;
    armed_url_.clear();
    armed_key_mode_ = -1;
    EndPlay(false);
}

void CClientTestWnd::OnThreadFinished() {
    if (player_ && !joining_) EndPlay(true);
}

void CClientTestWnd::EndPlay(bool keep_page) {
    // The one place a player ends: it is stopped (a no-op when it has finished) and joined here.
    JoinPlayer(keep_page);
    // What the player handed over before it ended is settled before anyone hears of the end.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!keep_visible_ && !toolbar_shown()) SetToolbarShown(true);
    UpdateActions();
    emit playFinished();
}

void CClientTestWnd::JoinPlayer(bool keep_page) {
    // A player can be waiting for this thread: the builder's notifier shows a player's message as a call
    // queued to the application object and blocks the player until it has run. Such calls are served
    // here until the player has ended; a bare join would wait for a thread that waits for it. Whatever
    // they run meanwhile (a message box's own loop) finds the play already ending.
    joining_ = true;
    player_->stop_event().Set();
    if (QCoreApplication* app = QCoreApplication::instance())
        while (!player_->WaitFinished(kJoinPollMs)) QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    // The player has finished, so its page may change hands here, before the kill would close it.
    if (keep_page) player_->pages().HandPageTo(kept_page_);
    player_->Kill();
    player_.reset();
    joining_ = false;
}

void CClientTestWnd::StopSounds() {
    if (player_) player_->SilenceSounds();
    if (sound_stopper_) sound_stopper_();
}

void CClientTestWnd::ToggleKeepVisible() {
    if (toolbar_shown()) {
        keep_visible_ = !keep_visible_;
        QAction* act = action(kKeepVisible);
        act->setIcon(PreviewToolbar::ImageIcon(keep_visible_ ? PreviewToolbar::kImagePinned
                                                             : PreviewToolbar::kImagePin));
        act->setChecked(keep_visible_);
    } else {
        SetToolbarShown(true);
        action(kKeepVisible)->setChecked(keep_visible_);
    }
}

void CClientTestWnd::UpdateActions() {
    const bool playing = player_ != nullptr;
    action(kPause)->setEnabled(playing);
    // Stop also closes the page that an ended play left.
    action(kStop)->setEnabled(playing || kept_page_.page() != nullptr);
}

void CClientTestWnd::SetToolbarShown(bool shown) {
    toolbar_->setVisible(shown);
    if (shown) toolbar_->raise();
}

void CClientTestWnd::OnTimer() {
    // The flag is cleared before the region is taken: a change after this point sets it again.
    if (dirty_.exchange(false, std::memory_order_relaxed)) {
        QRegion region;
        for (const Rect& r : TakeChanged()) region += QRect(r.left, r.top, r.Width(), r.Height());
        if (!region.isEmpty()) update(region);
    }
    if (pending_beeps_.exchange(0, std::memory_order_relaxed) > 0) QApplication::beep();
    if (player_ && player_->IsFinished()) OnThreadFinished();
}

void CClientTestWnd::OnExit() {
    if (armed_key_mode_ != -1 && exit_key_) emit exitUrlRequested(armed_url_);
    exit_key_ = false;
    close();
}

bool CClientTestWnd::IsPreviewKey(int key) const {
    const int m = armed_key_mode_;
    switch (key) {
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return m == 0 || m == 3;
        case Qt::Key_F12:
            return m == 1 || m == 3;
        case Qt::Key_Space:
            return m == 2 || m == 3;
        default:
            return false;
    }
}

bool CClientTestWnd::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Escape and the armed exit keys come before the toolbar's accelerators.
            if (IsPreviewKey(static_cast<QKeyEvent*>(event)->key())) {
                event->accept();
                return true;
            }
            break;
        case QEvent::Show:
            closing_ = false;
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void CClientTestWnd::keyPressEvent(QKeyEvent* event) {
    if (closing_ || !IsPreviewKey(event->key())) return QWidget::keyPressEvent(event);
    event->accept();
    if (event->key() == Qt::Key_Escape) {
        // Escape never opens the URL.
        if (!event->isAutoRepeat()) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    exit_key_ = true;
    OnExit();
}

void CClientTestWnd::paintEvent(QPaintEvent* event) {
    // The pixels asked for (what changed, or what was exposed) are copied out under the guard and drawn
    // after it, so that the player never waits for the toolkit's painting (which may hand the work to
    // threads of its own).
    const QRect buffer(0, 0, BackBuffer().width(), BackBuffer().height());
    const QRegion region = event->region().intersected(buffer);
    std::vector<Rect> areas;
    areas.reserve(static_cast<size_t>(region.rectCount()));
    for (const QRect& r : region) areas.push_back(Rect::FromSize(r.x(), r.y(), r.width(), r.height()));
    const QImage frame = ImageOf(CopyForPresent(areas));
    const QColor colour = QColorOf(GetColour());
    QPainter painter(this);
    for (const QRect& r : region) painter.drawImage(r.topLeft(), frame, r);
    if (width() > buffer.width())
        painter.fillRect(buffer.width(), 0, width() - buffer.width(), height(), colour);
    if (height() > buffer.height())
        painter.fillRect(0, buffer.height(), buffer.width(), height() - buffer.height(), colour);
    ++presented_;
}

void CClientTestWnd::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        Stop();
        SaveToolbarPlace();
        if (QWidget* editor = parentWidget()) {
            editor->window()->raise();
            editor->window()->activateWindow();
        }
    }
    event->accept();
}

void CClientTestWnd::PlaceToolbar() {
    toolbar_->adjustSize();
    BuilderSettings& settings = settings_;
    if (settings.Get(setting::kPreviewBarId) != 0) {
        // Where the user left it, kept on this screen.
        toolbar_->MoveInside(
            QPoint(settings.Get(setting::kPreviewBarX), settings.Get(setting::kPreviewBarY)));
        return;
    }
    // The first preview ever: top right, one toolbar height below the top.
    const int w = toolbar_->width();
    const int h = toolbar_->height();
    toolbar_->MoveInside(QPoint(width() - w - 2 * h, h));
    SaveToolbarPlace();
}

void CClientTestWnd::SaveToolbarPlace() {
    BuilderSettings& settings = settings_;
    settings.Set(setting::kPreviewBarId, kToolbarBarId);
    settings.Set(setting::kPreviewBarX, toolbar_->x());
    settings.Set(setting::kPreviewBarY, toolbar_->y());
}

}  // namespace skenvara
