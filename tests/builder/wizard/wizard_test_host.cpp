/*
 * Implements the wizard's test doubles. RecordingMaker and RecordingHost push one short line into
 * a shared events vector for each call the wizard makes, so a test can compare the whole call
 * order in one check. ScriptedPages answers each page from a prepared list. The host keeps two
 * real CSceneDoc and SceneList pairs, one for the scene and one for the last preview, so SceneText
 * and PreviewedText show commands as the builder lists them. Free helpers make a clean folder,
 * read golden files and build sequences.
 */
#include "tests/builder/wizard/wizard_test_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/scene/scene_text.h"

namespace skenvara::test {

namespace {

// Runs the steps on the caller's thread.
class RecordingProgress : public WizardProgress, public MakeProgress {
public:
    // Holds a reference to the host's events vector, so the host must outlive every progress
    // object that OpenProgress returns.
    explicit RecordingProgress(std::vector<std::string>& events) : events_(events) {}
    // The steps run at once, inside this call, and their result is returned unchanged.
    bool RunSteps(const std::function<bool(MakeProgress&)>& steps) override { return steps(*this); }
    void SetStatus(std::string_view) override {}
    // SetStatus records nothing, so status texts never appear in the events and only the close is
    // seen.
    void Close() override { events_.push_back("progress closed"); }

private:
    std::vector<std::string>& events_;
};

ByteBuffer Bytes(const std::string& text) {
    return ByteBuffer(text.begin(), text.end());
}

}  // namespace

// The event is the name, followed by a space and the detail when the detail is not empty.
// Step("scr", "demo") records "scr demo", and Step("src", "") records "src". It returns false only
// when failing equals this name. All names are non-empty, so an empty failing never makes a step
// fail.
bool RecordingMaker::Step(const std::string& name, const std::string& detail) {
    events_.push_back(name + (detail.empty() ? "" : " " + detail));
    return failing != name;
}

bool RecordingMaker::MakeScr(const std::string& project, MakeProgress*, const MakeSettings& s,
                             std::string* made) {
    // The made path is written even when the step fails. A local_folder of "/tmp/out" and a
    // file_name of "show" give "/tmp/out/show.scr".
    if (made) *made = s.local_folder + "/" + s.file_name + ".scr";
    return Step("scr", project);
}
bool RecordingMaker::MakeInstaller(const std::string& project, MakeProgress*, const MakeSettings&,
                                   std::string*) {
    return Step("exe", project);
}
bool RecordingMaker::GenerateInternetFiles(const CCommandList&, MakeProgress*, MakeSettings&,
                                           std::vector<std::string>* upload) {
    // The upload list is always this one file, whether or not the step then fails.
    if (upload) *upload = {"zorv.html"};
    return Step("src", "");
}
bool RecordingMaker::Install(const std::string& scr_path) {
    return Step("install", scr_path);
}
bool RecordingMaker::QuickMake(const std::string& project, const ScrMakeSettings&) {
    return Step("quick", project);
}

RecordingHost::RecordingHost() {
    // Fills the list from the document once, so SceneText and the list agree before any call.
    list.Refill();
}

bool RecordingHost::NewScene() {
    // The event is recorded before the refusal check, so a refused call still shows up in events.
    events.push_back(refuse_new ? "new refused" : "new");
    if (refuse_new) return false;
    doc.OnNewDocument();
    // The list is refilled after the document is reset, so it does not keep lines from the
    // previous scene.
    list.Refill();
    return true;
}

void RecordingHost::AddCommand(std::unique_ptr<CCommand> command) {
    list.InsertCommand(std::move(command), true);
}

bool RecordingHost::SaveSceneAs(const std::string& path, std::string* error) {
    events.push_back("save " + path);
    // With fail_save set, the save is recorded but the document is never touched and the error
    // text is fixed. Otherwise the document's own result and error pass through.
    if (fail_save) {
        if (error) *error = "disk full";
        return false;
    }
    return doc.OnSaveDocument(path, error);
}

std::string RecordingHost::Setting(const TextSetting& setting) {
    // Profile keys are "Section/Name". A missing key gives the setting's fallback.
    const auto it = profile.find(std::string(setting.section) + "/" + setting.name);
    return it == profile.end() ? setting.fallback : it->second;
}

int RecordingHost::Setting(const IntSetting& setting) {
    const auto it = profile.find(std::string(setting.section) + "/" + setting.name);
    // std::stoi throws on text that is not a number, so integer settings in the profile must hold
    // digits.
    return it == profile.end() ? setting.fallback : std::stoi(it->second);
}

std::unique_ptr<WizardProgress> RecordingHost::OpenProgress() {
    events.push_back("progress");
    return std::make_unique<RecordingProgress>(events);
}

void RecordingHost::RunUploadDialog(const std::vector<std::string>& files) {
    events.push_back("upload " + std::to_string(files.size()));
    uploaded = files;
}

void RecordingHost::RunFinishedDialog(const std::string& folder) {
    events.push_back("finished " + folder);
}

// Both out pointers are written without a null check, so callers must pass real strings.
int RecordingHost::RunPresentationDataDialog(bool html, std::string* data, std::string* name) {
    events.push_back(html ? "data html" : "data flash");
    *data = data_text;
    *name = data_name;
    return data_result;
}

std::string RecordingHost::SceneText() const {
    return DumpSceneText(doc.GetCommandList(), "\n");
}

void RecordingHost::PreviewScript(std::vector<std::unique_ptr<CCommand>> scene) {
    events.push_back("preview");
    // The preview document is reset on every call, so PreviewedText shows only the last previewed
    // scene.
    previewed.OnNewDocument();
    previewed_list.Refill();
    for (auto& command : scene) previewed_list.InsertCommand(std::move(command), true);
}

std::string RecordingHost::PreviewedText() const {
    return DumpSceneText(previewed.GetCommandList(), "\n");
}

int ScriptedPages::Take(const std::string& page, WizardMakeSettings& s, WizardSequenceList* list) {
    shown.push_back(page);
    // An answer is used only if it is the next one and is for this page. Otherwise the page counts
    // as unanswered and gets Cancel, and next_ does not move, so a page shown out of order does
    // not use up the answer meant for another page.
    if (next_ >= answers_.size() || answers_[next_].page != page) {
        ++unanswered;
        return kWizardCancel;
    }
    const Answer& a = answers_[next_++];
    // Pages without a list hand edit the member no_list_, which lasts as long as this object, so
    // edits to it are kept from one call to the next.
    if (a.edit) a.edit(s, list ? *list : no_list_);
    return a.result;
}

int ScriptedPages::RunStep3(WizardMakeSettings& s, WizardSequenceList& list) {
    return Take("3", s, &list);
}

int ScriptedPages::RunMakeDialog(MakeSettings& s) {
    // The downcast requires that the make dialog is always given a WizardMakeSettings.
    return Take("make", static_cast<WizardMakeSettings&>(s));
}

std::filesystem::path FreshTestFolder(const std::string& prefix) {
    // The process id and the test name keep parallel runs and different tests apart. remove_all
    // first clears what an earlier run left behind.
    const auto folder = std::filesystem::temp_directory_path() /
                        (prefix + "-" + std::to_string(::getpid()) + "-" +
                         testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string ReadGolden(const std::string& name) {
    // SKENVARA_WIZARD_GOLDEN is a build-time path. The whole file is read byte for byte, with no
    // line-ending changes.
    std::ifstream in(std::string(SKENVARA_WIZARD_GOLDEN) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<CWizardSequence> ImageSequence(const std::string& name, const std::string& bytes) {
    auto s = std::make_unique<CWizardSequence>(kSequenceImage);
    s->ImageText.display_name = name;
    // Bytes copies each char of the string into the buffer, so test data can be written as plain
    // string literals.
    s->ImageText.image = Bytes(bytes);
    return s;
}

std::unique_ptr<CWizardSequence> TextSequence(const std::string& text, ColorRef colour) {
    auto s = std::make_unique<CWizardSequence>(kSequenceText);
    // Sets the same kind value that the copy test sets on text sequences.
    s->ImageText.kind = 1;
    s->ImageText.text = text;
    s->ImageText.text_colour = colour;
    return s;
}

std::unique_ptr<CWizardSequence> MediaSequence(const std::string& name, int media_kind,
                                               const std::string& bytes) {
    auto s = std::make_unique<CWizardSequence>(kSequenceMedia);
    s->Media.display_name = name;
    s->Media.kind = media_kind;
    s->Media.data = Bytes(bytes);
    return s;
}

}  // namespace skenvara::test
