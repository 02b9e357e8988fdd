/*
 * Owns the builder's parts and runs start-up and shutdown in a fixed order. The services are
 * either made here or borrowed from the caller. The engine gets pointers to the environment,
 * notifier, command editor and wallpaper members, and the destructor removes them last.
 * InitInstance returns false with exit_code() set when the process should end, and true once a
 * scene is open and the window is shown. A local instance server then takes paths from later
 * starts and opens them through OpenDocumentFile while the frame is not busy.
 */
#include "builder/app/builder_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "builder/app/about_box.h"
#include "builder/app/builder_secrets.h"
#include "builder/app/calibration_record.h"
#include "builder/app/frame_wizard_host.h"
#include "builder/app/instance_channel.h"
#include "builder/app/settings_migration.h"
#include "builder/app/shell_registration.h"
#include "builder/app/splash_wnd.h"
#include "builder/controls/frame_prompts.h"
#include "builder/core/build_number.h"
#include "builder/core/scene_doc.h"
#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/dialogs/media/media_preview_dialog.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/make_password.h"
#include "builder/frame/scene_view.h"
#include "builder/profile/builder_profile.h"
#include "builder/publish/ftp_password_keeper.h"
#include "builder/publish/ftp_upload_dlg.h"
#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/commands/html_commands.h"
#include "engine/model/command_dialogs.h"
#include "engine/scene/builder_options.h"
#include "platform/util/special_folders.h"
#include "platform/util/system_info.h"

