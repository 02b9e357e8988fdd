#include "builder/dialogs/media/media_preview_dialog.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QShortcut>

#include "builder/controls/builder_string.h"
#include "builder/dialogs/media/media_hosts.h"
#include "engine/base/notifier.h"
#include "engine/commands/media.h"
#include "engine/media/player_wnd.h"
#include "engine/pages/flash_header.h"
#include "platform/canvas/surface_image.h"
#include "platform/util/data_files.h"
#include "platform/util/ruffle_location.h"
#include "platform/video/video_file.h"
#include "resources/string_ids.h"
#include "web/flash_control.h"
#include "web/make_web_hosts.h"
#include "web/web_engine_refusal.h"

namespace skenvara {

namespace {

// The stage size most movies are made with; a movie whose header gives no size starts at it and takes
// its own size once the player has read it.
constexpr QSize kDefaultMovieSize(550, 400);

void ShowBadVideo(const std::string& detail) {
    ShowStopMessage(BuilderString(strings::builder::kMediaPreviewBadVideo)
                        .arg(QString::fromStdString(detail))
                        .toStdString());
}

}  // namespace

MediaPreviewView::MediaPreviewView(int width, int height, QWidget* parent)
    : QWidget(parent), BackBufferWindow(width, height) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(0, 0, width, height);
}

void MediaPreviewView::PixelsChanged(const Rect&) {
    // One queued present at a time: the changed region gathers the pictures shown meanwhile.
    if (present_pending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this, [this] { Present(); }, Qt::QueuedConnection);
}

void MediaPreviewView::Present() {
    // Cleared before the region is taken: a later picture schedules the next present.
    present_pending_.store(false);
    QRegion region;
    for (const Rect& r : TakeChanged()) region += QRect(r.left, r.top, r.Width(), r.Height());
    if (!region.isEmpty()) update(region);
}

void MediaPreviewView::paintEvent(QPaintEvent* event) {
    // Painting is a copy into the backing store, so it runs under the buffer's guard: the video's thread
    // waits for one copy at most.
    QPainter painter(this);
    bool picture = false;
    PaintFromBuffer([&](const Surface& layer, Point at) {
        if (&layer != &BackBuffer()) picture = true;
        const QImage image = ImageOf(layer);
        const QRect place(at.x, at.y, layer.width(), layer.height());
        for (const QRect& asked : event->region()) {
            const QRect r = asked.intersected(place);
            if (!r.isEmpty()) painter.drawImage(r.topLeft(), image, r.translated(-at.x, -at.y));
        }
    });
    if (picture) ++pictures_presented_;
}

