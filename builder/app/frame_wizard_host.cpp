/*
 * Adapts the main window to the wizard's host interface. Scene, command and save calls go to the
 * frame and its document. Settings come from the services, and Make, upload and finish steps go
 * through the scene view's make hooks. MakePresentationScr and RunSequenceWizard each build a host
 * on the stack and run a CWizardController over it. The presentation run gets no pages; the
 * sequence wizard gets Qt pages parented to the frame.
 */
#include "builder/app/frame_wizard_host.h"

#include <QAction>

#include "builder/core/scene_doc.h"
#include "builder/dialogs/pages/presentation_data_dialog.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/make_driver.h"
#include "builder/frame/make_progress_dlg.h"
#include "builder/frame/scene_view.h"
#include "builder/profile/builder_services.h"
#include "builder/wizard/pages/qt_wizard_pages.h"
#include "builder/wizard/wizard_controller.h"
#include "platform/util/path_util.h"

namespace skenvara {

// The Make command's programs and install, as the frame's hooks give them when each step runs.
FrameWizardHost::FrameWizardHost(BuilderServices& services, CMainFrame& frame)
    : services_(services),
      frame_(frame),
      maker_(
          [&frame](const std::string& project) { return MakerFor(frame.SceneView()->make_hooks(), project); },
          [this](const std::string& scr_path) { return InstallMade(services_, &frame_, scr_path); }) {}

bool FrameWizardHost::NewScene() {
    return frame_.NewDocument();
}

void FrameWizardHost::AddCommand(std::unique_ptr<CCommand> command) {
    frame_.AddCommand(std::move(command));
}

const CCommandList& FrameWizardHost::commands() const {
    return frame_.document().GetCommandList();
}

// The document writes the scene under `path` first; a failure there leaves its message in `error`
// for the caller.
bool FrameWizardHost::SaveSceneAs(const std::string& path, std::string* error) {
    if (!frame_.document().OnSaveDocument(path, error)) return false;
    // The frame's Save writes it once more under the adopted path; its failure has been shown to the user.
    if (!frame_.SaveDocument()) {
        // A cleared message with false tells the caller the user has already seen the failure.
        if (error) error->clear();
        return false;
    }
    return true;
}

std::string FrameWizardHost::ScenePath() const {
    return frame_.document().GetPathName();
}

void FrameWizardHost::PreviewScript(std::vector<std::unique_ptr<CCommand>> scene) {
    frame_.PreviewOwnScene(std::move(scene));
}

std::string FrameWizardHost::Setting(const TextSetting& setting) {
    return services_.settings().Get(setting).toStdString();
}

int FrameWizardHost::Setting(const IntSetting& setting) {
    return services_.settings().Get(setting);
}

namespace {

// The Make command's progress window, which runs the steps off this thread and takes Cancel.
class FrameWizardProgress : public WizardProgress {
public:
    // The window is shown as soon as the progress object exists and lives exactly as long as it
    // does.
    explicit FrameWizardProgress(QWidget* parent) : window_(parent) { window_.show(); }
    bool RunSteps(const std::function<bool(MakeProgress&)>& steps) override {
        return window_.RunSteps(steps);
    }
    void Close() override { window_.Close(); }

private:
    CMakeProgressDlg window_;
};

}  // namespace

// Parented to the main window, so the progress window sits over it.
std::unique_ptr<WizardProgress> FrameWizardHost::OpenProgress() {
    return std::make_unique<FrameWizardProgress>(&frame_);
}

void FrameWizardHost::RunUploadDialog(const std::vector<std::string>& files) {
    // The upload starts in the first file's folder; an empty list gives an empty folder.
    OpenUpload(services_, &frame_, frame_.SceneView()->make_hooks(), files,
               files.empty() ? std::string() : GetFolderPart(files.front()));
}

void FrameWizardHost::RunFinishedDialog(const std::string& folder) {
    ShowMakeFinished(services_, &frame_, frame_.SceneView()->make_hooks(), folder);
}

int FrameWizardHost::RunPresentationDataDialog(bool html, std::string* data, std::string* name) {
    // The flag picks the HTML or Flash kind; the dialog reads its defaults from the settings.
    CPresentationDataDlg dlg(services_.settings(), html ? kPresentationHtml : kPresentationFlash, &frame_);
    // On cancel, `data` and `name` are left untouched.
    if (dlg.exec() != QDialog::Accepted) return kWizardCancel;
    *data = dlg.data();
    *name = dlg.name();
    return kWizardNext;
}

int MakePresentationScr(BuilderServices& services, CMainFrame& frame, bool html) {
    FrameWizardHost host(services, frame);
    // The null pages mean the presentation run asks only through the host's own dialogs.
    return CWizardController(host, nullptr).MakePresentationScr(html);
}

int RunSequenceWizard(BuilderServices& services, CMainFrame& frame) {
    FrameWizardHost host(services, frame);
    // The pages and host live on this stack frame for the whole of Run.
    QtWizardPages pages(services, host, &frame);
    return CWizardController(host, &pages).Run(DefaultWizardFolder());
}

}  // namespace skenvara
