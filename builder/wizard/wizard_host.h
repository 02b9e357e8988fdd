#pragma once
// What the wizard reaches outside itself: its pages and dialogs (WizardPages), the builder's main frame
// and document (WizardHost), and the make steps (WizardMaker). The builder implements them on its widgets;
// tests script them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/profile/setting_keys.h"
#include "builder/wizard/wizard_sequence.h"
#include "builder/wizard/wizard_settings.h"

namespace skenvara {

class CCommand;
class CCommandList;

// A page's or dialog's result.
enum WizardResult : int { kWizardNext = 1, kWizardCancel = 2, kWizardPrevious = 3 };

class WizardPages {
public:
    virtual ~WizardPages() = default;
    // Steps 1, 2A (images), 2B (media), 2C (texts) edit the record and leave their values in it whatever
    // the result.
    virtual int RunStep1(WizardMakeSettings& settings) = 0;
    virtual int RunStep2A(WizardMakeSettings& settings) = 0;
    virtual int RunStep2B(WizardMakeSettings& settings) = 0;
    virtual int RunStep2C(WizardMakeSettings& settings) = 0;
    // Step 3 edits the controller's sequence list: adds, reorders and removes sequences.
    virtual int RunStep3(WizardMakeSettings& settings, WizardSequenceList& sequences) = 0;
    // The Make dialog in its ordinary mode, without a preset; its values go into `settings` whatever the
    // result.
    virtual int RunMakeDialog(MakeSettings& settings) = 0;
};

// The make steps of a Make run. Each reports its own failure to the user and returns false.
class WizardMaker {
public:
    virtual ~WizardMaker() = default;
    virtual bool MakeScr(const std::string& project, MakeProgress* progress, const MakeSettings& settings,
                         std::string* made_path) = 0;
    virtual bool MakeInstaller(const std::string& project, MakeProgress* progress,
                               const MakeSettings& settings, std::string* made_path) = 0;
    // Writes the Internet files of `scene`; sets the record's script name and gives the upload list.
    virtual bool GenerateInternetFiles(const CCommandList& scene, MakeProgress* progress,
                                       MakeSettings& settings, std::vector<std::string>* upload_list) = 0;
    // Installs the made screen saver file for this user.
    virtual bool Install(const std::string& scr_path) = 0;
    // The presentation savers' one-step make beside the project.
    virtual bool QuickMake(const std::string& project, const ScrMakeSettings& branding) = 0;
};

// The progress window of the wizard's make, shown from OpenProgress until Close or until it goes.
class WizardProgress {
public:
    virtual ~WizardProgress() = default;
    // Runs the file steps with a progress that reports to the window; what they returned, and false when the
    // user cancelled them. The builder runs them on a thread of their own, so that the window paints and
    // takes Cancel meanwhile: they may read the scene and the settings, as nothing else can change them
    // then, but must not touch a window.
    virtual bool RunSteps(const std::function<bool(MakeProgress&)>& steps) = 0;
    virtual void Close() = 0;
};

class WizardHost {
public:
    virtual ~WizardHost() = default;
    // The frame's New command. False when the user cancelled the question about saving the open scene:
    // the open scene is then still there.
    virtual bool NewScene() = 0;
    // The frame appends the command to the scene (WM_ADDCOMMAND) and owns it from then on.
    virtual void AddCommand(std::unique_ptr<CCommand> command) = 0;
    // The document's command list.
    virtual const CCommandList& commands() const = 0;
    // Gives the document `path` (and the recent-file list and title with it), writes it there and runs
    // the frame's Save command. False with a reason.
    virtual bool SaveSceneAs(const std::string& path, std::string* error) = 0;
    // The open document's path; "" while it has none.
    virtual std::string ScenePath() const = 0;
    // The frame's preview on `scene`, a scene of its own: the open document, its path and the recent
    // files stay as they are.
    virtual void PreviewScript(std::vector<std::unique_ptr<CCommand>> scene) = 0;

    // The builder's settings (or the setting's default).
    virtual std::string Setting(const TextSetting& setting) = 0;
    virtual int Setting(const IntSetting& setting) = 0;
    // The make's progress window, shown; closed when the returned object goes.
    virtual std::unique_ptr<WizardProgress> OpenProgress() = 0;
    virtual WizardMaker& maker() = 0;
    virtual void RunUploadDialog(const std::vector<std::string>& files) = 0;
    virtual void RunFinishedDialog(const std::string& folder) = 0;
    // "Choose presentation data": the URL (HTML) or the Flash file's path, and the screen saver's name.
    // Returns kWizardNext for OK.
    virtual int RunPresentationDataDialog(bool html, std::string* data, std::string* name) = 0;
};

}  // namespace skenvara
