#pragma once
// The update run on its own thread. CDownloadController starts and stops one CDownloadThread at a time;
// the thread runs one CScriptUpdater and then tells the program what to do: restart the player on a new
// scene, follow a redirect at the next tick, or note that nothing changed. A failed run blocks further
// runs of the session (the session status), except a redirect and a run that could not reach the server,
// which the window's timer starts again when it is due.
#include <atomic>
#include <memory>
#include <string>

#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "runtime/profile_store.h"
#include "runtime/saver/update_starter.h"
#include "runtime/update/http_downloader.h"
#include "runtime/update/script_updater.h"

namespace skenvara {

class CDownloadProgressScreen;

// What the thread asks of the program. CurrentUpdateSettings is called on the thread that calls Start; the
// others on the download thread, and each implementation hands any work with widgets to its
// own user-interface thread.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    virtual UpdateSettings CurrentUpdateSettings() = 0;
    // Must be safe to use from the download thread.
    virtual ProfileStore& UpdateProfile() = 0;
    virtual CDownloadProgressScreen* UpdateProgress() = 0;
    virtual DownloadProgress* UpdateDownloadProgress() = 0;
    // Play the scene at `path` (asked only for a scene that is published and new, or on the first run).
    virtual void RestartPlayer(const std::string& scene_path) = 0;
    // The page moved to `base_url` + `script_name`: use them from now on and start the next run at once.
    virtual void FollowRedirect(const std::string& base_url, const std::string& script_name) = 0;
    virtual void SetUpdateInterval(int minutes) = 0;
    // The downloaded page needs a newer program.
    virtual void CloseForNewerFormat() = 0;
    // Reads and clears the first-run flag.
    virtual bool TakeFirstRun() = 0;
    virtual bool AlwaysCheck() = 0;
};

class CDownloadThread {
public:
    static constexpr int kFailurePauseMs = 3000;

    CDownloadThread(std::string base_url, UpdateSettings settings, ManualResetEvent& stop_event,
                    DownloadStop& download_stop, ManualResetEvent& idle_event, UpdateHost& host);
    ~CDownloadThread();
    bool Start();
    void Join();
    // The run code of the last failure, -1 after a completed run.
    int run_code() const { return run_code_.load(); }

private:
    void InitInstance();
    void OnFailure(const CZorvException& e);

    std::string base_url_;
    ManualResetEvent& stop_event_;
    DownloadStop& download_stop_;
    ManualResetEvent& idle_event_;
    UpdateHost& host_;
    CScriptUpdater updater_;
    std::atomic<int> run_code_{-1};
    Thread thread_;
};

class CDownloadController : public UpdateStarter {
public:
    static constexpr int kRedirectsPerSession = 3;

    explicit CDownloadController(UpdateHost& host);
    ~CDownloadController() override;

    bool Start(const std::string& base_url) override;
    void Stop(bool force) override;

    bool idle() const { return idle_event_.IsSet(); }
    bool has_thread() const { return thread_ != nullptr; }
    // Waits until the run under way has completed or failed; false after the time-out.
    bool WaitIdle(int64_t timeout_ms) const { return idle_event_.Wait(timeout_ms); }
    // The run code of the current or else the last removed run's failure; -1 after a completed run.
    int last_run_code() const { return thread_ ? thread_->run_code() : removed_run_code_; }

private:
    UpdateHost& host_;
    ManualResetEvent stop_event_{false};
    DownloadStop download_stop_;
    ManualResetEvent idle_event_{true};
    std::unique_ptr<CDownloadThread> thread_;
    int redirects_left_ = kRedirectsPerSession;
    int removed_run_code_ = -1;
};

}  // namespace skenvara
