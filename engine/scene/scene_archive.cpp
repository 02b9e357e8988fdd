/*
 * Reads and writes a scene archive: a header string, a version float, then the command list. The
 * list holds each command's type code and body in order, followed by a dependents section for each
 * command that has a dependents list. Loading checks the header and version, sets the version on
 * the reader so that records can pick their layout, and builds the list apart from the caller's,
 * which changes only on success. Saving to a file streams through an atomic file and commits only
 * after every byte has been written.
 */
#include "engine/scene/scene_archive.h"

#include <cstdio>

#include "engine/scene/command_registry.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// Builder archives must match one of these versions exactly, compared as floats.
constexpr float kBuilderVersions[] = {1.0f, 1.1f,  2.1f,  2.2f,  3.0f,  3.1f,  3.3f,
                                      3.6f, 23.6f, 24.0f, 24.5f, 24.8f, 25.0f, 25.1f};

std::string Describe(const char* what, long long value) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s (%lld)", what, value);
    return buf;
}

void LoadDependents(ArchiveReader& ar, CCommand& owner, CCommandList& list) {
    const int32_t count = ar.ReadInt();
    // Every count and index is checked before use, so a damaged archive throws rather than reading
    // outside the list.
    if (count < 0) ThrowBadSchema(Describe("negative dependents count", count));
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = ar.ReadInt();
        if (index < 0 || static_cast<size_t>(index) >= list.size())
            ThrowBadSchema(Describe("dependent index outside the scene", index));
        CCommand* dependent = list[static_cast<size_t>(index)];
        if (!owner.AcceptsDependent(dependent->GetType()))
            ThrowBadSchema(Describe("dependent of the wrong type", dependent->GetType()));
        // A command has one target, and the writer lists it once. Taking it from an earlier owner would
        // search that owner's list each time: a few megabytes that list the same commands twice would
        // cost minutes.
        if (dependent->GetTarget()) ThrowBadSchema(Describe("dependent listed twice", index));
        dependent->SetTarget(&owner);
        owner.AddDependent(dependent);
    }
}

class AtomicFileSink : public ArchiveSink {
public:
    explicit AtomicFileSink(AtomicFile& file) : file_(file) {}
    void Write(const uint8_t* data, size_t size) override {
        // Turns a failed write into an ArchiveException, which SaveSceneToFile catches and reports
        // with the file's own message.
        if (!file_.Write(data, size, &error)) throw ArchiveException(ArchiveCause::Generic, error);
    }
    std::string error;

private:
    AtomicFile& file_;
};

}  // namespace

bool IsBuilderVersion(float version) {
    for (float v : kBuilderVersions)
        if (version == v) return true;
    return false;
}

bool IsRuntimeVersion(float version) {
    const double v = version;
    // Any version from 20.0 to 25.11 passes, not only the listed ones: 24.3 is accepted here
    // though not by IsBuilderVersion, and 3.6 only there.
    return v >= 20.0 && v <= 25.11;
}

std::string SceneHeaderText() {
    return LoadString(strings::builder::kSceneArchiveHeader);
}

void SaveCommandList(ArchiveWriter& ar, CCommandList& list) {
    // Numbering comes first because the dependents sections written after the commands are read
    // back as indices into this list.
    list.Number();
    ar.WriteInt(static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        ar.WriteInt(list[i]->GetType());
        list[i]->Save(ar);
    }
    // Commands without a dependents list write nothing here, and LoadCommandList mirrors this by
    // reading a section only where GetDependents is non-null.
    for (size_t i = 0; i < list.size(); ++i)
        if (const CDependentList* dependents = list[i]->GetDependents()) dependents->Save(ar);
}

void LoadCommandList(ArchiveReader& ar, CCommandList& list, const CCommandRegistry& registry) {
    // Everything is read into a list of our own; the caller's list changes only once all of it is in.
    CCommandList loaded;
    const int32_t count = ar.ReadInt();
    if (count < 0) ThrowBadSchema(Describe("negative command count", count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = ar.ReadInt();
        std::unique_ptr<CCommand> command = registry.CreateCommand(type);
        // CreateCommand also returns null for codes outside 0..15, so an unknown or negative type
        // stops the load here.
        if (!command) ThrowBadSchema(Describe("unknown command type", type));
        command->Load(ar);
        loaded.Append(std::move(command));
    }
    // Dependents are read only after every command exists, so an index may point at a command
    // later in the list.
    for (size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i]->GetDependents()) LoadDependents(ar, *loaded[i], loaded);
    list.TakeAll(loaded);
}

void SaveScene(ArchiveWriter& ar, CCommandList& list) {
    ar.WriteString(SceneHeaderText());
    ar.WriteFloat(kCurrentArchiveVersion);
    SaveCommandList(ar, list);
}

ByteBuffer SaveSceneToBytes(CCommandList& list) {
    // A counting pass first, so that the buffer is allocated once at its final size.
    ArchiveWriter counter = ArchiveWriter::Counter();
    SaveScene(counter, list);
    ArchiveWriter ar(static_cast<size_t>(counter.size()));
    SaveScene(ar, list);
    return ar.Take();
}

float ReadSceneHeader(ArchiveReader& ar, SceneReader reader) {
    const std::string header = ar.ReadString();
    if (header != SceneHeaderText()) ThrowBadSchema("not a scene archive");
    const float version = ar.ReadFloat();
    const bool accepted =
        reader == SceneReader::Builder ? IsBuilderVersion(version) : IsRuntimeVersion(version);
    if (!accepted) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "unsupported scene version %g", static_cast<double>(version));
        ThrowBadSchema(buf);
    }
    return version;
}

float LoadScene(ArchiveReader& ar, CCommandList& list, const CCommandRegistry& registry, SceneReader reader) {
    const float version = ReadSceneHeader(ar, reader);
    // Set before the list is read, since records such as a Play's parameters choose from it how
    // many members to read.
    ar.set_version(version);
    LoadCommandList(ar, list, registry);
    return version;
}

bool SaveSceneToFile(const std::string& path, CCommandList& list, std::string* error) {
    AtomicFile file;
    if (!file.Open(path, error)) return false;
    AtomicFileSink sink(file);
    try {
        ArchiveWriter ar(sink);
        SaveScene(ar, list);
        // Flush sits inside the try so that its write failures are reported too; Commit runs only
        // when everything was written.
        ar.Flush();
    } catch (const ArchiveException& e) {
        if (error) *error = e.what();
        return false;
    }
    return file.Commit(error);
}

bool LoadSceneFromFile(const std::string& path, CCommandList& list, const CCommandRegistry& registry,
                       SceneReader reader, std::string* error) {
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, error)) return false;
    try {
        ArchiveReader ar(bytes);
        LoadScene(ar, list, registry, reader);
    } catch (const ArchiveException& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

}  // namespace skenvara
