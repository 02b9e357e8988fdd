// Feeds arbitrary bytes to the scene reader of both programs, then writes back what was accepted and
// reads it again: a scene that loads must save and reload to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/command_registry.h"
#include "engine/notifier.h"
#include "engine/scene_archive.h"

namespace {

class SilentNotifier : public skenvara::Notifier {
public:
    int MessageBox(std::string_view, skenvara::MessageIcon, skenvara::MessageButtons) override {
        return skenvara::IDOK;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    static SilentNotifier notifier;
    SetNotifier(&notifier);
    for (SceneReader who : {SceneReader::Builder, SceneReader::Runtime}) {
        CCommandRegistry registry;
        CCommandList& list = registry.GetCommandList();
        try {
            ArchiveReader reader(data, size);
            LoadScene(reader, list, registry, who);
        } catch (const ArchiveException&) {
            if (!list.empty()) std::abort();  // a refused archive leaves nothing behind
            continue;
        }
        const ByteBuffer saved = SaveSceneToBytes(list);
        CCommandRegistry again;
        ArchiveReader reader(saved);
        LoadScene(reader, again.GetCommandList(), again, SceneReader::Builder);
        if (SaveSceneToBytes(again.GetCommandList()) != saved) std::abort();
        // Checks and descriptions run on whatever was read.
        list.Number();
        for (size_t i = 0; i < list.size(); ++i) {
            std::string line;
            list[i]->Describe(line);
            list[i]->Check();
        }
    }
    return 0;
}
