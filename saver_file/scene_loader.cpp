/*
 * Loads scenes into fresh command registries: from the program's own file, by mapping it, finding
 * where the ELF image ends, reading the settings tail and then the scene bytes between the
 * reserved word and the settings block; or from a project file read whole. Both paths end in
 * LoadScriptArchive, which turns an exception from LoadScene into a false result and refuses the
 * scene when any command fails its check.
 */
#include "saver_file/scene_loader.h"

#include <utility>

#include "engine/scene/scene_archive.h"
#include "platform/file_io.h"

namespace skenvara {

bool ReadOwnScreenSaverFile(const std::string& path, OwnScreenSaverFile* out, std::string* error) {
    OwnScreenSaverFile own;
    if (!own.file.Open(path, error)) return false;
    const auto length = ElfImageLength(own.bytes(), error);
    if (!length) return false;
    own.program_length = *length;
    if (!ReadPayloadSettings(own.bytes(), own.program_length, &own.payload, error)) return false;
    *out = std::move(own);
    return true;
}

bool LoadScriptArchive(ArchiveReader& ar, CCommandRegistry& registry, std::string* error) {
    CCommandList& list = registry.GetCommandList();
    try {
        LoadScene(ar, list, registry, SceneReader::Runtime);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    // CheckAll yields a failing command's index, or size() when all pass; the message counts from
    // one, so index 0 reads "command 1".
    if (const size_t failed = list.CheckAll(); failed < list.size()) {
        if (error) *error = "command " + std::to_string(failed + 1) + " does not pass its check";
        list.RemoveAll();
        return false;
    }
    return true;
}

std::unique_ptr<CCommandRegistry> LoadSceneBytes(std::span<const uint8_t> bytes, std::string* error) {
    // A new registry per load: on failure it is destroyed here, and the registry that plays is
    // never touched.
    auto registry = std::make_unique<CCommandRegistry>(std::string(), EngineFlavour::Runtime);
    ArchiveReader ar(bytes);
    if (!LoadScriptArchive(ar, *registry, error)) return nullptr;
    return registry;
}

std::unique_ptr<CCommandRegistry> LoadOwnScene(const OwnScreenSaverFile& own, std::string* error) {
    uint64_t begin = 0, end = 0;
    if (!ScenePayloadRange(own.bytes(), own.program_length, own.payload, &begin, &end)) {
        if (error) *error = "the file carries no scene";
        return nullptr;
    }
    // ScenePayloadRange has checked begin < end <= size, so the subspan stays inside the mapped
    // file.
    return LoadSceneBytes(own.bytes().subspan(begin, end - begin), error);
}

std::unique_ptr<CCommandRegistry> LoadSceneFile(const std::string& path, std::string* error) {
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, error)) return nullptr;
    return LoadSceneBytes(bytes, error);
}

}  // namespace skenvara
