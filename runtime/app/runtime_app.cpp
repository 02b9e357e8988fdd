#include "runtime/app/runtime_app.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "engine/scene/scene_media.h"
#include "platform/audio/sound_output.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "platform/util/browser.h"
#include "platform/util/path_util.h"
#include "platform/util/temp_folder.h"
#include "resources/string_ids.h"
#include "runtime/app/exit_deadline.h"
#include "runtime/app/exit_watch.h"
#include "runtime/app/foreign_parent.h"
#include "runtime/app/runtime_support.h"
#include "runtime/app/saver_preview_wnd.h"
#include "runtime/app/saver_settings_dlg.h"
#include "runtime/app/ss_wnd.h"
#include "runtime/profile_keys.h"
#include "runtime/saver/saver_password.h"
#include "runtime/saver/settings_rules.h"
#include "runtime/update_config_file.h"

namespace skenvara {

namespace {

QString ConfigFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/Velquorin/Screen Saver";
}

std::string OwnProgramPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

CRuntimeApp::CRuntimeApp()
    : registry_(std::make_unique<CCommandRegistry>(std::string(), EngineFlavour::Runtime)),
      controller_(std::make_unique<CDownloadController>(*this)),
      gui_calls_(std::make_unique<QObject>()) {}

CRuntimeApp::~CRuntimeApp() {
    TearDown();
    gui_calls_.reset();
    scene_thread_.reset();
    // A window still open (the loop ended on a signal) goes before the objects it refers to.
    delete window_.data();
    preview_.reset();
    registry_.reset();
    // After the player, which may be reading it; while the toolkit's connection is still open.
    desktop_capture_.reset();
    // The two pictures of the user's desktop go with the private folder.
    CleanupTempFolder();
    const std::string url = exit_url();
    if (deadline_) {
        deadline_->SetExitUrl(url);
        deadline_->OpenExitUrl();
    } else if (!url.empty() && IsBrowsableUrl(url)) {
        // Only web pages, handed to xdg-open as one argument; the program does not wait for the browser.
        OpenUrlInBrowser(url);
    }
}

void CRuntimeApp::set_exit_url(const std::string& url) {
    {
        std::lock_guard lock(exit_url_mutex_);
        exit_url_ = url;
    }
    // An end at the deadline opens it too.
    if (deadline_) deadline_->SetExitUrl(url);
}

std::string CRuntimeApp::exit_url() const {
    std::lock_guard lock(exit_url_mutex_);
    return exit_url_;
}

int CRuntimeApp::Run(int argc, char** argv) {
    // Ended before it began (a signal while the toolkit started).
    if (ended()) return 0;
    std::vector<std::string> args(argv + 1, argv + argc);
    own_path_ = OwnProgramPath();
    module_title_ = GetFileTitlePart(GetFileNamePart(own_path_));

    // The profile lives under the screen saver's own name.
    profile_ = std::make_unique<QtProfileStore>(ConfigFolder() + "/" + QString::fromStdString(module_title_) +
                                                ".ini");
    if (profile_->Get(profile::kSessionStatus) != 0) profile_->Set(profile::kSessionStatus, 0);
    proxy_status_ = profile_->Get(profile::kProxyStatus);
    if (proxy_status_ != 0) {
        proxy_ =
            profile_->Get(profile::kProxyAddress) + ":" + std::to_string(profile_->Get(profile::kProxyPort));
    }
    no_update_ = profile_->Get(profile::kUpdateStatus) != 0;

    if (own_path_.empty() || ::access(own_path_.c_str(), R_OK) != 0) {
        QMessageBox::critical(nullptr, QString::fromStdString(module_title_), "error");
        return 1;
    }
    std::string error;
    if (!ReadOwnScreenSaverFile(own_path_, &own_, &error)) {
        // A program without its appended settings is not a screen saver: end without a message.
        std::fprintf(stderr, "%s: %s\n", module_title_.c_str(), error.c_str());
        return 1;
    }
    payload_ = own_.payload;
    const ScrSettingsBlock& block = payload_.block;
    update_interval_ = UpdateIntervalMinutes(block.interval_unit, block.interval_value, 0,
                                             GetUpdateIntervalMinutes(*profile_));
    base_url_ = profile_->Find(profile::kRemoteSite).value_or(block.base_url);
    base_url_at_start_ = base_url_;
    if (!block.script_name.empty()) script_name_ = block.script_name;

    const int use_auth = profile_->Get(profile::kUseAuth);
    std::optional<std::string> user, password;
    if (use_auth != 0) user = profile_->Find(profile::kUsername);
    // A plain `Password` in the profile (older, or kept there by the user's choice) is taken as it is;
    // otherwise the keyring holds it, asked only where it is needed (see RunMode and the dialog).
    plain_password_ = profile_->Find(profile::kPassword);
    if (use_auth != 0) password = plain_password_;
    credentials_ = ResolveAuthorisation(use_auth, user, password, block);
    password_in_keyring_ = use_auth != 0 && !plain_password_;

    command_ = ParseRuntimeCommand(args, std::getenv("XSCREENSAVER_WINDOW"), payload_.settings_dialog_byte);
    return RunMode(command_);
}

std::unique_ptr<QMessageBox> MakePasswordNotice(const std::string& title) {
    return std::make_unique<QMessageBox>(QMessageBox::Information, QString::fromStdString(title),
                                         QString::fromStdString(std::string(LoadString(
                                             StringTable::Runtime, strings::runtime::kPasswordSetByLocker))),
                                         QMessageBox::Ok);
}

int CRuntimeApp::RunMode(const RuntimeCommand& cmd) {
    switch (cmd.mode) {
        case RuntimeMode::Settings:
            if (cmd.show_settings_dialog) RunSettingsDialog();
            return 0;
        case RuntimeMode::Password:
            MakePasswordNotice(module_title_)->exec();
            return 0;
        case RuntimeMode::Quit:
            return 1;
        case RuntimeMode::Preview:
            return RunPreview(cmd.window_id);
        case RuntimeMode::Run:
            break;
    }
    // From here on a signal, or the end of the daemon's window, ends the saver whatever start-up is doing.
    if (watch_) {
        if (xcb_connection_t* c = ApplicationXcbConnection())
            watch_->WatchRun(xcb_get_setup(c)->resource_id_base, static_cast<uint32_t>(cmd.window_id));
    }

    // Pictures of the desktop for the scene's backgrounds: the desktop is taken now, before the saver covers
    // it, into a picture that the X server keeps; it and the wallpaper are read and written to their files
    // when the scene first asks for them (GetPicture). A screen's worth of pixels received, converted and
    // written, and asking the desktop's settings for the wallpaper (three processes), competed with the
    // first frame for the processor and the memory; most scenes show neither.
    desktop_image_path_ = GetTempFilePath("desktop.bmp");
    wallpaper_image_path_ = GetTempFilePath("wallpaper.bmp");
    wallpaper_size_ =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1024, 768);
    desktop_capture_ = std::make_unique<DesktopCapture>();
    desktop_capture_->Keep();
    // Versions older than the latest one are not needed any more.
    if (SaverChecksForUpdates(payload_.block.player_type))
        VersionCache(GetUpdateCacheRoot(), module_title_).PurgeOldVersions();
    const int64_t now = std::time(nullptr);
    int64_t last_update = profile_->Get(profile::kLastUpdate);
    if (last_update == 0) {
        last_update = now;
        profile_->Set(profile::kLastUpdate, static_cast<int>(now));
    }
    RunStartContext ctx;
    ctx.player_type = payload_.block.player_type;
    ctx.no_update = no_update_;
    ctx.always_check = payload_.block.always_check != 0;
    ctx.expired = IsUpdateExpired(now, last_update, update_interval_);
    ctx.scene_path = CachedScenePath();
    int result = DecideRunStart(*this, ctx);
    if (result == 2) result = StartSaver({}, false);
    // Ended while it started: the window is not made, and the end is what was asked for.
    if (ended()) return 0;
    if (result == 0) {
        if (deadline_) deadline_->SetExitCode(1);
        return 1;
    }
    // The keyring answers over the session bus, which may be slow or absent: the first frame does not
    // wait for it, and the update run (its first tick comes seconds later) takes the answer.
    if (password_in_keyring_) {
        password_lookup_ = std::async(
            std::launch::async, [name = module_title_] { return ReadSaverPassword(std::nullopt, name); });
    }
    return QApplication::exec();
}

