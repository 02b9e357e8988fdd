#pragma once
// The libraries that an installer file carries for its screen saver, so that the saver runs on a system
// that has only the usual base of an X11 desktop.
//
// In the installer file they lie between the installer program and the screen saver file, as one bundle:
//   "SKVLIBS1", the compressed length (64 bits), the CRC-32 of the compressed bytes (32 bits), then one
//   zstd frame (with its content size and checksum) holding, per file, its name's length (32 bits), its
//   name, its mode (32 bits), its length (64 bits) and its bytes; all little-endian.
// Installed, they go to ${XDG_DATA_HOME:-~/.local/share}/skenvara/lib/BUILD/, BUILD being the runtime
// program's build id: one folder per runtime build, shared by every saver installed from that build, the
// file "skenvara-libraries" in it listing those savers, removed with the last of them. The installed
// saver's run path ($ORIGIN/../lib/BUILD) points there.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_media.h"

namespace skenvara {

struct CarriedFile {
    std::string name;  // relative: "libQt6Core.so.6", "plugins/platforms/libqxcb.so", "soundfont.sf2"
    uint32_t mode = 0644;
    std::vector<uint8_t> bytes;
};

// Whether a library (by file name) is the system's to give: the C library and the loader, the C++
// runtime's support library, the GL driver, the X11 and xcb client libraries that every X11 desktop has,
// fontconfig and FreeType. Each of these must match the system under it (the kernel, the graphics driver,
// the X server, the system's font configuration) or is there on every desktop that has an X server.
bool LeftToSystem(std::string_view file_name);

// What an installer carries for a scene that plays `media`, read from the system the make runs on: the
// runtime program at `runtime` is started with "--list-libraries" and says which shared objects the loader
// maps for it. With `web_updates` (a screen saver that updates from the web) the HTTP client's and the
// keyring's libraries too. False with a reason when it cannot tell or something is missing here.
bool CollectCarriedFiles(const std::string& runtime, const SceneMedia& media, bool web_updates,
                         std::vector<CarriedFile>* files, std::string* error);

std::vector<uint8_t> PackCarriedFiles(const std::vector<CarriedFile>& files);

// The length of the bundle at the start of `bytes`: 0 when none starts there, nullopt when one starts
// there but its header does not fit.
std::optional<uint64_t> CarriedBundleLength(std::span<const uint8_t> bytes);

// The files of the bundle at the start of `bundle`, checked whole (its CRC, its frame's checksum, every
// name and length) before any is returned. False with a reason.
bool UnpackCarriedFiles(std::span<const uint8_t> bundle, std::vector<CarriedFile>* files, std::string* error);

// The build id of the runtime program at the start of `saver` in hex, "" when it has none.
std::string RuntimeBuildId(std::span<const uint8_t> saver);

// Points the run path of the runtime program at the start of `saver` at the folder of `build_id`. False
// when the program has no run path to point there.
bool PointRunPathAt(std::span<uint8_t> saver, const std::string& build_id);

// Writes `files` into `folder` (each under a temporary name, then renamed) and lists `saver` as one of
// the savers using it. False with a reason; a folder this call created is removed again.
bool InstallCarriedFiles(const std::string& folder, const std::vector<CarriedFile>& files,
                         const std::string& saver, std::string* error);

// Takes `saver` off the list of every library folder under `root` and removes the folders that no saver
// uses any longer. False with a reason when a folder cannot be changed.
bool ReleaseCarriedFiles(const std::string& root, const std::string& saver, std::string* error);

}  // namespace skenvara
