#pragma once
// The Make command: readies the scene, asks in the Make dialog what to make, runs the file steps on a
// thread of their own under the progress window (which paints and takes Cancel meanwhile), installs the
// screen saver for this user when asked, hands the Internet files to the upload dialog and ends with "Make
// process finished". The first failing step, or Cancel, ends the run: nothing is installed, uploaded or
// announced after it.
#include <functional>
#include <string>
#include <vector>

#include "make/saver/scr_maker.h"

class QWidget;

namespace skenvara {

class BuilderServices;
class CCommandList;
class CMakeDlg;
class CMakeFinishedDlg;

// What a Make run reaches outside the make steps. The frame fills them; tests answer the dialogs.
struct MakeHooks {
    // Runs the Make dialog; empty: its exec().
    std::function<int(CMakeDlg&)> run_make_dialog;
    // Runs the finished window; empty: its exec().
    std::function<void(CMakeFinishedDlg&)> run_finished_dialog;
    // Opens the FTP upload dialog on the files to upload, in upload order. Set by the frame once the
    // upload dialog exists; while it is empty, "Upload generated files" tells the user where the files are.
    std::function<void(const std::vector<std::string>& files)> open_upload_dialog;
    // The programs that made files start with; empty: found beside the builder or in the build tree.
    std::string runtime_program;
    std::string installer_program;
};

// What a finished run made, for the caller (and tests).
struct MakeOutcome {
    std::string scr_path;
    std::string installer_path;
    std::vector<std::string> upload_list;
    int installed_index = -1;  // the screen saver's place in the daemon's list, when installed
};

// One Make run, its dialogs and messages through `services`. `scene` is null for an empty player (no scene,
// no Internet files); `commands` is the scene's command list. True when every wanted step succeeded; false
// when the user cancelled or a step failed (the user has been told).
bool RunMake(BuilderServices& services, QWidget* parent, SceneToMake* scene, const CCommandList* commands,
             const MakeHooks& hooks, bool version_400, MakeOutcome* outcome = nullptr);

// The steps of a run one by one, for the callers that make files without the Make dialog (the wizard).
// A maker for `project` that starts the made files with the hooks' programs.
CScreenSaverMaker MakerFor(const MakeHooks& hooks, const std::string& project);
// Installs the made screen saver file for this user; a failure is reported over `parent`.
bool InstallMade(BuilderServices& services, QWidget* parent, const std::string& scr_path,
                 int* installed_index = nullptr);
// Hands the made files to the upload dialog, or says where they are while there is none.
void OpenUpload(BuilderServices& services, QWidget* parent, const MakeHooks& hooks,
                const std::vector<std::string>& files, const std::string& folder);
// "Make process finished" on `folder`.
void ShowMakeFinished(BuilderServices& services, QWidget* parent, const MakeHooks& hooks,
                      const std::string& folder);

}  // namespace skenvara
