#pragma once
// Small objects of the wizard's three kinds, as its steps would have loaded them: enough bytes to count
// as loaded, none that decode.
#include <memory>
#include <string>

#include "engine/commands/image_text.h"
#include "engine/commands/media.h"

namespace skenvara::test {

inline std::unique_ptr<CImageText> WizardImage(const std::string& name) {
    auto image = std::make_unique<CImageText>();
    image->display_name = name;
    image->image = {1, 2, 3};
    return image;
}

inline std::unique_ptr<CImageText> WizardText(const std::string& text) {
    auto item = std::make_unique<CImageText>();
    item->kind = 1;
    item->text = text;
    return item;
}

inline std::unique_ptr<CMedia> WizardMedia(const std::string& name, MediaKind kind) {
    auto media = std::make_unique<CMedia>();
    media->display_name = name;
    media->kind = kind;
    media->data = {1, 2, 3};
    return media;
}

}  // namespace skenvara::test
