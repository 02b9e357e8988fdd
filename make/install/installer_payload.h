#pragma once
// The screen saver file that follows the installer program in an installer file: found after the
// installer's own ELF image and checked whole (the CRC-32 that the make step wrote into the installer's
// slot, a program, its settings tail and, for the types that carry one, a scene the runtime accepts)
// before anything is installed from it.
#include <cstdint>
#include <span>
#include <string>

#include "engine/scene/scene_media.h"

namespace skenvara {

// The screen saver file inside `installer` (the installer file's bytes), or false with a reason when the
// file carries none or a damaged one. An installer without a recorded CRC (made before there was one)
// passes on the other checks. `carried` receives the bundle of libraries that lies before the screen
// saver (make/install/carried_libraries.h), empty when the installer carries none; `media` what its scene
// plays through (nothing for a web-only saver, which carries no scene).
bool FindInstallerPayload(std::span<const uint8_t> installer, std::span<const uint8_t>* saver,
                          std::string* error, std::span<const uint8_t>* carried = nullptr,
                          SceneMedia* media = nullptr);

// The make step's last touch to the installer file at `path`, after everything else was written and
// patched: the CRC-32 of the screen saver file behind the installer program, into the installer's slot.
bool SealInstallerFile(const std::string& path, std::string* error = nullptr);

// The screen saver's name from the installer file's name: the title with every character that is not
// a letter, digit or "_" dropped ("Sample (1).run" gives "Sample1"), "Screensaver" when nothing is left,
// at most 64 characters.
std::string SaverNameFromInstallerPath(const std::string& path);

}  // namespace skenvara
