// Writes the seed corpus of the paste fuzzer: the sample scene copied whole, and a few lines with links
// inside and outside the payload.
#include <string>

#include "builder/core/scene_list.h"
#include "platform/file_io.h"
#include "tools/scene/sample_scene.h"

int main(int argc, char** argv) {
    using namespace skenvara;
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    CSceneDoc doc;
    BuildSampleScene(doc.GetCommandList());
    SceneList list(doc);
    for (size_t i = 0; i < list.GetCount(); ++i) list.SetSel(i, true);
    bool ok = WriteFileAtomically(dir + "/sample-all", list.CopyPayload(false));
    list.DeselectAll();
    for (size_t i = 1; i < list.GetCount(); i += 2) list.SetSel(i, true);
    ok = WriteFileAtomically(dir + "/sample-odd", list.CopyPayload(false)) && ok;
    ok = WriteFileAtomically(dir + "/sample-odd-cut", list.CopyPayload(true)) && ok;
    return ok ? 0 : 1;
}
