#pragma once
// A Flash movie over the player's window: CFlashHostWnd is the child window with the Flash control at the
// movie's rectangle; CFlashPlayerThread starts the movie, ends it at its last frame or its play time or
// on Stop, deletes its file and tells the player. Both live on the GUI thread, where the web engine runs;
// the player reaches them only through queued calls (window_web_hosts.h).
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/sync/event.h"
#include "web/shockwave_flash.h"

namespace skenvara {

class CFlashHostWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerFlash = 54321;

    CFlashHostWnd() = default;

    // Makes the window and its control at `rect` on `parent`; an empty rectangle takes the movie's own
    // size once it is read. False when either cannot be made (the window is then closed).
    bool CreateHost(const QRect& rect, QWidget* parent, int play_time, bool enabled);
    void StartMovie(const QString& path, bool loop);
    CShockwaveFlash* control() const { return flash_; }

signals:
    // The play time has run out (the control is stopped).
    void flashDone();

protected:
    void OnTimer();

private:
    QPointer<CShockwaveFlash> flash_;
    int play_time_ = -1;
    QTimer timer_;
};

class CFlashPlayerThread : public QObject {
    Q_OBJECT
public:
    // A movie that should end by itself (at its last frame or its play time) and has not drawn its first
    // frame in this time ends, so that nothing waits for it for ever.
    static constexpr int kReadLimitMs = 30000;
    static constexpr int kFramePollMs = 10;

    // `ended` is set when the movie has ended and its file is gone.
    CFlashPlayerThread(QWidget* parent, std::shared_ptr<ManualResetEvent> ended, int play_time);
    ~CFlashPlayerThread() override;

    bool InitInstance();
    // Ends the movie and the host: the window closes, the file goes, `ended` is set and the object
    // deletes itself. Safe more than once.
    void Stop();
    CFlashHostWnd* host() const { return host_; }

    bool loop = false;
    bool wait = false;
    bool timed = false;
    QString movie_path;
    QRect rect;
    bool enabled = false;
    bool muted = false;

protected:
    // Looks at the movie after each frame poll and when the play time has run out.
    void PreTranslateMessage(bool flash_done);
    void ExitInstance();

private:
    QPointer<QWidget> parent_;
    std::shared_ptr<ManualResetEvent> ended_;
    int play_time_;
    bool stopped_ = false;
    bool exited_ = false;
    QPointer<CFlashHostWnd> host_;
    QTimer poll_;
    QTimer read_limit_;
};

}  // namespace skenvara