void CRuntimeApp::RunSettingsDialog() {
    SaverSettingsContext context;
    context.profile = profile_.get();
    context.profile_file = profile_->path().toStdString();
    context.saver_name = module_title_;
    context.program = credentials_;
    context.plain_password = plain_password_;
    context.update_interval = update_interval_;
    context.player_type = payload_.block.player_type;
    CSaverSettingsDlg dialog(std::move(context));
    dialog.exec();
}

int CRuntimeApp::RunPreview(uint64_t parent_id) {
    // Only the logo and the name: no pictures of the desktop, no purge, no update.
    preview_ = std::make_unique<CSaverPreviewWnd>(RuntimeLogo(), module_title_, QSize(1, 1));
    if (!preview_->OnCreate(parent_id)) {
        std::fprintf(stderr, "%s: window 0x%llx does not exist\n", module_title_.c_str(),
                     static_cast<unsigned long long>(parent_id));
        preview_.reset();
        return 1;
    }
    return QApplication::exec();
}

bool CRuntimeApp::ended() const {
    return watch_ && watch_->ended();
}

std::string CRuntimeApp::CachedScenePath() const {
    return VersionCache(GetUpdateCacheRoot(), module_title_).LatestScenePath();
}

UpdateSettings CRuntimeApp::CurrentUpdateSettings() {
    if (password_lookup_.valid()) {
        const std::optional<std::string> password = password_lookup_.get();
        if (password) credentials_.password = *password;
    }
    UpdateSettings s;
    s.base_url = base_url_;
    s.script_name = script_name_;
    s.module_title = module_title_;
    s.cache_root = GetUpdateCacheRoot();
    s.use_auth = credentials_.use_authorisation;
    s.user = credentials_.user_name;
    s.password = credentials_.password;
    s.proxy_mode = proxy_status_;
    s.proxy = proxy_;
    return s;
}

