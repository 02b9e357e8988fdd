/*
 * Drives the sequence wizard. Run walks a page state machine over the step pages and the Make
 * dialog, and each page edits settings_ and, in step 3, sequences_. Run then generates the scene,
 * saves it under the chosen folder and passes the project to MakeFiles for the make steps. A
 * Cancel anywhere frees the loaded objects and clears the sequence list before returning. Folder
 * and save failures are reported here through ShowWizardError.
 */
#include "builder/wizard/wizard_controller.h"

#include "builder/wizard/wizard_messages.h"
#include "platform/util/path_util.h"
#include "platform/util/special_folders.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

enum class Page { Step1, Step2A, Step2B, Step2C, Step3, Make };

// Drops at most one trailing slash and leaves "/" alone: "/a/Wiz/" gives "/a/Wiz".
std::string WithoutOneTrailingSlash(std::string folder) {
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

std::string DefaultWizardFolder() {
    const std::string data = GetAppDataFolder();
    return data.empty() ? std::string() : data + "/skenvara/Wizard/";
}

CWizardController::CWizardController(WizardHost& host, WizardPages* pages) : host_(host), pages_(pages) {}

CWizardController::~CWizardController() {
    FreeObjectArrays();
}

void CWizardController::FreeObjectArrays() {
    settings_.ImageObjects.clear();
    settings_.MediaObjects.clear();
    settings_.TextObjects.clear();
}

int CWizardController::RunStep1() {
    return pages_->RunStep1(settings_);
}
int CWizardController::RunStep2A() {
    // An unused kind of content answers Next without showing its page, so the state machine moves
    // on as if Next had been pressed.
    return settings_.UseImages ? pages_->RunStep2A(settings_) : kWizardNext;
}
int CWizardController::RunStep2B() {
    return settings_.UseMedia ? pages_->RunStep2B(settings_) : kWizardNext;
}
int CWizardController::RunStep2C() {
    return settings_.UseTexts ? pages_->RunStep2C(settings_) : kWizardNext;
}
int CWizardController::RunStep3() {
    return pages_->RunStep3(settings_, sequences_);
}
int CWizardController::RunMakeDialog() {
    return pages_->RunMakeDialog(settings_);
}

bool CWizardController::MakeFolder(const std::string& folder) {
    if (CreateFolderPath(folder)) return true;
    ShowWizardError(strings::builder::kWizardFolderFailed, {folder});
    return false;
}

bool CWizardController::SaveScene(const std::string& path) {
    std::string why;
    if (host_.SaveSceneAs(path, &why)) return true;
    ShowWizardError(strings::builder::kWizardSaveFailed, {path, why});
    return false;
}

void CWizardController::ReadBranding(ScrMakeSettings& s) {
    s.custom_image = host_.Setting(setting::kCustomImage) != 0;
    s.custom_icon = host_.Setting(setting::kCustomIcon) != 0;
    s.scr_settings = static_cast<uint8_t>(host_.Setting(setting::kScrSettings));
}

int CWizardController::Run(const std::string& default_folder) {
    WizardMakeSettings& s = settings_;
    s.generate_scr = true;
    s.generate_exe = false;
    s.UseImages = 1;
    s.UseMedia = 0;
    s.UseTexts = 0;
    s.RepeatForever = 1;
    s.file_name.clear();
    s.v4_mode = false;
    // When the profile names no folder, the caller's default is used.
    s.local_folder = host_.Setting(setting::kWizardPath);
    if (s.local_folder.empty()) s.local_folder = default_folder;

    Page page = Page::Step1;
    for (bool made = false; !made;) {
        int result = kWizardCancel;
        switch (page) {
            case Page::Step1:
                result = RunStep1();
                // The folder is made here so that the pages can keep their files in it; the Make dialog
                // may still choose another one.
                if (result == kWizardNext) MakeFolder(s.local_folder);
                // Previous on Step1 stays on Step1. Cancel leaves `page` unchanged and is handled
                // after the switch. The MakeFolder result above is not checked, so a failure there
                // is only reported.
                if (result != kWizardCancel) page = result == kWizardNext ? Page::Step2A : Page::Step1;
                break;
            case Page::Step2A:
                result = RunStep2A();
                page = result == kWizardPrevious ? Page::Step1 : Page::Step2B;
                break;
            case Page::Step2B:
                result = RunStep2B();
                // Previous goes back to the nearest earlier step that is in use: with UseImages=0,
                // Previous from 2B goes to Step1.
                page = result != kWizardPrevious ? Page::Step2C : s.UseImages ? Page::Step2A : Page::Step1;
                break;
            case Page::Step2C:
                result = RunStep2C();
                page = result != kWizardPrevious ? Page::Step3
                       : s.UseMedia              ? Page::Step2B
                       : s.UseImages             ? Page::Step2A
                                                 : Page::Step1;
                break;
            case Page::Step3:
                result = RunStep3();
                page = result != kWizardPrevious ? Page::Make
                       : s.UseTexts              ? Page::Step2C
                       : s.UseMedia              ? Page::Step2B
                                                 : Page::Step2A;
                break;
            case Page::Make:
                result = RunMakeDialog();
                // Any result of the Make dialog except Next counts as Cancel, so Previous here
                // also leaves the wizard.
                if (result != kWizardNext) result = kWizardCancel;
                // The folder is made before the open scene is replaced, so that a folder that cannot be
                // made sends the user back to the dialog with the scene untouched; so does a refused New.
                else if (MakeFolder(WithoutOneTrailingSlash(s.local_folder)) && host_.NewScene())
                    made = true;
                // While `made` stays false, the page stays Make and the dialog is shown again.
                break;
        }
        if (result == kWizardCancel) {
            FreeObjectArrays();
            sequences_.clear();
            // A Cancel still returns 1; only save and make failures give 0.
            return 1;
        }
    }

    FreeObjectArrays();
    GenerateScript();
    s.local_folder = WithoutOneTrailingSlash(s.local_folder);
    // For example, local_folder "/x/Wiz/" and file_name "show" give "/x/Wiz/show.vdq".
    const std::string project = s.local_folder + "/" + s.file_name + ".vdq";
    // Because of the &&, MakeFiles runs only after a successful save.
    const bool ok = SaveScene(project) && MakeFiles(project);
    sequences_.clear();
    return ok ? 1 : 0;
}

bool CWizardController::MakeFiles(const std::string& project) {
    WizardMakeSettings& s = settings_;
    ReadBranding(s);
    WizardMaker& maker = host_.maker();
    const CCommandList& scene = host_.commands();
    std::unique_ptr<WizardProgress> progress = host_.OpenProgress();
    std::string scr_path;
    std::vector<std::string> upload;
    // A step that fails has told the user; a cancelled one is silent. Either way nothing is installed,
    // uploaded or announced.
    const bool made = progress->RunSteps([&](MakeProgress& steps) {
        // Each disabled step counts as done, and && stops at the first step that fails, so later
        // steps do not run.
        return (!s.generate_scr || maker.MakeScr(project, &steps, s, &scr_path)) &&
               (!s.generate_exe || maker.MakeInstaller(project, &steps, s, nullptr)) &&
               (!s.generate_src || maker.GenerateInternetFiles(scene, &steps, s, &upload));
    });
    // The user asked for the install and must not believe it happened when it did not.
    const bool installed = made && (!s.install || !s.generate_scr || maker.Install(scr_path));
    // The progress window is closed on failure too, before the early return.
    progress->Close();
    if (!installed) return false;
    progress.reset();
    sequences_.clear();

    // The upload list is filled only when Internet files were generated.
    if (s.upload && s.generate_src) host_.RunUploadDialog(upload);
    if (host_.Setting(setting::kShowGotoDlg) != 0) host_.RunFinishedDialog(s.local_folder);
    return true;
}

}  // namespace skenvara
