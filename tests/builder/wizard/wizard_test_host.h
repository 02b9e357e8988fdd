#pragma once
// A frame, pages and make steps for the wizard that record what the wizard asks of them, over a real
// document and scene list (so commands are indented as in the builder).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "builder/core/scene_doc.h"
#include "builder/core/scene_list.h"
#include "builder/wizard/wizard_controller.h"

namespace skenvara::test {

// Make steps that only record; any step can be made to fail.
class RecordingMaker : public WizardMaker {
public:
    explicit RecordingMaker(std::vector<std::string>& events) : events_(events) {}
    bool MakeScr(const std::string& project, MakeProgress*, const MakeSettings&, std::string* made) override;
    bool MakeInstaller(const std::string& project, MakeProgress*, const MakeSettings&, std::string*) override;
    bool GenerateInternetFiles(const CCommandList&, MakeProgress*, MakeSettings&,
                               std::vector<std::string>* upload) override;
    bool Install(const std::string& scr_path) override;
    bool QuickMake(const std::string& project, const ScrMakeSettings&) override;

    std::string failing;  // "scr", "exe", "src", "install" or "quick"

private:
    bool Step(const std::string& name, const std::string& detail);
    std::vector<std::string>& events_;
};

class RecordingHost : public WizardHost {
public:
    RecordingHost();

    bool NewScene() override;
    void AddCommand(std::unique_ptr<CCommand> command) override;
    const CCommandList& commands() const override { return doc.GetCommandList(); }
    bool SaveSceneAs(const std::string& path, std::string* error) override;
    std::string ScenePath() const override { return doc.GetPathName(); }
    // Records "preview" and keeps the scene in `previewed`.
    void PreviewScript(std::vector<std::unique_ptr<CCommand>> scene) override;
    std::string Setting(const TextSetting& setting) override;
    int Setting(const IntSetting& setting) override;
    std::unique_ptr<WizardProgress> OpenProgress() override;
    WizardMaker& maker() override { return *active_maker; }
    void RunUploadDialog(const std::vector<std::string>& files) override;
    void RunFinishedDialog(const std::string& folder) override;
    int RunPresentationDataDialog(bool html, std::string* data, std::string* name) override;

    // The scene as the builder's list shows it, one line a command; the same of the last previewed one.
    std::string SceneText() const;
    std::string PreviewedText() const;

    mutable CSceneDoc doc;
    SceneList list{doc};
    mutable CSceneDoc previewed;
    SceneList previewed_list{previewed};
    std::vector<std::string> events;
    std::map<std::string, std::string> profile;  // "Section/Name" -> value
    std::vector<std::string> uploaded;           // what the upload dialog was given
    bool refuse_new = false;
    bool fail_save = false;
    int data_result = kWizardNext;
    std::string data_text, data_name;
    RecordingMaker recording_maker{events};
    WizardMaker* active_maker = &recording_maker;
};

// Pages that answer from a script: each page call takes the next answer, after letting `edit` change the
// record or the list.
class ScriptedPages : public WizardPages {
public:
    struct Answer {
        std::string page;  // "1", "2A", "2B", "2C", "3", "make"
        int result;
        std::function<void(WizardMakeSettings&, WizardSequenceList&)> edit = {};
    };
    explicit ScriptedPages(std::vector<Answer> answers) : answers_(std::move(answers)) {}

    int RunStep1(WizardMakeSettings& s) override { return Take("1", s); }
    int RunStep2A(WizardMakeSettings& s) override { return Take("2A", s); }
    int RunStep2B(WizardMakeSettings& s) override { return Take("2B", s); }
    int RunStep2C(WizardMakeSettings& s) override { return Take("2C", s); }
    int RunStep3(WizardMakeSettings& s, WizardSequenceList& list) override;
    int RunMakeDialog(MakeSettings& s) override;

    std::vector<std::string> shown;  // the pages in the order they ran
    size_t unanswered = 0;           // pages run after the script ended (answered Cancel)

private:
    int Take(const std::string& page, WizardMakeSettings& s, WizardSequenceList* list = nullptr);
    std::vector<Answer> answers_;
    size_t next_ = 0;
    WizardSequenceList no_list_;
};

// An empty folder for the running test, under the system's temporary folder.
std::filesystem::path FreshTestFolder(const std::string& prefix);

// A scene written out by hand, from the golden folder beside the tests.
std::string ReadGolden(const std::string& name);

// A sequence of `kind` whose object is an image named `name` with `bytes`, or a text.
std::unique_ptr<CWizardSequence> ImageSequence(const std::string& name, const std::string& bytes);
std::unique_ptr<CWizardSequence> TextSequence(const std::string& text, ColorRef colour = 0);
std::unique_ptr<CWizardSequence> MediaSequence(const std::string& name, int media_kind,
                                               const std::string& bytes);

}  // namespace skenvara::test