void CRuntimeApp::RestartPlayer(const std::string& scene_path) {
    // The player and the window belong to the GUI thread: the restart runs there.
    QMetaObject::invokeMethod(
        gui_calls_.get(), [this, scene_path] { StartSaver(scene_path, false); }, Qt::QueuedConnection);
}

void CRuntimeApp::FollowRedirect(const std::string& base_url, const std::string& script_name) {
    QMetaObject::invokeMethod(
        gui_calls_.get(),
        [this, base_url, script_name] {
            base_url_ = base_url;
            script_name_ = script_name;
            if (window_) window_->RequestDownloadFirst();
        },
        Qt::QueuedConnection);
}

void CRuntimeApp::SetUpdateInterval(int minutes) {
    QMetaObject::invokeMethod(
        gui_calls_.get(), [this, minutes] { update_interval_ = minutes; }, Qt::QueuedConnection);
}

void CRuntimeApp::CloseForNewerFormat() {
    QMetaObject::invokeMethod(
        gui_calls_.get(),
        [this] {
            if (window_) window_->CloseForNewerFormat();
        },
        Qt::QueuedConnection);
}

void CRuntimeApp::MirrorDownloadProgress() {
    const auto clamp = [](std::uint64_t v) {
        return static_cast<int>(std::min<std::uint64_t>(v, INT32_MAX));
    };
    const std::uint64_t size = download_progress_.object_size.load(std::memory_order_relaxed);
    if (size > 0) progress_.object_size = clamp(size);
    progress_.bytes_downloaded = clamp(download_progress_.bytes_received.load(std::memory_order_relaxed));
}

bool CRuntimeApp::SceneFileExists(const std::string& path) {
    return !path.empty() && FileExists(path);
}

bool CRuntimeApp::LoadScript(const std::string& path) {
    std::string error;
    auto fresh = path.empty() ? LoadOwnScene(own_, &error) : LoadSceneFile(path, &error);
    if (!fresh) {
        std::fprintf(stderr, "%s: the scene cannot be played: %s\n", module_title_.c_str(), error.c_str());
        return false;
    }
    registry_ = std::move(fresh);
    if (base_url_ != base_url_at_start_) profile_->Set(profile::kRemoteSite, base_url_);
    return true;
}

int CRuntimeApp::StartSaver(const std::string& scene_path, bool download_first) {
    if (!scene_path.empty()) {
        // Load first: a scene that does not load leaves the playing one as it was.
        auto fresh = LoadSceneFile(scene_path);
        if (!fresh || !window_) return 0;
        if (scene_thread_) scene_thread_->Kill();
        scene_thread_.reset();
        registry_ = std::move(fresh);
        if (base_url_ != base_url_at_start_) profile_->Set(profile::kRemoteSite, base_url_);
        profile_->Set(profile::kLastUpdate, static_cast<int>(std::time(nullptr)));
        window_->SetDownloadWait(false);
        return StartPlayer() ? 1 : 0;
    }

    if (ended()) return 0;
    const ExitProfile exits = ReadExitProfile(*profile_);

    uint64_t foreign = command_.window_id;
    if (command_.root && !foreign) foreign = GetRootWindowId();
    QRect area;
    if (foreign) {
        if (!GetForeignWindowGeometry(foreign, &area)) {
            std::fprintf(stderr, "%s: window 0x%llx does not exist\n", module_title_.c_str(),
                         static_cast<unsigned long long>(foreign));
            return 0;
        }
        // The scene plays in logical pixels, as on the screen itself: the whole window's worth of them.
        if (const QScreen* screen = QApplication::primaryScreen())
            area.setSize(LogicalSize(area.size(), screen->devicePixelRatio()));
        env().SetScreenSize({area.width(), area.height()}, {area.width(), area.height()});
    } else {
        // The whole virtual screen, monitors left of or above the primary included.
        area = GetVirtualScreenRect();
        const QSize primary =
            QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : area.size();
        env().SetScreenSize({primary.width(), primary.height()}, {primary.width(), primary.height()});
    }

    window_ = new SSWnd(*this, download_first, area.size(), exits, foreign == 0);
    if (foreign) {
        ForeignParent* keeper = ForeignParent::Adopt(window_, static_cast<WId>(foreign), area.size());
        // The host that gave the window took it away (a settings program's preview moving to another
        // saver): the saver ends as when the host ends it with a signal, instead of drawing on without a
        // place on the screen.
        QObject::connect(keeper, &ForeignParent::gone, [] {
            QApplication::closeAllWindows();
            QCoreApplication::exit(0);
        });
        window_->show();
    } else {
        window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                Qt::X11BypassWindowManagerHint);
        window_->setGeometry(area);
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    CalibrateCpu();
    if (download_first) {
        window_->SetDownloadWait(true);
        return 1;
    }
    if (!StartPlayer()) {
        window_->close();
        return 0;
    }
    return 1;
}

