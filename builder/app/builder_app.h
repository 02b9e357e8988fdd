#pragma once
// The builder program: start-up in its fixed order (build number, settings migration, command line,
// hand-over to a running builder, "/u", registration of the project type, the main window and the file
// to open), and the program-wide commands of the main window (About, Help Topics).
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "builder/app/builder_command_line.h"
#include "builder/app/desktop_wallpaper.h"
#include "builder/controls/window_fit.h"
#include "builder/profile/builder_services.h"
#include "engine/base/engine_services.h"
#include "engine/base/environment.h"

namespace skenvara {

class MakePasswordKeeper;

class InstanceServer;
class CMainFrame;
class CSceneDoc;
class CommandEditor;
class Notifier;

class CBuilderApp : public QObject {
    Q_OBJECT
public:
    // The program's own services, with the user's settings, passed down to the frame, the command editor,
    // the wizard and the dialogs.
    CBuilderApp();
    // `services` (a test's) in place of its own; the program's parts are put into them while it runs.
    explicit CBuilderApp(BuilderServices& services);
    ~CBuilderApp() override;

    // Runs the start-up on `arguments` (without the program name). False: the program ends at once with
    // exit_code(): the file went to a running builder, "/u" was done, or no scene could be opened.
    bool InitInstance(const QStringList& arguments);
    int exit_code() const { return exit_code_; }

    // Opens `path` in the main window; a refused file shows "<path>\n\ncannot be opened." and keeps the
    // open scene.
    bool OpenDocumentFile(const QString& path);

    CMainFrame* MainFrame() const { return frame_.get(); }
    const QString& build_number() const { return build_number_; }

    void OnAbout();
    void OnHelpTopics();
    // Make HTML Presentation SCR (`html`) and Make Flash Presentation SCR.
    void OnMakePresentation(bool html);
    // Wizard (Ctrl+W).
    void OnWizard();

private:
    // What only the program has, into the engine and into the services.
    void InstallParts();
    void Unregister();
    void ShowMainWindow();
    void OnHandOver(const QString& path);

    // Every window the program shows opens whole on its screen.
    ScreenFit screen_fit_;
    std::unique_ptr<BuilderServices> own_services_;
    BuilderServices& services_;
    QString build_number_;
    BuilderCommandLine command_line_;
    int exit_code_ = 0;
    // The engine's parts, installed from InstallParts until the windows that use them have gone.
    SystemEnvironment env_;
    std::unique_ptr<Notifier> notifier_;
    std::unique_ptr<CommandEditor> command_editor_;
    DesktopWallpaper wallpaper_;
    std::optional<ScopedEngineServices> engine_installed_;
    std::unique_ptr<MakePasswordKeeper> make_password_keeper_;
    std::unique_ptr<CSceneDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    InstanceServer* server_ = nullptr;
};

}  // namespace skenvara
