// Writes the seed corpus of the scene fuzzer: the sample scene and archives of each older version.
#include <cstdio>
#include <string>

#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "platform/file_io.h"
#include "tests/support/old_scene_writer.h"
#include "tools/scene/sample_scene.h"

int main(int argc, char** argv) {
    using namespace skenvara;
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    CCommandRegistry registry;
    BuildSampleScene(registry.GetCommandList());
    bool ok = WriteFileAtomically(dir + "/sample.vdq", SaveSceneToBytes(registry.GetCommandList()));
    for (float v : {1.0f, 1.1f, 2.1f, 3.0f, 3.3f, 24.0f, 24.8f, 25.0f}) {
        char name[64];
        std::snprintf(name, sizeof name, "/old-%.1f.vdq", static_cast<double>(v));
        ok = WriteFileAtomically(dir + name, test::WriteOldScene(v)) && ok;
    }
    return ok ? 0 : 1;
}