bool CRuntimeApp::StartPlayer() {
    // The player shows this machine's desktop and wallpaper from the pictures taken at the start.
    PlayerHosts hosts;
    hosts.environment = &env();
    hosts.desktop_pictures = this;
    hosts.sound = &SoundOutput::Process();
    hosts.mci_notify = window_.data();
    // Muted, the sounds still run their course in silence, so that the scene keeps its pace.
    hosts.sound->SetMute(muted());
    // The page and movie hosts bring the web engine, which only a scene with a page or a movie pays for.
    if (SceneNeedsWebHosts(registry_->GetCommandList())) hosts.web = window_->web_hosts(web_host_options());
    PlayerSettings settings;
    settings.flavour = EngineFlavour::Runtime;
    scene_thread_ = std::make_unique<CSceneThread>(*window_, registry_->GetCommandList(), settings, hosts);
    if (!scene_thread_->Start()) {
        scene_thread_.reset();
        return false;
    }
    PlayStarted();
    return true;
}

bool CRuntimeApp::muted() const {
    return profile_ && profile_->Get(profile::kMute) != 0;
}

WebHostOptions CRuntimeApp::web_host_options() const {
    // Pages and movies take the input only in the presentation type; else it ends the saver.
    return WebHostOptions{.interactive = player_type() == 3, .muted = muted()};
}

void CRuntimeApp::PlayStarted() {
    if (window_ && player_type() == 3) window_->ShowExitButton();
}

void CRuntimeApp::CalibrateCpu() {
    if (!calibration_) calibration_ = std::make_unique<MachineCalibration>(ConfigFolder() + ".ini");
    machine_signature_ = MachineSignature();
    const std::optional<uint32_t> stored = calibration_->Stored(machine_signature_);
    // Until then the players of this run see no count: they pace by the clock, and the count only enters
    // the seeds of their random picks.
    calibration_count_ = stored.value_or(0);
    calibration_due_ = !stored;
    env().SetCalibrationTimes(calibration_count_);
}

void CRuntimeApp::FirstFrameShown() {
    if (!calibration_due_ || !calibration_) return;
    calibration_due_ = false;
    calibration_->Measure(machine_signature_);
}

bool CRuntimeApp::GetPicture(DesktopPicture which, ByteBuffer& bytes, std::string& name) {
    const bool desktop = which == DesktopPicture::Desktop;
    const std::string& path = desktop ? desktop_image_path_ : wallpaper_image_path_;
    {
        std::lock_guard lock(pictures_mutex_);
        if (desktop && !desktop_written_) {
            desktop_written_ = true;
            const QImage shot = desktop_capture_ ? desktop_capture_->Finish() : QImage();
            if (!path.empty()) SaveDesktopSnapshot(shot, path);
        } else if (!desktop && !wallpaper_written_) {
            wallpaper_written_ = true;
            if (!path.empty()) ExportWallpaperImage(path, wallpaper_size_);
        }
    }
    if (path.empty() || !ReadFileBytes(path, bytes)) return false;
    name = desktop ? "desktop.bmp" : "wallpaper.bmp";
    return true;
}

void CRuntimeApp::TearDown() {
    if (deadline_ && command_.mode == RuntimeMode::Run && !deadline_->armed()) {
        // The window has gone; a player inside a long decode, or the web engine's tear-down, must not
        // keep the process for long.
        deadline_->SetExitUrl(exit_url());
        deadline_->Arm(kEndDeadlineMs);
    }
    if (scene_thread_) scene_thread_->Kill();
    if (controller_) controller_->Stop(true);
    // A measurement under way is not finished, and not stored.
    if (calibration_) calibration_->Stop();
    // The run has ended, but what it queued may still wait in the event queue ahead of the window's
    // deletion: a restart from there would start a player on a window that is about to go.
    if (gui_calls_) QCoreApplication::removePostedEvents(gui_calls_.get());
}

}  // namespace skenvara
