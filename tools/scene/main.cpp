// skenvara-scene: a developer command around the scene engine.
//   skenvara-scene dump FILE.vdq     prints each command's line, indented, as the scene list shows it
//   skenvara-scene sample OUT.vdq    writes the sample project that is made from code
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/command_registry.h"
#include "engine/scene_archive.h"
#include "engine/scene_text.h"
#include "platform/file_io.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;

int Usage() {
    std::fprintf(stderr,
                 "usage: skenvara-scene dump FILE.vdq\n"
                 "       skenvara-scene sample OUT.vdq\n");
    return 2;
}

int Dump(const char* path) {
    CCommandRegistry registry;
    std::string error;
    if (!LoadSceneFromFile(path, registry.GetCommandList(), registry, SceneReader::Builder, &error)) {
        std::fprintf(stderr, "skenvara-scene: cannot open %s: %s\n", path, error.c_str());
        return 1;
    }
    const std::string text = DumpSceneText(registry.GetCommandList(), "\n");
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int Sample(const char* path) {
    CCommandRegistry registry;
    BuildSampleScene(registry.GetCommandList());
    std::string error;
    if (!SaveSceneToFile(path, registry.GetCommandList(), &error)) {
        std::fprintf(stderr, "skenvara-scene: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    if (std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
    if (std::strcmp(argv[1], "sample") == 0) return Sample(argv[2]);
    return Usage();
}
