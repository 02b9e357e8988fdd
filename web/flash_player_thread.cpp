#include "web/flash_player_thread.h"

#include <QFile>

#include "engine/painting/host_rect.h"

namespace skenvara {

bool CFlashHostWnd::CreateHost(const QRect& rect, QWidget* parent, int play_time, bool enabled) {
    setParent(parent);
    setGeometry(rect);
    setEnabled(enabled);
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    setFocusPolicy(Qt::NoFocus);
    auto* flash = new CShockwaveFlash;
    if (!flash->Create(QRect(QPoint(0, 0), rect.size()), this)) {
        delete flash;
        close();
        return false;
    }
    flash_ = flash;
    flash->SetMenu(false);
    play_time_ = play_time;
    if (rect.isEmpty()) {
        // A movie without a readable size in its header gets the size Ruffle reads.
        // The size is the movie's word: kept near the window like every scene rectangle, and no larger.
        connect(flash, &CShockwaveFlash::movieRead, this, [this] {
            const FlashMetadata& m = flash_->metadata();
            const QSize area = parentWidget() ? parentWidget()->size() : QSize();
            const Size window{area.width(), area.height()};
            const Rect r = NoLargerThanWindow(HostRect(x(), y(), m.width, m.height, window), window);
            setGeometry(r.left, r.top, r.Width(), r.Height());
            flash_->setGeometry(0, 0, r.Width(), r.Height());
        });
    }
    // The host paints nothing of its own, and the control is see-through until the movie's first frame:
    // the scene shows through both until the movie draws.
    show();
    flash->show();
    return true;
}

void CFlashHostWnd::StartMovie(const QString& path, bool loop) {
    flash_->SetMovie(path);
    flash_->SetLoop(loop);
    flash_->Play();
    if (play_time_ > 0) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &CFlashHostWnd::OnTimer);
        // The play time counts from the movie's first frame on the screen, as its frames do: Ruffle
        // takes seconds to load on a busy machine, which would eat a short play time before anything
        // shows.
        connect(flash_, &CShockwaveFlash::firstFrameDrawn, &timer_, [this] { timer_.start(play_time_); });
    }
}

void CFlashHostWnd::OnTimer() {
    if (flash_) flash_->Stop();
    emit flashDone();
}

CFlashPlayerThread::CFlashPlayerThread(QWidget* parent, std::shared_ptr<ManualResetEvent> ended,
                                       int play_time)
    : parent_(parent), ended_(std::move(ended)), play_time_(play_time) {}

CFlashPlayerThread::~CFlashPlayerThread() {
    delete host_.data();
    ExitInstance();
}

bool CFlashPlayerThread::InitInstance() {
    auto* host = new CFlashHostWnd;
    if (!parent_ || !host->CreateHost(rect, parent_, play_time_, enabled)) {
        delete host;
        Stop();
        return false;
    }
    host_ = host;
    host->control()->SetMuted(muted);
    connect(
        host, &CFlashHostWnd::flashDone, this, [this] { PreTranslateMessage(true); }, Qt::QueuedConnection);
    connect(host->control(), &CShockwaveFlash::movieFailed, this, &CFlashPlayerThread::Stop);
    host->StartMovie(movie_path, loop);
    connect(&poll_, &QTimer::timeout, this, [this] { PreTranslateMessage(false); });
    poll_.start(kFramePollMs);
    if ((!timed && !loop) || play_time_ > 0) {
        // Bounded: a movie Ruffle never reads or draws would otherwise hold a waiting scene for ever (its
        // last frame or its play time never comes).
        read_limit_.setSingleShot(true);
        connect(&read_limit_, &QTimer::timeout, this, [this] {
            if (host_ && !host_->control()->drawn()) Stop();
        });
        read_limit_.start(kReadLimitMs);
    }
    return true;
}

void CFlashPlayerThread::PreTranslateMessage(bool flash_done) {
    if (stopped_ || !host_) return;
    if (timed) {
        if (flash_done) Stop();
        return;
    }
    if (loop) return;
    CShockwaveFlash* flash = host_->control();
    const long total = flash->GetTotalFrames();
    // Not before the first frame is on the screen: a one-frame movie would otherwise end unseen.
    if (total > 0 && flash->drawn() && total == flash->GetFrameNum() + 1) Stop();
}

void CFlashPlayerThread::Stop() {
    if (stopped_) return;
    stopped_ = true;
    poll_.stop();
    read_limit_.stop();
    if (host_) {
        if (host_->control()) host_->control()->Stop();
        host_->close();
        host_->deleteLater();
    }
    // The window goes first; the file and the player's signal follow once it has.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ExitInstance();
            deleteLater();
        },
        Qt::QueuedConnection);
}

void CFlashPlayerThread::ExitInstance() {
    if (exited_) return;
    exited_ = true;
    // Looping or not, the file is of no more use once the window has gone.
    if (!movie_path.isEmpty()) QFile::remove(movie_path);
    if (ended_) ended_->Set();
}

}  // namespace skenvara
