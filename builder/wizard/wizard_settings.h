#pragma once
// The Make record as the wizard fills it: the Make dialog's choices plus the wizard's own (which kinds of
// content, repeat forever) and the objects its steps loaded, which the record owns.
#include <memory>
#include <vector>

#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "make/saver/scr_maker.h"

namespace skenvara {

struct WizardMakeSettings : MakeSettings {
    int32_t UseImages = 0;
    int32_t UseMedia = 0;
    int32_t UseTexts = 0;
    int32_t RepeatForever = 0;
    std::vector<std::unique_ptr<CImageText>> ImageObjects;
    std::vector<std::unique_ptr<CImageText>> TextObjects;
    std::vector<std::unique_ptr<CMedia>> MediaObjects;
};

}  // namespace skenvara
