/*
 * Runs one Make. It prepares the scene, shows the Make dialog with a file name and folder taken
 * from the project, and turns the accepted choices plus the Options branding into MakeSettings.
 * The chosen make steps then run in a progress window. Only when every step succeeds does it
 * install the SCR, open the upload, and show the finished dialog, each as chosen. MakeHooks lets a
 * caller replace the dialogs, the upload and the programs the maker uses.
 */
#include "builder/frame/make_driver.h"

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/frame/make_dlg.h"
#include "builder/frame/make_finished_dlg.h"
#include "builder/frame/make_progress_dlg.h"
#include "builder/profile/builder_services.h"
#include "make/install/saver_hosts.h"
#include "make/install/saver_install.h"
#include "make/saver/make_steps.h"
#include "make/saver/program_finder.h"
#include "platform/file_io.h"
#include "platform/util/path_util.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The branding choices of the Options dialog, read for each run.
void ReadBranding(BuilderSettings& settings, ScrMakeSettings& s) {
    s.custom_image = settings.Get(setting::kCustomImage) != 0;
    s.custom_icon = settings.Get(setting::kCustomIcon) != 0;
    // The conversion to uint8_t keeps the low eight bits of the stored value.
    s.scr_settings = static_cast<uint8_t>(settings.Get(setting::kScrSettings));
}

void ShowError(BuilderServices& services, QWidget* parent, const QString& text) {
    FrameMessageBox(services, parent, text, MessageIcon::Stop, MessageButtons::Ok);
}

}  // namespace

CScreenSaverMaker MakerFor(const MakeHooks& hooks, const std::string& project) {
    CScreenSaverMaker maker;
    maker.SetProjectPath(project);
    // An empty hook path means the program is looked up; a given one is used as it is.
    maker.SetRuntimePath(hooks.runtime_program.empty() ? FindRuntimeProgram() : hooks.runtime_program);
    maker.SetInstallerPath(hooks.installer_program.empty() ? FindInstallerProgram()
                                                           : hooks.installer_program);
    return maker;
}

// A failed copy or registration is reported: the user asked for it and must not believe it happened.
bool InstallMade(BuilderServices& services, QWidget* parent, const std::string& scr_path,
                 int* installed_index) {
    // installed_index is written only on success, with the index the install reported.
    int index = -1;
    std::string why, installed;
    if (!InstallScreenSaverFile(scr_path, &index, &why, &installed)) {
        ShowError(services, parent,
                  BuilderString(strings::builder::kMakeInstallFailed).arg(QString::fromStdString(why)));
        return false;
    }
    if (installed_index) *installed_index = index;
    // Installed, but nothing here would show it: the user must not believe otherwise.
    const ScreenSaverHosts hosts = FindScreenSaverHosts(installed);
    if (!hosts.shows())
        FrameMessageBox(services, parent, QString::fromStdString(DescribeScreenSaverHosts(hosts, installed)),
                        MessageIcon::Information, MessageButtons::Ok);
    return true;
}

void OpenUpload(BuilderServices& services, QWidget* parent, const MakeHooks& hooks,
                const std::vector<std::string>& files, const std::string& folder) {
    // Without an upload hook, a message naming the local folder takes the upload's place.
    if (hooks.open_upload_dialog)
        hooks.open_upload_dialog(files);
    else
        FrameMessageBox(
            services, parent,
            BuilderString(strings::builder::kMakeUploadUnavailable).arg(QString::fromStdString(folder)),
            MessageIcon::Information, MessageButtons::Ok);
}

void ShowMakeFinished(BuilderServices& services, QWidget* parent, const MakeHooks& hooks,
                      const std::string& folder) {
    CMakeFinishedDlg finished(services, QString::fromStdString(folder), parent);
    if (hooks.run_finished_dialog)
        hooks.run_finished_dialog(finished);
    else
        finished.exec();
}

bool RunMake(BuilderServices& services, QWidget* parent, SceneToMake* scene, const CCommandList* commands,
             const MakeHooks& hooks, bool version_400, MakeOutcome* outcome) {
    // A null scene selects the empty player: no scene is prepared, and the dialog keeps its own
    // file name and folder.
    const bool empty_player = scene == nullptr;
    CScreenSaverMaker maker = MakerFor(hooks, {});

    CMakeDlg dlg(services, parent);
    dlg.SetEmptyPlayer(empty_player);
    dlg.SetVersion400(version_400);
    if (!empty_player) {
        // A scene that cannot be prepared ends the Make before any dialog appears. The project
        // path is read from the maker only after this.
        if (!maker.PrepareScene(*scene)) return false;
        const std::string& project = maker.project_path();
        dlg.SetFileName(QString::fromStdString(GetFileTitlePart(GetFileNamePart(project))));
        dlg.SetFolder(QString::fromStdString(WithoutTrailingSlash(GetFolderPart(project))));
    }
    const int answer = hooks.run_make_dialog ? hooks.run_make_dialog(dlg) : dlg.exec();
    if (answer != QDialog::Accepted) return false;

    MakeSettings s;
    dlg.GetMakeSettings(s);
    s.v4_mode = version_400;
    // These values override what the dialog returned, whatever its controls showed.
    if (empty_player) {
        s.ss_type = 1;
        s.generate_src = false;
        s.upload = false;
    }
    ReadBranding(services.settings(), s);
    // Trimmed again, since a folder typed or stored with a trailing slash reaches here untouched.
    s.local_folder = WithoutTrailingSlash(s.local_folder);

    CMakeProgressDlg progress(parent);
    MakeOutcome made;
    // Off this thread, so that the progress window paints and Cancel works; the window is modal, so the
    // scene they read cannot change meanwhile. A step that fails has told the user; a cancelled one is
    // silent. Either way nothing is installed, uploaded or announced.
    const bool all_made = progress.RunSteps([&](MakeProgress& steps) {
        // && stops at the first failing step, so later files are not made. A null command list
        // skips the Internet files without failing the run.
        return (!s.generate_scr || maker.MakeScr(&steps, s, &made.scr_path)) &&
               (!s.generate_exe || maker.MakeInstaller(&steps, s, &made.installer_path)) &&
               (!s.generate_src || !commands || MakeInternetFiles(*commands, &steps, s, &made.upload_list));
    });
    if (!all_made) {
        progress.Close();
        return false;
    }
    bool ok = true;
    // Install applies only to an SCR made in this run. A failed install returns false after the
    // outcome has been written, so the caller still sees the files that were made.
    if (s.install && s.generate_scr) ok = InstallMade(services, parent, made.scr_path, &made.installed_index);
    progress.Close();
    if (outcome) *outcome = made;
    if (!ok) return false;

    if (s.upload && s.generate_src) OpenUpload(services, parent, hooks, made.upload_list, s.local_folder);
    // The finished dialog appears only while the kShowGotoDlg setting is nonzero.
    if (services.settings().Get(setting::kShowGotoDlg) != 0)
        ShowMakeFinished(services, parent, hooks, s.local_folder);
    return true;
}

}  // namespace skenvara
