#pragma once
// The preview of a video or Flash media: a small modal window that plays the media from a file of its own
// in the private temporary folder. A video plays once on a player window sized to the video, through the
// same video window the scene player uses; a Flash movie loops in the Flash control at its frame size.
// The file exists from Prepare to the end of the dialog, however the dialog ends.
//
// Threads: the video plays on its playback's thread, which draws only into the view's buffer; the view
// presents on the GUI thread. The video window is closed (its thread joined) before the view goes.
#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>

#include "engine/painting/back_buffer_window.h"

namespace skenvara {

class BuilderServices;
class CMedia;
class CPlayerWnd;
class FlashControl;
class SoundOutput;

// The window the preview's video is shown on: the video's own size, presenting what the player changed.
class MediaPreviewView : public QWidget, public BackBufferWindow {
    Q_OBJECT
public:
    MediaPreviewView(int width, int height, QWidget* parent);

    void SetExitUrl(const std::string&, int) override {}
    void ClearExitUrl() override {}
    // How many times the view painted a picture of the video.
    int pictures_presented() const { return pictures_presented_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PixelsChanged(const Rect& changed) override;
    void Present();

    std::atomic<bool> present_pending_{false};
    int pictures_presented_ = 0;
};

class CMediaPreviewDlg : public QDialog {
    Q_OBJECT
public:
    // The id of the Flash control.
    static constexpr int kFlashControlId = 1425;

    // `kind` is the media kind the dialog shows (kMediaAvi or kMediaFlash); a video's sound plays on
    // `output`.
    CMediaPreviewDlg(int kind, SoundOutput* output, QWidget* parent = nullptr);
    // Stops the media and deletes the file.
    ~CMediaPreviewDlg() override;

    // Writes the media to the dialog's file and makes the window that plays it. False for another kind,
    // and, after a message, when the file cannot be written, the video cannot be played or no Flash
    // player is installed; nothing is left behind then.
    bool Prepare(const CMedia& media);
    int DoModal() { return exec(); }

    const std::string& media_path() const { return path_; }
    MediaPreviewView* video_view() const { return view_; }
    // The Flash control while it lives; null for a video, or once it has gone.
    FlashControl* flash() const;

    // Shows `media` modally, its sound on the services' output; the program's media previewer.
    static bool Preview(BuilderServices& services, const CMedia& media, QWidget* parent);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool PrepareVideo();
    bool PrepareFlash(const CMedia& media);
    // Fits the dialog's client area to `size`, within the screen for a movie.
    void FitTo(QSize size, bool within_screen);
    // Stops what plays and deletes the file; safe more than once.
    void Finish();

    const int kind_;
    SoundOutput* output_;
    std::string path_;
    std::unique_ptr<CPlayerWnd> player_;
    QPointer<MediaPreviewView> view_;
    // The Flash control and its view, which the dialog owns: the control is used only while the view lives.
    FlashControl* flash_ = nullptr;
    QPointer<QWidget> flash_view_;
    bool started_ = false;
};

}  // namespace skenvara