CMediaPreviewDlg::CMediaPreviewDlg(int kind, SoundOutput* output, QWidget* parent)
    : QDialog(parent), kind_(kind), output_(output) {
    setWindowTitle(BuilderString(strings::builder::kMediaPreviewCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The Flash control takes the focus and every key pressed in it, so the dialog's own Escape never
    // sees the key: a window-wide shortcut closes it, as Escape closes the video preview.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
}

CMediaPreviewDlg::~CMediaPreviewDlg() {
    Finish();
}

FlashControl* CMediaPreviewDlg::flash() const {
    return flash_view_ ? flash_ : nullptr;
}

bool CMediaPreviewDlg::Preview(BuilderServices& services, const CMedia& media, QWidget* parent) {
    CMediaPreviewDlg d(media.kind, DialogSoundOutput(services), parent);
    if (!d.Prepare(media)) return false;
    d.DoModal();
    return true;
}

bool CMediaPreviewDlg::Prepare(const CMedia& media) {
    if (kind_ != media.kind || !path_.empty()) return false;
    const char* extension = nullptr;
    if (kind_ == kMediaAvi) {
        extension = ".avi";
    } else if (kind_ == kMediaFlash) {
        // Said before anything is written: without a player there is nothing to show.
        if (!IsRuffleThere()) {
            ShowStopMessage(LoadString(strings::builder::kMediaPreviewNoFlash));
            return false;
        }
        if (WebEngineRefusedHere()) {
            GetNotifier().MessageBox(LoadString(strings::builder::kPagesNotShownAsRoot),
                                     MessageIcon::Exclamation, MessageButtons::Ok);
            return false;
        }
        extension = ".swf";
    } else {
        return false;
    }
    // Written once, with the extension the player goes by.
    TempDataFileResult file = WriteTempDataFile(media.data, extension);
    if (!file.ok) {
        ShowStopMessage(file.message);
        return false;
    }
    path_ = std::move(file.path);
    const bool ready = kind_ == kMediaAvi ? PrepareVideo() : PrepareFlash(media);
    if (!ready) {
        Finish();
        delete view_.data();
        delete flash_view_.data();
    }
    return ready;
}

bool CMediaPreviewDlg::PrepareVideo() {
    // The view's buffer is the video's size, so the size is read before the video window is made on it.
    Size size;
    {
        VideoFile probe;
        if (!probe.Open(path_)) {
            ShowBadVideo(probe.error());
            return false;
        }
        size = Size{probe.width(), probe.height()};
    }
    view_ = new MediaPreviewView(size.cx, size.cy, this);
    player_ = std::make_unique<CPlayerWnd>(output_);
    player_->Create(*view_);
    player_->OnCommand(PlayerCommand::Open(path_));
    const Size natural = player_->GetAVISize();
    if (natural.cx != size.cx || natural.cy != size.cy) {
        ShowBadVideo("");
        return false;
    }
    FitTo(QSize(natural.cx, natural.cy), false);
    return true;
}

bool CMediaPreviewDlg::PrepareFlash(const CMedia& media) {
    const std::optional<FlashFrameSize> frame = ReadFlashFrameSize(media.data);
    const bool sized = frame && frame->width > 0 && frame->height > 0;
    const QSize size = sized ? QSize(frame->width, frame->height) : kDefaultMovieSize;
    FlashControl* flash = MakeFlashControl();
    if (flash) flash->widget()->setObjectName(QStringLiteral("control%1").arg(kFlashControlId));
    if (!flash || !flash->Create(QRect(QPoint(0, 0), size), this)) {
        if (flash) delete flash->widget();
        ShowStopMessage(LoadString(strings::builder::kMediaPreviewNoFlash));
        return false;
    }
    flash_ = flash;
    flash_view_ = flash->widget();
    if (!sized)
        flash->OnMovieRead([this] {
            const FlashMetadata& m = flash_->metadata();
            if (m.width > 0 && m.height > 0) FitTo(QSize(m.width, m.height), true);
        });
    flash->SetMovie(QString::fromStdString(path_));
    flash->SetLoop(true);
    flash->SetMenu(false);
    FitTo(size, true);
    return true;
}

void CMediaPreviewDlg::FitTo(QSize size, bool within_screen) {
    if (within_screen) {
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) size = size.boundedTo(screen->availableGeometry().size());
    }
    if (view_) view_->setGeometry(QRect(QPoint(0, 0), size));
    if (flash_view_) flash_view_->setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);
}

void CMediaPreviewDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    if (player_) {
        player_->OnCommand(PlayerCommand::SetPos(Point{0, 0}));
        player_->OnCommand(PlayerCommand::Play(1));
    }
    if (flash_view_) {
        flash_view_->setEnabled(true);
        flash_view_->show();
        flash_->Play();
    }
}

void CMediaPreviewDlg::done(int result) {
    Finish();
    QDialog::done(result);
}

void CMediaPreviewDlg::Finish() {
    if (player_) {
        player_->OnCommand(PlayerCommand::Plain(ID_PLAYER_STOP));
        player_->OnCommand(PlayerCommand::Plain(ID_PLAYER_CLOSE));
        // Joins the video's thread before the view it draws on can go.
        player_.reset();
    }
    if (flash_view_) flash_->Stop();
    if (!path_.empty()) {
        ::unlink(path_.c_str());
        path_.clear();
    }
}

}  // namespace skenvara
