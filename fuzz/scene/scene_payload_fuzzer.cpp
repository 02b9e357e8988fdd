// Pastes arbitrary bytes as copied scene lines into a small scene. A refused payload must leave the scene's
// bytes as they were; an accepted one must add exactly its commands, and copying every line of the result
// must paste again into an empty scene to the same scene: the same lines, each with the same target and
// dependents. (The order of a target's dependents follows the order the links were made in, so the bytes
// may list them otherwise.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "builder/core/scene_list.h"
#include "engine/base/engine_services.h"
#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "engine/scene/scene_archive.h"
#include "engine/scene/scene_text.h"

namespace {

using namespace skenvara;

class SilentNotifier : public Notifier {
public:
    int MessageBox(std::string_view, MessageIcon, MessageButtons) override { return IDOK; }
};

struct Harness {
    SilentNotifier notifier;
    SystemEnvironment env;
    ScopedEngineServices installed{{.notifier = &notifier, .environment = &env}};
};

// No thumbnails of pasted images: only the bytes matter here.
void WithoutThumbnails(CSceneDoc& doc) {
    static_cast<CImageText&>(*doc.GetRegistry().GetPrototype(kCmdImageText)).set_thumbnail_on_load(false);
}

// Image/Text, Show on it, Media: lines that flag-0 links may name.
void FillReceiver(CSceneDoc& doc) {
    CCommandList& list = doc.GetCommandList();
    list.Append(MakeCommand(kCmdImageText));
    list.Append(MakeCommand(kCmdShow));
    list.Append(MakeCommand(kCmdMedia));
    list[1]->SetTarget(list[0]);
    list[0]->AddDependent(list[1]);
}

// Each line's target and its dependents (sorted) by index.
std::vector<std::vector<int>> Links(const CCommandList& list) {
    std::vector<std::vector<int>> links;
    for (size_t i = 0; i < list.size(); ++i) {
        const CCommand* target = list[i]->GetTarget();
        std::vector<int> line{target ? list.IndexOf(target) : -1};
        std::vector<int> dependents;
        if (const CDependentList* d = list[i]->GetDependents())
            for (const CCommand* c : d->entries()) dependents.push_back(list.IndexOf(c));
        std::sort(dependents.begin(), dependents.end());
        line.insert(line.end(), dependents.begin(), dependents.end());
        links.push_back(std::move(line));
    }
    return links;
}

bool SameScene(const CCommandList& a, const CCommandList& b) {
    return DumpSceneText(a) == DumpSceneText(b) && Links(a) == Links(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    CSceneDoc doc;
    WithoutThumbnails(doc);
    FillReceiver(doc);
    SceneList list(doc);
    const ByteBuffer before = SaveSceneToBytes(doc.GetCommandList());
    if (!list.Paste({data, size}, 1)) {
        if (SaveSceneToBytes(doc.GetCommandList()) != before) std::abort();
        return 0;
    }
    const size_t count = list.GetCount();
    if (count < 3 || list.GetSelectedLines().size() != count - 3) std::abort();
    for (size_t i = 0; i < count; ++i) list.SetSel(i, true);
    const ByteBuffer copied = list.CopyPayload(false);
    CSceneDoc again;
    WithoutThumbnails(again);
    SceneList again_list(again);
    if (!again_list.Paste(copied, 0)) std::abort();
    if (!SameScene(again.GetCommandList(), doc.GetCommandList())) std::abort();
    return 0;
}
