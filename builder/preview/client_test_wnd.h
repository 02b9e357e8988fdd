#pragma once
// The builder's full-screen preview: plays the open scene exactly as the screen saver will, under a small
// floating toolbar that starts, steps, pauses and stops the player, stops sounds and closes the preview.
// Escape closes it; once the scene's Url command has armed an exit URL, the keys that it names close it
// and hand the URL to the main window.
//
// Threads: the window owns at most one player thread and joins it whenever play ends (Stop, a new play
// after the end of the scene, close, destruction). The player draws into the back buffer under its guard
// and never touches a widget; a timer on the GUI thread presents the changed region, reaps a player that
// has finished, and rings the beeps that a step-by-step Wait asks for. The Url command's URL crosses to
// the GUI thread in a queued signal; only the GUI thread keeps it.
#include <QAction>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/pages/player_pages.h"
#include "engine/painting/back_buffer_window.h"
#include "resources/string_ids.h"
#include "web/make_web_hosts.h"

namespace skenvara {

class BuilderSettings;
class CCommandRegistry;
class PreviewToolbar;
class CSceneThread;

class CClientTestWnd : public QWidget, public BackBufferWindow {
    Q_OBJECT
public:
    // The toolbar's commands, in button order.
    // Each command's id is its prompt's string id.
    enum Command {
        kGo = strings::builder::kPreviewGoPrompt,
        kStep,
        kPause,
        kStop,
        kSound,
        kExit,
        kKeepVisible
    };
    static constexpr int kCommandCount = 7;
    static_assert(kKeepVisible == strings::builder::kPreviewKeepVisiblePrompt);
    // How often the GUI thread looks for new pixels and for the end of play.
    static constexpr int kPresentMs = 15;
    // The id the toolbar's saved place is kept under (the class library's main toolbar id).
    static constexpr int kToolbarBarId = 0xE800;

    // Plays `scene`'s command list with its options. The registry must outlive the window, and its list
    // must not change while the window exists (the preview is modal over the editor). The window covers
    // the primary screen; the caller shows it. The toolbar's place is kept in `settings`.
    CClientTestWnd(CCommandRegistry& scene, BuilderSettings& settings, QWidget* parent = nullptr);
    // Stops and joins the player.
    ~CClientTestWnd() override;

    // The player's side (any thread).
    void SetExitUrl(const std::string& url, int key_mode) override;
    void ClearExitUrl() override;
    void Beep() override;

    // The GUI's side.
    QAction* action(Command id) const;
    PreviewToolbar* toolbar() const { return toolbar_; }
    bool toolbar_shown() const;
    bool keep_visible() const { return keep_visible_; }
    // The player of the current play, null while none runs (for the caller's and tests' inspection).
    CSceneThread* player() const { return player_.get(); }
    // The exit URL and key mode armed by the last play's Url command (-1: none).
    QString armed_url() const { return armed_url_; }
    int armed_key_mode() const { return armed_key_mode_; }
    // What the Sound button runs to silence the sounds the scene started; nothing by default.
    void SetSoundStopper(std::function<void()> stop) { sound_stopper_ = std::move(stop); }
    // The pages and Flash movies over the window.
    WebHosts* web_hosts() { return web_hosts_.get(); }
    // How many times the window presented the back buffer.
    int presented() const { return presented_; }

public slots:
    // Go and Step By Step. A running player is released (in step mode after Step); otherwise the scene
    // is checked and a new player starts at its first command. False when the scene failed its check
    // (the check has told the user) or no thread could be started.
    bool Go() { return Play(false); }
    bool Step() { return Play(true); }
    void Pause();
    // Stops and joins the player; the scene's armed exit URL goes with it. After a play that ended by
    // itself, closes the page it left.
    void Stop();
    void StopSounds();
    // Closes the preview (the Exit button).
    void Exit() { OnExit(); }
    void ToggleKeepVisible();

signals:
    // The preview was left with an exit key of the armed URL. Emitted on the GUI thread, just before
    // the preview closes; the receiver opens the URL.
    void exitUrlRequested(const QString& url);
    // A player ended (end of the scene or Stop) and was joined.
    void playFinished();
    // From the player thread to the GUI thread; queued.
    void exitUrlArmed(quint64 play, const QString& url, int key_mode);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PixelsChanged(const Rect& changed) override;

    bool Play(bool step);
    bool CheckScene();
    void OnTimer();
    void OnThreadFinished();
    // `keep_page`: the play ended by itself, and the page it shows stays until Stop, Go or the end.
    void EndPlay(bool keep_page);
    // Stops the player and waits for its end while serving what it waits for on this thread.
    void JoinPlayer(bool keep_page = false);
    void OnExitUrlArmed(quint64 play, const QString& url, int key_mode);
    void OnExit();
    // True when `key` (a toolkit key) is Escape or one of the armed URL's exit keys.
    bool IsPreviewKey(int key) const;
    void PlaceToolbar();
    void SaveToolbarPlace();
    void UpdateActions();
    void SetToolbarShown(bool shown);

    CCommandRegistry& scene_;
    BuilderSettings& settings_;
    // Declared before the player: the pages and movies over the window outlive every play.
    std::unique_ptr<WebHosts> web_hosts_ = MakeWindowWebHosts(this, WebHostOptions{.builder = true});
    // The page that a play which ended by itself left over the window (and its file), until Stop, the next
    // Go or the end; closed before the hosts go.
    PlayerPages kept_page_{nullptr};
    std::unique_ptr<CSceneThread> player_;
    // The play whose Url command may arm the exit URL; 0 when none may. GUI thread only.
    quint64 play_ = 0;
    quint64 plays_started_ = 0;
    // Written by the GUI thread only before a player starts, read by that player.
    std::atomic<quint64> current_play_{0};

    PreviewToolbar* toolbar_ = nullptr;
    std::array<QAction*, kCommandCount> actions_{};
    bool keep_visible_ = false;
    bool exit_key_ = false;
    bool closing_ = false;
    bool joining_ = false;  // a player is being joined: no play starts or ends meanwhile
    QString armed_url_;
    int armed_key_mode_ = -1;
    std::function<void()> sound_stopper_;

    std::atomic<bool> dirty_{true};  // the changed region may hold something
    std::atomic<int> pending_beeps_{0};
    int presented_ = 0;
    QTimer timer_;
};

}  // namespace skenvara
