#include "make/custom_art.h"

#include "platform/util/special_folders.h"

namespace skenvara {

namespace {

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

}  // namespace skenvara
