// Feeds arbitrary bytes to the readers of the web files and to the scene compiler: as a script page, a
// text-items file and an update configuration. Nothing may crash, read out of bounds or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/model/command_list.h"
#include "platform/archive.h"
#include "runtime/scene_compiler.h"
#include "runtime/script_reader.h"
#include "runtime/text_items_file.h"
#include "runtime/update_config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CScriptReader reader;
    if (reader.ExtractBlockFromText(text) == ScriptStatus::Ok) {
        reader.SplitStatements();
        reader.CollectObjects();
        // No object files exist in this folder: statements that need one must fail cleanly.
        CSceneCompiler compiler(reader, "/nonexistent-skenvara-fuzz", {});
        CCommandList list;
        if (compiler.BuildScene(list)) {
            ArchiveWriter ar;
            SaveCompiledScene(ar, list);
        }
    }
    std::string out;
    UnescapeScriptText(text, out);
    ColorRef colour;
    ParseScriptColour(text.substr(0, 11), colour);

    CTextItemsFile items;
    items.LoadFromText(text);
    items.GetText("\"000\"");

    MemoryProfileStore profile;
    CUpdateConfigFile::ParseText(text, profile);
    return 0;
}
