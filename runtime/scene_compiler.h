#pragma once
// Turns the statements of a downloaded script page back into a scene archive that the runtime loads like
// the scene inside its own file. Object files and the local copies of the text-items files are read from
// the update's version folder.
#include <string>
#include <vector>

#include "engine/model/command_list.h"
#include "runtime/script_reader.h"

namespace skenvara {

// The archive version the compiler writes.
constexpr float kCompiledSceneVersion = 25.0f;

class CSceneCompiler {
public:
    // `reader` holds the split statements; `text_item_urls` are the text-items URLs the update fetched,
    // the position of each naming its local copy "TextFile%03d.html" in the version folder.
    CSceneCompiler(CScriptReader& reader, std::string version_folder,
                   std::vector<std::string> text_item_urls);
    virtual ~CSceneCompiler() = default;

    // Builds the scene's commands into `list` (which must be empty). False with a reason in `error` on a
    // page that is malformed (no VERSION first, an unknown version or keyword, a bad colour or escape) or
    // whose object files cannot be read.
    bool BuildScene(CCommandList& list, std::string* error = nullptr);

    // Builds the scene and writes it as an archive of version 25.0 to `output_path`, under a temporary
    // name that is renamed into place only when everything was written.
    bool Compile(const std::string& output_path, std::string* error = nullptr);

    int script_version() const { return script_version_; }

private:
    CScriptReader& reader_;
    std::string version_folder_;
    std::vector<std::string> text_item_urls_;
    int script_version_ = 0;
};

// The header, version 25.0 and the command list, as the archive format writes them.
void SaveCompiledScene(ArchiveWriter& ar, CCommandList& list);

}  // namespace skenvara
