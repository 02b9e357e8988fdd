#pragma once
// The sequence wizard's frame, document and make steps in the builder: the main window's New, Save and
// Preview commands, its scene list, the Make command's steps, progress window, upload dialog and finished
// window, and the presentation data dialog.
#include <memory>
#include <string>
#include <vector>

#include "builder/wizard/file_maker.h"
#include "builder/wizard/wizard_host.h"

namespace skenvara {

class BuilderServices;
class CMainFrame;

// Lives no longer than `frame`; a caller makes one for each wizard or presentation run. The wizard's pages
// and dialogs reach what they need outside themselves through `services`.
class FrameWizardHost : public WizardHost {
public:
    FrameWizardHost(BuilderServices& services, CMainFrame& frame);

    bool NewScene() override;
    void AddCommand(std::unique_ptr<CCommand> command) override;
    const CCommandList& commands() const override;
    // Writes the document under `path` (which it adopts), then runs the frame's Save command, which puts
    // the path into the recent files and the title.
    bool SaveSceneAs(const std::string& path, std::string* error) override;
    std::string ScenePath() const override;
    void PreviewScript(std::vector<std::unique_ptr<CCommand>> scene) override;
    std::string Setting(const TextSetting& setting) override;
    int Setting(const IntSetting& setting) override;
    std::unique_ptr<WizardProgress> OpenProgress() override;
    WizardMaker& maker() override { return maker_; }
    void RunUploadDialog(const std::vector<std::string>& files) override;
    void RunFinishedDialog(const std::string& folder) override;
    int RunPresentationDataDialog(bool html, std::string* data, std::string* name) override;

private:
    BuilderServices& services_;
    CMainFrame& frame_;
    WizardFileMaker maker_;
};

// "Make HTML Presentation SCR" (`html`) and "Make Flash Presentation SCR" on `frame`: 0 when nothing was
// made for a reason the user chose or has been told.
int MakePresentationScr(BuilderServices& services, CMainFrame& frame, bool html);

// The sequence wizard on `frame`, its pages over the main window: 0 when the scene could not be saved or a
// make step failed (the user has been told), else 1.
int RunSequenceWizard(BuilderServices& services, CMainFrame& frame);

}  // namespace skenvara
