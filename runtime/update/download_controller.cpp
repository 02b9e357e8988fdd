#include "runtime/update/download_controller.h"

#include <ctime>

#include "runtime/profile_keys.h"
#include "runtime/saver/progress_screen.h"

namespace skenvara {

CDownloadThread::CDownloadThread(std::string base_url, UpdateSettings settings, ManualResetEvent& stop_event,
                                 DownloadStop& download_stop, ManualResetEvent& idle_event, UpdateHost& host)
    : base_url_(std::move(base_url)),
      stop_event_(stop_event),
      download_stop_(download_stop),
      idle_event_(idle_event),
      host_(host),
      updater_(std::move(settings), host.UpdateProfile(), host.UpdateProgress(),
               host.UpdateDownloadProgress()) {}

CDownloadThread::~CDownloadThread() {
    Join();
}

bool CDownloadThread::Start() {
    return thread_.Start([this] { InitInstance(); });
}

void CDownloadThread::Join() {
    if (thread_.joinable()) thread_.Join();
}

void CDownloadThread::InitInstance() {
    if (CDownloadProgressScreen* p = host_.UpdateProgress()) {
        p->object_count = 0;
        p->object_number = 0;
    }
    updater_.Init(base_url_);
    try {
        updater_.Run(download_stop_);
    } catch (const CZorvException& e) {
        OnFailure(e);
        return;
    } catch (const std::exception& e) {
        // Anything else (out of memory, a file system error thrown by the library) fails the run like a
        // failed compile rather than ending the program.
        OnFailure(CZorvException(kRunCompileFailed, e.what()));
        return;
    }
    run_code_ = -1;
    if (!download_stop_.IsSet()) {
        if (updater_.update_interval() > 0) host_.SetUpdateInterval(updater_.update_interval());
        const bool first_run = host_.TakeFirstRun();
        std::string scene = updater_.new_scene_path();
        if (scene.empty() && first_run && host_.AlwaysCheck()) scene = updater_.LatestScenePath();
        if (!scene.empty()) {
            host_.RestartPlayer(scene);
        } else {
            host_.UpdateProfile().Set(profile::kLastUpdate, static_cast<int>(std::time(nullptr)));
        }
    }
    idle_event_.Set();
}

void CDownloadThread::OnFailure(const CZorvException& e) {
    const int code = e.code();
    run_code_ = code;
    if (updater_.script_version() > CScriptUpdater::kNewestReadableVersion) {
        host_.CloseForNewerFormat();
        idle_event_.Set();
        return;
    }
    if (code == kRunInternetError) {
        if (CDownloadProgressScreen* p = host_.UpdateProgress())
            p->SetStatus(CDownloadProgressScreen::kStatusUnreachable, {});
    }
    // A pause before the next attempt may start; a stop request ends it at once.
    if (!download_stop_.IsSet()) stop_event_.Wait(kFailurePauseMs);
    if (code != kRunInternetError && code != kRunRedirect)
        host_.UpdateProfile().Set(profile::kSessionStatus, 1);
    if (code == kRunRedirect) {
        host_.FollowRedirect(updater_.redirect_base(), updater_.redirect_script());
        idle_event_.Set();
    }
    // A server that could not be reached may come back: the window's timer starts the next run when it
    // is due (a saver that waits for its first scene would otherwise wait for good).
    if (code == kRunInternetError) idle_event_.Set();
}

CDownloadController::CDownloadController(UpdateHost& host) : host_(host) {}

CDownloadController::~CDownloadController() {
    // The window stops the run with force before the program ends; a thread still running here is
    // stopped rather than left behind.
    Stop(true);
}

bool CDownloadController::Start(const std::string& base_url) {
    if (host_.UpdateProfile().Get(profile::kSessionStatus) == 1) return false;
    if (!idle_event_.IsSet()) return false;
    if (thread_) return false;
    stop_event_.Reset();
    download_stop_.Reset();
    idle_event_.Reset();
    UpdateSettings settings = host_.CurrentUpdateSettings();
    settings.redirects_left = redirects_left_;
    thread_ = std::make_unique<CDownloadThread>(base_url, std::move(settings), stop_event_, download_stop_,
                                                idle_event_, host_);
    if (!thread_->Start()) {
        thread_.reset();
        idle_event_.Set();
        return false;
    }
    return true;
}

void CDownloadController::Stop(bool force) {
    if (!thread_) return;
    if (!idle_event_.IsSet() && !force) return;
    stop_event_.Set();
    download_stop_.Set();
    thread_->Join();
    removed_run_code_ = thread_->run_code();
    if (removed_run_code_ == kRunRedirect && redirects_left_ > 0) --redirects_left_;
    thread_.reset();
}

}  // namespace skenvara
