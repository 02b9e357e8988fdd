// Feeds arbitrary bytes to the scene reader of both programs, each with its own registry, then writes
// back what was accepted and reads it again: a scene that loads must save and reload to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/engine_services.h"
#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"

namespace {

using namespace skenvara;

class SilentNotifier : public Notifier {
public:
    int MessageBox(std::string_view, MessageIcon, MessageButtons) override { return IDOK; }
};

// Empties a registry's scene when a pass ends, however it ends.
class SceneScope {
public:
    explicit SceneScope(CCommandRegistry& registry) : list_(registry.GetCommandList()) {}
    ~SceneScope() { list_.RemoveAll(); }
    SceneScope(const SceneScope&) = delete;
    SceneScope& operator=(const SceneScope&) = delete;

private:
    CCommandList& list_;
};

// What every input shares. Reading only ever makes commands from the prototypes and never changes them,
// so one registry serves all inputs; building one per pass cost more than reading most inputs.
struct Harness {
    SilentNotifier notifier;
    SystemEnvironment env;
    ScopedEngineServices installed{{.notifier = &notifier, .environment = &env}};
    // The scene as each program reads it: the builder also makes a thumbnail of every image as it
    // reads; the runtime does not.
    CCommandRegistry builder{{}, EngineFlavour::Builder};
    CCommandRegistry runtime{{}, EngineFlavour::Runtime};
    // The same scene reloaded from its saved bytes: only the bytes are compared, and the thumbnails of
    // these same pictures were made in the first reading.
    CCommandRegistry again{{}, EngineFlavour::Runtime};
};

struct Pass {
    SceneReader reader;
    CCommandRegistry Harness::*registry;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    for (const Pass pass :
         {Pass{SceneReader::Builder, &Harness::builder}, Pass{SceneReader::Runtime, &Harness::runtime}}) {
        CCommandRegistry& read = h.*pass.registry;
        const SceneScope scene(read);
        CCommandList& list = read.GetCommandList();
        try {
            ArchiveReader reader(data, size);
            LoadScene(reader, list, read, pass.reader);
        } catch (const ArchiveException&) {
            if (!list.empty()) std::abort();  // a refused archive leaves nothing behind
            continue;
        }
        const ByteBuffer saved = SaveSceneToBytes(list);
        {
            const SceneScope reloaded(h.again);
            ArchiveReader reader(saved);
            LoadScene(reader, h.again.GetCommandList(), h.again, SceneReader::Builder);
            if (SaveSceneToBytes(h.again.GetCommandList()) != saved) std::abort();
        }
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
