#pragma once
// The sequence wizard: runs its pages and the Make dialog, turns the sequence list into a new scene,
// saves it and runs the make steps; also the one-item presentation savers. It lives for one call of its
// caller and reaches the frame, the pages and the make steps only through WizardHost and WizardPages.
#include <memory>
#include <string>
#include <unordered_map>

#include "builder/wizard/wizard_host.h"
#include "engine/model/command_list.h"

namespace skenvara {

class CWizardController {
public:
    // `pages` may be null for the callers that never run the pages (preview, presentations).
    CWizardController(WizardHost& host, WizardPages* pages);
    ~CWizardController();
    CWizardController(const CWizardController&) = delete;
    CWizardController& operator=(const CWizardController&) = delete;

    // The whole wizard. `default_folder` is the wizard folder when the profile names none. 0 when the scene
    // could not be saved, a make step failed (the user has been told) or the user cancelled the make under
    // way, else 1, Cancel on a page included.
    int Run(const std::string& default_folder);

    // The pages: kWizardNext, kWizardCancel or kWizardPrevious. A step whose kind of content is not used
    // is skipped and counts as Next.
    int RunStep1();
    int RunStep2A();
    int RunStep2B();
    int RunStep2C();
    int RunStep3();
    int RunMakeDialog();

    // Deletes the loaded images, media and texts.
    void FreeObjectArrays();
    // Generates the scene of the sequence list and hands it to the frame.
    void GenerateScript();
    // The scene of step 3's preview, over `sequences`, with Repeat and Until when `repeat`: handed to the
    // caller, as the preview plays it as a scene of its own and leaves the frame's document alone.
    std::vector<std::unique_ptr<CCommand>> GeneratePreviewScript(const CWizardSequenceArray& sequences,
                                                                 bool repeat);
    // The definition of the sequence's object among the commands generated so far, or null.
    CCommand* FindObjectDefinition(const CWizardSequence& sequence) const;
    // The action commands of one sequence, after the generated definitions; its object is defined here
    // first when no definition exists yet.
    void EmitMediaSequence(const CWizardSequence& sequence);
    void EmitVisualSequence(const CWizardSequence& sequence);

    // A screen saver that shows one web page (`html`) or plays one Flash movie full screen. 0 when the
    // user cancelled, the Flash file could not be read, the open scene was kept or the save failed.
    int MakePresentationScr(bool html);

    WizardMakeSettings& settings() { return settings_; }
    WizardSequenceList& sequences() { return sequences_; }

private:
    void Generate(const CWizardSequenceArray& sequences, bool preview, bool repeat);
    // Appends to the generation's own list; dependents are linked there, so no command ever points at a
    // definition that is not in the list it is handed over with.
    CCommand* Send(std::unique_ptr<CCommand> command);
    CCommand* Define(const CWizardSequence& sequence);
    CCommand* DefinitionFor(const CWizardSequence& sequence);
    // Every generated command, in order, once the whole scene is made.
    std::vector<std::unique_ptr<CCommand>> TakeScript();
    // Gives them to the frame.
    void HandOver();
    // Creates the folder, reporting a failure with its path.
    static bool MakeFolder(const std::string& folder);
    // Writes the scene to `path` through the frame; a failure is reported with the path.
    bool SaveScene(const std::string& path);
    // The make steps, install, upload and finished window of Run; the steps run under the host's progress
    // window, which may stop them.
    bool MakeFiles(const std::string& project);
    void ReadBranding(ScrMakeSettings& settings);

    WizardHost& host_;
    WizardPages* pages_;
    WizardMakeSettings settings_;
    WizardSequenceList sequences_;
    CCommandList script_;
    // The definitions generated so far by kind, name and size, so that finding one costs no walk.
    std::unordered_multimap<std::string, CCommand*> definitions_;
};

// The wizard folder when the profile names none: "Wizard/" in the program's data folder, since the
// program's own folder is read-only once installed. "" without a home folder.
std::string DefaultWizardFolder();

}  // namespace skenvara
