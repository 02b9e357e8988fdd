#pragma once
// The runtime program's application object: it reads the settings appended to its own file, applies the
// user's profile over them, and runs the mode that the command line asks for. In run mode it decides by
// the player type which scene plays, makes the saver window and starts the player on it. It owns what
// outlives one window: the scene and its player, the update controller, the download screen, the
// calibration count and the URL to open on exit.
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/environment.h"
#include "engine/player/desktop_pictures.h"
#include "engine/player/scene_thread.h"
#include "engine/scene/command_registry.h"
#include "platform/desktop/desktop_snapshot.h"
#include "runtime/app/machine_calibration.h"
#include "runtime/app/qt_profile_store.h"
#include "runtime/app/runtime_services.h"
#include "runtime/profile_store.h"
#include "runtime/saver/progress_screen.h"
#include "runtime/saver/saver_rules.h"
#include "runtime/update/download_controller.h"
#include "saver_file/scene_loader.h"
#include "web/make_web_hosts.h"

namespace skenvara {

class SSWnd;
class CSaverPreviewWnd;
class ExitDeadline;
class ExitWatch;

// The notice that "/a" shows: the screen locker, not the screen saver, sets the password here.
std::unique_ptr<QMessageBox> MakePasswordNotice(const std::string& title);

class CRuntimeApp : public SaverStarter, public DesktopPictureSource, public UpdateHost {
public:
    CRuntimeApp();
    ~CRuntimeApp() override;

    // Start-up, the mode, the event loop and the end; the process exit code.
    int Run(int argc, char** argv);

    // With a scene path: loads it into a new registry and, only when that succeeded, replaces the playing
    // scene and restarts the player on the saver window. Without: makes the saver window and starts the
    // player (or the download screen). 1 on success, 0 on failure.
    int StartSaver(const std::string& scene_path, bool download_first);
    // Takes the machine calibration from its record; a record that is due is measured after the first
    // frame (FirstFrameShown).
    void CalibrateCpu();
    // The saver window has shown its first frame.
    void FirstFrameShown();

    // SaverStarter
    bool SceneFileExists(const std::string& path) override;
    bool LoadScript(const std::string& path) override;
    int StartSaverDownloadFirst() override { return StartSaver({}, true); }
    void SetProgressStatus(int code, const std::string& text) override { progress_.SetStatus(code, text); }

    // Read and written by the saver window and the update run.
    int player_type() const { return payload_.block.player_type; }
    // Until Run has read the profile there is nothing to update from (a window made on an app that never
    // ran, as the window's tests make it).
    bool no_update() const { return no_update_ || !profile_; }
    int update_interval() const { return update_interval_; }
    const std::string& base_url() const { return base_url_; }
    // Any thread: the window's input rules run on the exit watch's thread too.
    void set_exit_url(const std::string& url);
    std::string exit_url() const;
    CDownloadProgressScreen& progress() { return progress_; }
    // The player now playing, or null (GUI thread).
    CSceneThread* player() { return scene_thread_.get(); }
    UpdateStarter& controller() { return *controller_; }
    ProfileStore& profile() { return *profile_; }
    // The saver window closes: stop the player and the update run, and drop what the run queued. In run
    // mode the process's end is bounded from here on (set_exit_deadline).
    void TearDown();
    // Bounds the end of run mode (main's, outliving this object); without one the end waits for everything.
    void set_exit_deadline(ExitDeadline* deadline) { deadline_ = deadline; }
    // Ends run mode at once on a key, a signal or the host window's end, whatever the GUI thread does
    // (main's, outliving this object); without one the window's own input rules end it.
    void set_exit_watch(ExitWatch* watch) { watch_ = watch; }
    ExitWatch* exit_watch() const { return watch_; }
    // How long the player and the rest have to end in order once the saver window has gone.
    static constexpr int kEndDeadlineMs = 750;
    // The same from a key, a signal or the end of the daemon's window, whatever the GUI thread was doing
    // then: the process ends within a second of it.
    static constexpr int kAskedEndDeadlineMs = 500;
    // DesktopPictureSource: the start-up pictures of this machine, for the scene's desktop and wallpaper
    // pictures; handed to every player this object starts (asked from the player thread).
    bool GetPicture(DesktopPicture which, ByteBuffer& bytes, std::string& name) override;
    // The player is showing its first frame; the presentation type shows its exit button then.
    void PlayStarted();
    // Copies the byte counters of the transfer under way into the progress screen (GUI thread).
    void MirrorDownloadProgress();

