#pragma once
// The builder's one document: the command registry whose command list is the scene, the project path and
// the modified flag. The GUI supplies the questions and the file dialogs; this class decides and does.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/command_registry.h"

namespace skenvara {

enum class SaveAnswer { Yes, No, Cancel };

class CSceneDoc {
public:
    // `options_path` as CCommandRegistry takes it (empty: default options).
    explicit CSceneDoc(std::string options_path = {});
    CSceneDoc(const CSceneDoc&) = delete;
    CSceneDoc& operator=(const CSceneDoc&) = delete;

    CCommandRegistry& GetRegistry() { return *registry_; }
    CCommandList& GetCommandList() { return registry_->GetCommandList(); }
    const std::string& GetPathName() const { return path_; }
    // The file name of the path, or "Untitled".
    std::string GetTitle() const;
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    // An empty scene without a path.
    void OnNewDocument();
    // Loads `path` into a fresh list and takes it only when the whole file was accepted, so that a
    // refused file leaves the open scene and its path as they were. A zero-byte file is an empty scene.
    // A file whose header and version pass but whose commands are damaged also sets `damage_message`, the
    // text the user is shown before the open's own failure message; a refused header sets none.
    bool OnOpenDocument(const std::string& path, std::string* error = nullptr,
                        std::string* damage_message = nullptr);
    // Save As: writes the scene to `path` (temporary name, then rename) and adopts the path.
    bool OnSaveDocument(const std::string& path, std::string* error = nullptr);

    // "Save changes to <title>?", asked when IsModified().
    std::string SaveChangesQuestion() const;
    // What follows the user's answer to SaveChangesQuestion(): true when the caller may go on (close,
    // open, new). Yes saves, through `choose_path` (a Save As dialog; empty = cancelled) when the scene has
    // no path yet; a cancelled dialog or a failed save stops. An unmodified document always goes on.
    bool SaveModified(SaveAnswer answer, const std::function<std::string()>& choose_path,
                      std::string* error = nullptr);

private:
    std::unique_ptr<CCommandRegistry> registry_;
    std::string path_;
    bool modified_ = false;
};

}  // namespace skenvara
