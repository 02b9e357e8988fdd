#pragma once
// The Flash control: a web view whose page runs Ruffle on one movie. Ruffle tells the movie's size, rate
// and frame count once it has read it, and nothing about the frame it shows, so the frame number comes
// from the clock: the last frame is reached frame count / frame rate after the first one was drawn.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWebEngineView>
#include <functional>

#include "web/flash_control.h"

namespace skenvara {

class CShockwaveFlash : public QWebEngineView, public FlashControl {
    Q_OBJECT
public:
    CShockwaveFlash() = default;

    QWidget* widget() override { return this; }
    bool Create(const QRect& rect, QWidget* parent) override;
    // 0 until the movie has been read.
    long GetTotalFrames() const { return metadata_.frames; }
    void SetLoop(bool loop) override { loop_ = loop; }
    void SetMovie(const QString& path) override { movie_ = path; }
    // The frame the movie has reached by the clock (the last one from frame count / rate on, unless
    // looping); 0 before the movie was read.
    long GetFrameNum() const;
    void Play() override;
    void Stop() override;
    void SetMenu(bool on) override { setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu); }
    void OnMovieRead(std::function<void()> handler) override {
        connect(this, &CShockwaveFlash::movieRead, this, std::move(handler));
    }

    void SetMuted(bool muted);
    const FlashMetadata& metadata() const override { return metadata_; }
    // Whether the movie's first frame has been drawn.
    bool drawn() const { return clock_.isValid(); }
    // Whether Ruffle reported that the movie cannot be played.
    bool failed() const { return failed_; }

signals:
    // The movie has been read (its size, rate and frame count are known).
    void movieRead();
    // After movieRead: the movie's first frame has been drawn; the frames count from here.
    void firstFrameDrawn();
    void movieFailed();

private:
    void OnTitle(const QString& title);

    QPointer<QWebEnginePage> page_;
    QString movie_;
    bool loop_ = false;
    bool muted_ = false;
    bool failed_ = false;
    bool read_ = false;
    FlashMetadata metadata_;
    QElapsedTimer clock_;
};

}  // namespace skenvara
