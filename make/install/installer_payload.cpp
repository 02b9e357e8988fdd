#include "make/install/installer_payload.h"

#include "platform/elf_image.h"
#include "platform/util/path_util.h"
#include "platform/util/text_util.h"
#include "runtime/saver/scene_loader.h"
#include "runtime/saver/scr_payload.h"

namespace skenvara {

bool FindInstallerPayload(std::span<const uint8_t> installer, std::span<const uint8_t>* saver,
                          std::string* error) {
    std::string why;
    const auto own = ElfImageLength(installer, &why);
    if (!own) {
        if (error) *error = "the installer is not a program: " + why;
        return false;
    }
    const std::span<const uint8_t> rest = installer.subspan(*own);
    if (rest.empty()) {
        if (error) *error = "the installer carries no screen saver";
        return false;
    }
    const auto program = ElfImageLength(rest, &why);
    ScrPayload payload;
    if (!program || !ReadPayloadSettings(rest, *program, &payload, &why)) {
        if (error) *error = "the screen saver in the installer is damaged: " + why;
        return false;
    }
    uint64_t begin = 0, end = 0;
    if (ScenePayloadRange(rest, *program, payload, &begin, &end) &&
        !LoadSceneBytes(rest.subspan(begin, end - begin), &why)) {
        if (error) *error = "the scene in the installer is damaged: " + why;
        return false;
    }
    *saver = rest;
    return true;
}

std::string SaverNameFromInstallerPath(const std::string& path) {
    std::string name;
    for (char c : GetFileTitlePart(GetFileNamePart(path))) {
        if (IsIdentifierText(std::string_view(&c, 1)) && name.size() < 64) name += c;
    }
    return name.empty() ? "Screensaver" : name;
}

}  // namespace skenvara
