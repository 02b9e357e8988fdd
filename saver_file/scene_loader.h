#pragma once
// Loading the scene of a screen saver: from the program's own file (the scene appended after the program)
// or from a cached project file, with the runtime's acceptance rule (header, version range, every
// command's check), which the make step and the installer apply too, so that a file they pass is one the
// runtime plays. Each load goes into a fresh registry, so that a failed load never costs the scene that
// plays.
#include <memory>
#include <span>
#include <string>

#include "engine/scene/command_registry.h"
#include "platform/archive.h"
#include "platform/byte_buffer.h"
#include "platform/mapped_file.h"
#include "saver_file/scr_payload.h"

namespace skenvara {

// The runtime's own file: its bytes, the length of the program in it and its payload.
struct OwnScreenSaverFile {
    MappedFile file;
    uint64_t program_length = 0;
    ScrPayload payload;
    std::span<const uint8_t> bytes() const { return file.bytes(); }
};

// Maps `path` (the program's own file, which cannot change while it runs) and reads its tail. False with
// a reason when the file cannot be read, is not a program or carries no payload.
bool ReadOwnScreenSaverFile(const std::string& path, OwnScreenSaverFile* out, std::string* error = nullptr);

// Reads a scene archive into `registry`'s empty command list, numbers it and checks every command. False
// (the list left empty) when the header, the version or a check refuses it, or the archive is damaged.
bool LoadScriptArchive(ArchiveReader& ar, CCommandRegistry& registry, std::string* error = nullptr);

// A new registry holding the scene of `bytes`, or null.
std::unique_ptr<CCommandRegistry> LoadSceneBytes(std::span<const uint8_t> bytes,
                                                 std::string* error = nullptr);
// The scene appended to the own file, or null (none appended, or refused).
std::unique_ptr<CCommandRegistry> LoadOwnScene(const OwnScreenSaverFile& own, std::string* error = nullptr);
// The scene in the project file at `path`, or null.
std::unique_ptr<CCommandRegistry> LoadSceneFile(const std::string& path, std::string* error = nullptr);

}  // namespace skenvara