namespace skenvara {
namespace {

// Compared with the frame's stored show command: only this value shows the window maximized, and
// any other value gives a plain show.
constexpr int kShowMaximized = 3;

// "Browse..." of the page dialog: the file goes into the command whole, or the user hears why not.
bool LoadPageFile(CShowHtml& page, const std::string& path) {
    // LoadFile fills `failure` only when it refuses, and that text becomes the stop message; false
    // tells the dialog nothing was loaded.
    std::string failure;
    if (page.LoadFile(path, &failure)) return true;
    ShowStopMessage(failure);
    return false;
}

QString AbsolutePath(const QString& path) {
    // An empty path stays empty, so "no file" never becomes a real path. A relative one resolves
    // against this process's working folder and loses "." and "..": "../a" run from /home/u/x
    // gives /home/u/a.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// own_services_ is declared before services_, so it exists by the time the reference binds to it.
CBuilderApp::CBuilderApp()
    : own_services_(std::make_unique<BuilderServices>(BuilderConfigRoot())), services_(*own_services_) {
    InstallParts();
}

// own_services_ stays null here; the caller's services must outlive this object.
CBuilderApp::CBuilderApp(BuilderServices& services) : services_(services) {
    InstallParts();
}

void CBuilderApp::InstallParts() {
    // The notifier and command editor must exist before the engine install below, which keeps raw
    // pointers to them and to the env_ and wallpaper_ members.
    notifier_ = std::make_unique<FrameNotifier>(services_);
    command_editor_ = std::make_unique<DialogCommandEditor>(services_);
    engine_installed_.emplace(EngineServices{.notifier = notifier_.get(),
                                             .environment = &env_,
                                             .command_editor = command_editor_.get(),
                                             .wallpaper = &wallpaper_});
    // Both function hooks go into the shared services and are set back to null in the destructor.
    services_.preview_media = &CMediaPreviewDlg::Preview;
    services_.load_html_file = &LoadPageFile;
    // The Make and upload passwords live in the desktop's secret store, never in the settings file.
    make_password_keeper_ = MakeSecretMakePasswordKeeper();
    services_.make_password_keeper = make_password_keeper_.get();
    // The FTP keeper reads and edits `services_.settings()`, so those settings must outlive it;
    // the destructor drops it before the engine services.
    services_.ftp_password_keeper = MakeSecretFtpPasswordKeeper(services_.settings());
}

CBuilderApp::~CBuilderApp() {
    // Teardown runs in reverse of building. The server goes first, so no hand-over reaches a dead
    // frame. The frame goes before the document it was built on. The hooks are cleared, and the
    // engine services are removed last.
    CSplashWnd::HideSplashScreen();
    delete server_;
    server_ = nullptr;
    frame_.reset();
    doc_.reset();
    services_.preview_media = nullptr;
    services_.load_html_file = nullptr;
    services_.make_password_keeper = nullptr;
    services_.ftp_password_keeper.reset();
    engine_installed_.reset();
}

bool CBuilderApp::InitInstance(const QStringList& arguments) {
    build_number_ = QString::fromStdString(skenvara::BuildNumber());

    // Whatever the migration says, start-up goes on: the user has been told of a failure.
    MigrateSettings(services_.settings().config_root(), BuilderVersionText(), *notifier_);

    // Parsed before the hand-over check, which needs the file name, and before "/u".
    command_line_ = ParseBuilderCommandLine(arguments);

    if (services_.settings().Get(setting::kReuse) != 0) {
        // The running builder has its own working folder: it gets the path made absolute here.
        const HandOverResult result =
            HandOverToRunningBuilder(InstanceSocketPath(), AbsolutePath(command_line_.file_name));
        // Any result but Done falls through, and this process starts its own window.
        if (result == HandOverResult::Done) {
            exit_code_ = 0;
            return false;
        }
    }

    CSplashWnd::EnableSplashScreen(command_line_.show_splash);

    // "/u" is handled only after a possible hand-over, and it ends the process with code 0 without
    // a window.
    if (command_line_.unregister) {
        Unregister();
        exit_code_ = 0;
        return false;
    }

    const QString data_home = QString::fromStdString(GetSpecialFolderPath(SpecialFolder::Data));
    QString registration_error;
    // A failed registration is only written to standard error; start-up goes on.
    if (!RegisterProjectType(data_home, QCoreApplication::applicationFilePath(), &registration_error))
        std::fprintf(stderr, "skenvara: the project type is not registered: %s\n",
                     qPrintable(registration_error));

    // Positions are solved and scenes previewed in the pixels of the primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        env_.SetScreenSize({size.width(), size.height()}, {size.width(), size.height()});
    }
    // The document is made before the frame, which holds a reference to it.
    doc_ = std::make_unique<CSceneDoc>(DefaultOptionsPath());
    frame_ = std::make_unique<CMainFrame>(services_, *doc_);
    // Measured once per machine (one second); later starts read the stored count. The player takes it
    // from the environment.
    const uint32_t calibration = LoadOrMeasureCalibration(services_.settings(), MachineSignature());
    // "Upload generated files" of a finished Make: the upload dialog on the files just made.
    frame_->SceneView()->make_hooks().open_upload_dialog = [this](const std::vector<std::string>& files) {
        // The upload dialog is modal over the main window and runs on its own stack frame; the
        // hook captures `this`, so it needs the application alive.
        CFtpUploadDlg upload(services_, files, frame_.get());
        upload.exec();
    };
    env_.SetCalibrationTimes(calibration);
    connect(frame_.get(), &CMainFrame::aboutRequested, this, &CBuilderApp::OnAbout);
    connect(frame_.get(), &CMainFrame::helpRequested, this, &CBuilderApp::OnHelpTopics);
    connect(frame_.get(), &CMainFrame::presentationRequested, this, &CBuilderApp::OnMakePresentation);
    connect(frame_.get(), &CMainFrame::wizardRequested, this, &CBuilderApp::OnWizard);

    bool opened = false;
    // A named file that fails to open falls back to a new scene; only when that fails too does
    // start-up end with code 1.
    if (!command_line_.file_name.isEmpty()) opened = OpenDocumentFile(AbsolutePath(command_line_.file_name));
    if (!opened && !frame_->NewDocument()) {
        exit_code_ = 1;
        return false;
    }

    ShowMainWindow();

    // Busy while a dialog is up or a drag runs: a drop must never meet a scene that another file replaced.
    server_ = new InstanceServer(
        [this] { return frame_ && !QApplication::activeModalWidget() && !frame_->SceneView()->dragging(); });
    connect(server_, &InstanceServer::openRequested, this, &CBuilderApp::OnHandOver);
    QString error;
    const QString socket_path = InstanceSocketPath(&error);
    // A failed socket is not fatal: this builder runs on, and later starts cannot hand over to it.
    if (socket_path.isEmpty() || !server_->Listen(socket_path, &error))
        std::fprintf(stderr, "skenvara: later starts open their own window: %s\n", qPrintable(error));
    return true;
}

void CBuilderApp::Unregister() {
    // Removes the project-type registration, the settings file, and the options file when its path
    // is not empty.
    UnregisterProjectType(QString::fromStdString(GetSpecialFolderPath(SpecialFolder::Data)));
    QFile::remove(services_.settings().path());
    const std::string options = DefaultOptionsPath();
    if (!options.empty()) QFile::remove(QString::fromStdString(options));
}

void CBuilderApp::ShowMainWindow() {
    frame_->setAcceptDrops(true);
    if (frame_->StoredShowCommand() == kShowMaximized)
        frame_->showMaximized();
    else
        frame_->show();
    // The start-up dialogs follow the splash window when there is one, else the first show, whatever
    // state the window was shown in.
    QPointer<CMainFrame> frame = frame_.get();
    // Counted after our own switches are removed, so "--no-splash x" still counts as one argument.
    const bool one_argument = command_line_.arguments.size() == 1;
    const bool start_dialogs = command_line_.start_dialogs && !command_line_.quit_when_shown;
    // The QPointer turns the deferred call into nothing if the frame is destroyed before it runs.
    auto startup = [frame, one_argument, start_dialogs] {
        if (frame && start_dialogs) frame->OnStartupDialogs(one_argument);
    };
    // The splash window runs the start-up dialogs itself only when the options ask for it (splash
    // == 1) and it actually shows. Otherwise they are queued to run once the event loop turns.
    const bool splash = doc_->GetRegistry().GetOptions().splash == 1 &&
                        CSplashWnd::ShowSplashScreen(frame_.get(), build_number_, startup);
    if (!splash && start_dialogs) QTimer::singleShot(0, frame_.get(), startup);
    if (command_line_.quit_when_shown) {
        // Pending events, such as the show, are handled before quit is queued behind them.
        QCoreApplication::processEvents();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}

bool CBuilderApp::OpenDocumentFile(const QString& path) {
    if (command_line_.print_open) {
        // Flushed at once so that a process reading through a pipe sees each line without waiting
        // for the buffer.
        std::printf("open %s\n", path.toUtf8().constData());
        std::fflush(stdout);
    }
    return frame_ && frame_->OpenDocumentFile(path);
}

void CBuilderApp::OnHandOver(const QString& path) {
    if (!frame_) return;
    // A minimized window is restored first; an empty path only brings the window forward.
    if (frame_->isMinimized()) frame_->showNormal();
    frame_->raise();
    frame_->activateWindow();
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CBuilderApp::OnAbout() {
    // Modal and on the stack: the box is gone once exec returns.
    CAboutBox box(services_, build_number_, frame_.get());
    box.exec();
}

void CBuilderApp::OnHelpTopics() {
    OpenProgramPage(services_, frame_.get(), QStringLiteral("Help/index.html"));
}

void CBuilderApp::OnMakePresentation(bool html) {
    // Both entries below do nothing while there is no frame.
    if (frame_) MakePresentationScr(services_, *frame_, html);
}

void CBuilderApp::OnWizard() {
    if (frame_) RunSequenceWizard(services_, *frame_);
}

}  // namespace skenvara