    // UpdateHost: asked by the download thread; whatever touches the window or the player is queued to
    // the GUI thread.
    UpdateSettings CurrentUpdateSettings() override;
    ProfileStore& UpdateProfile() override { return *profile_; }
    CDownloadProgressScreen* UpdateProgress() override { return &progress_; }
    DownloadProgress* UpdateDownloadProgress() override { return &download_progress_; }
    void RestartPlayer(const std::string& scene_path) override;
    void FollowRedirect(const std::string& base_url, const std::string& script_name) override;
    void SetUpdateInterval(int minutes) override;
    void CloseForNewerFormat() override;
    bool TakeFirstRun() override { return first_run_.exchange(false); }
    bool AlwaysCheck() override { return payload_.block.always_check != 0; }

    // The mode that the command line chose, once the payload is read: Settings, Password and Quit end here
    // with the exit code; Preview and Run start the saver and the event loop.
    int RunMode(const RuntimeCommand& cmd);

private:
    bool StartPlayer();
    SystemEnvironment& env() { return services_.environment(); }
    // The user's Mute setting.
    bool muted() const;
    WebHostOptions web_host_options() const;
    void RunSettingsDialog();
    int RunPreview(uint64_t parent_id);
    std::string CachedScenePath() const;
    // The exit watch decided the end (during start-up, or since).
    bool ended() const;

    // First, so that the engine's parts are in force before and after everything else here.
    RuntimeServices services_;
    std::string own_path_;
    std::string module_title_;
    OwnScreenSaverFile own_;
    ScrPayload payload_;
    std::unique_ptr<QtProfileStore> profile_;
    std::unique_ptr<CCommandRegistry> registry_;
    std::unique_ptr<CSceneThread> scene_thread_;
    CDownloadProgressScreen progress_;
    DownloadProgress download_progress_;
    std::unique_ptr<CDownloadController> controller_;
    // Receiver of the calls the download thread queues to the GUI thread; deleted (dropping any still
    // queued) before the members those calls use.
    std::unique_ptr<QObject> gui_calls_;
    std::atomic<bool> first_run_{true};
    uint32_t calibration_count_ = 0;
    std::unique_ptr<MachineCalibration> calibration_;
    std::string machine_signature_;
    bool calibration_due_ = false;
    QPointer<SSWnd> window_;  // deletes itself when closed
    ExitDeadline* deadline_ = nullptr;
    ExitWatch* watch_ = nullptr;
    RuntimeCommand command_;
    Credentials credentials_;
    std::optional<std::string> plain_password_;  // a `Password` kept in the profile
    bool password_in_keyring_ = false;           // UseAuth on and no plain password
    std::future<std::optional<std::string>> password_lookup_;
    std::unique_ptr<CSaverPreviewWnd> preview_;
    std::string proxy_;
    int proxy_status_ = 1;
    bool no_update_ = false;
    int update_interval_ = 0;
    std::string base_url_;
    std::string script_name_ = "zorv.html";
    std::string base_url_at_start_;
    mutable std::mutex exit_url_mutex_;
    std::string exit_url_;
    std::string desktop_image_path_;
    std::string wallpaper_image_path_;
    // The desktop as it was at the start, kept by the X server until its file is written.
    std::unique_ptr<DesktopCapture> desktop_capture_;
    // Guards which of the two files were asked for (they are written then, not before the first frame:
    // most scenes show neither); a player restarted by an update run may ask while the last one ends.
    std::mutex pictures_mutex_;
    QSize wallpaper_size_;
    bool desktop_written_ = false;
    bool wallpaper_written_ = false;
};

}  // namespace skenvara
