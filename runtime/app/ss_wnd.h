#pragma once
// The saver window of run mode: the scene player draws into its back buffer from its own thread, the
// window presents what changed on the GUI thread, ends the saver by its exit rules, keeps the exit URL,
// drives the update check of the web player types and tears the player down when it closes.
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/media/mci_device.h"
#include "engine/painting/back_buffer_window.h"
#include "platform/sync/event.h"
#include "runtime/app/shm_presenter.h"
#include "runtime/saver/saver_rules.h"
#include "web/make_web_hosts.h"

namespace skenvara {

class CRuntimeApp;

class SSWnd : public QWidget, public BackBufferWindow, public MciNotifyTarget {
    Q_OBJECT
public:
    static constexpr int kUpdateTimerMs = 5000;
    static constexpr int kProgressPaintMs = 500;

    // `size` is the back buffer's (the screen area the scene plays on). `inputs` false: the window of a
    // screen saver daemon, which ends the saver itself.
    SSWnd(CRuntimeApp& app, bool download_first, QSize size, ExitProfile profile, bool inputs);
    ~SSWnd() override;

    void SetExitUrl(const std::string& url, int key_mode) override;
    void ClearExitUrl() override;
    // The end of a MIDI play, on the sound output's thread: answered on the GUI thread, where the player's
    // MIDI device plays a looping song again or lets its player go on.
    void OnMciNotify(uint32_t device_id, uint32_t code) override;

    // Shows the exit button of the presentation type (when play starts).
    void ShowExitButton();
    // The update run found a scene in a newer format than this program reads.
    void CloseForNewerFormat();
    // The update run moved to another folder: the next timer tick starts a run at once.
    void RequestDownloadFirst() { download_first_ = true; }
    // The page and Flash hosts over this window, made with `options` on first use; they outlive every
    // player of the window.
    WebHosts* web_hosts(const WebHostOptions& options);
    // Stops painting the download screen once a scene plays.
    void SetDownloadWait(bool on);

    // Windows virtual-key number of a toolkit key; 0 for keys without one.
    static int VirtualKeyOf(int qt_key);
    // How many frames were presented (the first marks the start-up time), and how many pixels they
    // covered in all.
    int presented() const { return presented_.load(); }
    int64_t presented_pixels() const { return presented_pixels_.load(); }

    // Nothing paints on the window itself: while presenting directly the toolkit asks for no engine.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void PixelsChanged(const Rect& changed) override;
    void SchedulePresent();
    void Present();
    // Puts `changed` on the window without the toolkit's paint cycle; false where that cannot be done
    // (now: the window is not mapped yet; for good: StopPresentingDirectly, and the toolkit presents).
    bool PresentDirectly(const std::vector<Rect>& changed);
    // For good: the toolkit presents from now on through its backing store, beginning with the whole
    // window.
    void StopPresentingDirectly();
    void RequestClose();
    // The exit rules for the user's input, wherever it arrived: from the toolkit here, or held by the
    // program's exit watch and judged on its thread. Each returns true when the saver is to end.
    bool KeyCloses(int vk, bool alt);
    bool MoveCloses(int x, int y);
    bool ButtonCloses(bool double_click);
    void OnKey(QKeyEvent* event);
    // A full-screen saver takes all input while it runs, whatever holds the focus.
    void TakeInput();
    void OnUpdateTimer();
    // Cleans up a finished run and starts the next one.
    void StartUpdateRun(int64_t now);
    void PaintProgress();

    CRuntimeApp& app_;
    bool download_first_;
    bool waiting_for_scene_ = false;  // the download screen is painted
    int64_t last_run_start_ = 0;      // seconds since 1970; 0 before the first run
    bool inputs_;
    bool newer_format_ = false;
    bool torn_down_ = false;
    // Guards the rules' one piece of state, the mouse's first position.
    std::mutex rules_mutex_;
    SaverInputRules rules_;
    mutable std::mutex url_mutex_;
    std::string exit_url_;
    int exit_key_ = -1;
    std::atomic<bool> present_pending_{false};
    QElapsedTimer frame_clock_;  // since the last present began
    QTimer frame_timer_;         // the next present, once a frame has passed
    std::atomic<int> presented_{0};
    std::atomic<int64_t> presented_pixels_{0};
    // Set by the notices of other devices than the player's MIDI device.
    ManualResetEvent media_event_;
    QPointer<QPushButton> exit_button_;
    QTimer update_timer_;
    QTimer progress_timer_;
    // The exit watch holds the input for this window (see TakeInput).
    bool input_taken_ = false;
    std::unique_ptr<WebHosts> web_hosts_;
    bool web_hosts_tried_ = false;
    std::unique_ptr<ShmPresenter> presenter_;
    xcb_window_t presenter_window_ = 0;
    bool presenter_tried_ = false;
};

}  // namespace skenvara
