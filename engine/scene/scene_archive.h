#pragma once
// The byte format of a scene: a header text, the version it was written in, the commands with their
// records, then the dependents pass that links Show/Move/Hide and Play/Stop to their targets by index.
// Project files, screen saver files and the runtime's cache all hold it.
#include <string>

#include "engine/model/command_list.h"
#include "platform/archive.h"

namespace skenvara {

class CCommandRegistry;

// Which program reads: the builder knows fourteen exact versions, the runtime a range.
enum class SceneReader { Builder, Runtime };

// The versions the builder opens: 1.0, 1.1, 2.1, 2.2, 3.0, 3.1, 3.3, 3.6, 23.6, 24.0, 24.5, 24.8, 25.0, 25.1.
bool IsBuilderVersion(float version);
// 20.0 <= version <= 25.11, compared in double precision.
bool IsRuntimeVersion(float version);
// The fixed header text that starts every scene archive.
std::string SceneHeaderText();

// Writes the count, each command's type code and record, and the dependents pass. Numbers the list first,
// so that the indexes written are the positions.
void SaveCommandList(ArchiveWriter& ar, CCommandList& list);

// Reads the commands that SaveCommandList wrote, in the reader's version, and appends them to `list`.
// Refuses with the bad-schema error a type code outside 0..15, a dependents index outside the list or a
// dependent of the wrong type; on any error `list` is left as it was.
void LoadCommandList(ArchiveReader& ar, CCommandList& list, const CCommandRegistry& registry);

// The header, the current version and the command list.
void SaveScene(ArchiveWriter& ar, CCommandList& list);
ByteBuffer SaveSceneToBytes(CCommandList& list);

// Reads the header and the version and checks them for `reader`: the bad-schema error when either is
// refused, the end-of-file error when the bytes end first. Returns the version.
float ReadSceneHeader(ArchiveReader& ar, SceneReader reader);
// Reads and checks the header and the version for `reader`, then the command list in that version.
// Returns the version read. On any error `list` is left as it was.
float LoadScene(ArchiveReader& ar, CCommandList& list, const CCommandRegistry& registry, SceneReader reader);

// A project file: written in chunks to a temporary name and renamed into place, so that a failed save
// keeps the old file. False with a reason in `error` on failure.
bool SaveSceneToFile(const std::string& path, CCommandList& list, std::string* error = nullptr);

// Opens a project file into `list` (left as it was on failure). False with a reason in `error` when the
// file cannot be read or is not a scene this reader accepts.
bool LoadSceneFromFile(const std::string& path, CCommandList& list, const CCommandRegistry& registry,
                       SceneReader reader, std::string* error = nullptr);

}  // namespace skenvara
