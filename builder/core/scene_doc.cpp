/*
 * Holds the builder's scene document: a registry whose command list is the scene, the path it was
 * last opened from or saved to, and a modified flag. Opening reads the whole file into a separate
 * list before the scene is touched. Saving goes through SaveSceneToFile. Both clear the flag and
 * adopt the path only on success. SaveModified turns the user's answer to SaveChangesQuestion into
 * a save, and asks the caller's path chooser when the scene has no path yet.
 */
#include "builder/core/scene_doc.h"

#include "engine/scene/scene_archive.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// Far beyond any real project; keeps a wrong file from exhausting memory.
constexpr size_t kMaxProjectBytes = size_t(512) << 20;

}  // namespace

CSceneDoc::CSceneDoc(std::string options_path)
    : registry_(std::make_unique<CCommandRegistry>(std::move(options_path))) {}

std::string CSceneDoc::GetTitle() const {
    if (path_.empty()) return "Untitled";
    // The title is the text after the last '/', so "dir/a.scn" gives "a.scn"; a path without a
    // slash is returned whole.
    const size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void CSceneDoc::OnNewDocument() {
    GetCommandList().RemoveAll();
    path_.clear();
    modified_ = false;
}

bool CSceneDoc::OnOpenDocument(const std::string& path, std::string* error, std::string* damage_message) {
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, error, kMaxProjectBytes)) return false;
    CCommandList loaded;
    if (!bytes.empty()) {
        ArchiveReader ar(bytes);
        try {
            // The header yields the version that the rest of the archive is read in, so it must be
            // set before LoadCommandList reads any command.
            ar.set_version(ReadSceneHeader(ar, SceneReader::Builder));
        } catch (const ArchiveException& e) {
            // Not a project of a version this builder reads: refused without a word of its own.
            if (error) *error = e.what();
            return false;
        }
        try {
            LoadCommandList(ar, loaded, *registry_);
        } catch (const ArchiveException& e) {
            if (error) *error = e.what();
            if (damage_message)
                *damage_message = e.cause() == ArchiveCause::BadSchema || e.cause() == ArchiveCause::EndOfFile
                                      ? LoadString(strings::builder::kUnexpectedFileFormat)
                                      : std::string(e.what());
            return false;
        }
    }
    CCommandList& scene = GetCommandList();
    scene.RemoveAll();
    scene.TakeAll(loaded);
    path_ = path;
    modified_ = false;
    return true;
}

bool CSceneDoc::OnSaveDocument(const std::string& path, std::string* error) {
    if (!SaveSceneToFile(path, GetCommandList(), error)) return false;
    path_ = path;
    modified_ = false;
    return true;
}

std::string CSceneDoc::SaveChangesQuestion() const {
    return FillMarks(LoadString(strings::builder::kSaveChangesQuestion), {GetTitle()});
}

bool CSceneDoc::SaveModified(SaveAnswer answer, const std::function<std::string()>& choose_path,
                             std::string* error) {
    if (!modified_) return true;
    switch (answer) {
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::Yes:
            break;
    }
    // With no chooser given, a scene without a path cannot be saved, so Yes then returns false
    // just as a cancelled dialog does.
    std::string target = path_;
    if (target.empty()) {
        if (choose_path) target = choose_path();
        if (target.empty()) return false;
    }
    return OnSaveDocument(target, error);
}

}  // namespace skenvara
