#include "make/custom_art.h"

#include "platform/slot/program_slot.h"
#include "platform/slot/slot_art.h"
#include "platform/util/special_folders.h"

namespace skenvara {

namespace {

constexpr size_t kLogoReadCap = size_t(16) << 20;

std::string InDataFolder(const char* name) {
    const std::string data = GetAppDataFolder();
    return data.empty() ? std::string() : data + "/skenvara/" + name;
}

}  // namespace

std::string CustomLogoPath() {
    return InDataFolder("custom.bmp");
}

std::string CustomIconPath() {
    return InDataFolder("Custom.ico");
}

bool ReadCustomLogo(ByteBuffer& logo, std::string* why) {
    const std::string path = CustomLogoPath();
    std::string error;
    // Read whole up to a cap far above the one size that fits, so that a wrong file is told as such.
    if (path.empty())
        error = "no home folder to find custom.bmp in";
    else if (ReadFileBytes(path, logo, &error, kLogoReadCap) && !FitsLogoSlot(logo))
        error = path + " is not an uncompressed 256-colour 96 x 112 bitmap of " +
                std::to_string(14 + kSlotLogoBytes) + " bytes";
    if (error.empty()) return true;
    logo.clear();
    if (why) *why = error;
    return false;
}

}  // namespace skenvara
