#pragma once
// One entry of the sequence wizard's list: an object (image, text or media file) with what the generated
// scene does with it. The sequence holds its own copy of the object, so it outlives the wizard's loaded
// objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/commands/image_text.h"
#include "engine/commands/media.h"

namespace skenvara {

enum SequenceKind : int32_t { kSequenceImage = 0, kSequenceMedia = 1, kSequenceText = 2 };

class CWizardSequence {
public:
    // The defaults: shown centred with a random effect (or moved from the left edge to the right edge of
    // the engine's display), clearing first, waiting 3 seconds and hiding; media played once, waited for.
    explicit CWizardSequence(SequenceKind kind);
    CWizardSequence(const CWizardSequence&) = delete;
    CWizardSequence& operator=(const CWizardSequence&) = delete;

    SequenceKind GetKind() const { return Kind; }
    void SetKind(SequenceKind kind) { Kind = kind; }

    // Every field, the kind and both objects.
    void CopyFrom(const CWizardSequence& other);
    // This sequence's settings of `kind` into `target`; the target's object and kind stay.
    void CopySettingsTo(CWizardSequence& target, int kind) const;
    // The line of the wizard's sequence list.
    void Describe(std::string& out) const;

    CMedia Media;
    CImageText ImageText;
    int32_t WaitForMedia = 1;
    int32_t UseMove = 0;
    int32_t HideAtEnd = 1;
    int32_t WaitAfter = 1;
    int32_t ClearFirst = 1;
    int32_t StartX = 0, StartY = 0;
    int32_t EndX;
    int32_t EndY = 0;
    int32_t PlayCount = 1;
    int32_t ShowX = 0, ShowY = 0;
    int32_t WaitSeconds = 3;
    int32_t EffectPause = 100;
    int32_t Effect = 3;
    int32_t ShowXMode = 1, ShowYMode = 1;
    int32_t StartXMode = 0, StartYMode = 1;
    int32_t EndXMode = 2, EndYMode = 1;
    int32_t MediaX = 0, MediaY = 0;
    int32_t MediaXMode = 5, MediaYMode = 5;
    int32_t MediaWidth = 0, MediaHeight = 0;
    SequenceKind Kind;
};

// The wizard's list in order. It holds the sequences without owning them: the controller deletes them.
using CWizardSequenceArray = std::vector<CWizardSequence*>;
// The controller's own list, which owns its sequences.
using WizardSequenceList = std::vector<std::unique_ptr<CWizardSequence>>;

// A name as the sequence list shows it: more than 10 characters become the first 10 and "... ".
std::string CutSequenceName(const std::string& name);

}  // namespace skenvara
