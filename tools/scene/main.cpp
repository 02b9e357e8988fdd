// skenvara-scene: a developer command around the scene engine.
//   skenvara-scene dump FILE.vdq     prints each command's line, indented, as the scene list shows it
//   skenvara-scene sample OUT.vdq    writes the sample project that is made from code
//   skenvara-scene render FILE.vdq --size WxH --frames DIR [--max-frames N]
//                                    plays the scene on an in-memory window and writes what it shows
//                                    after each step as DIR/frame-NNNN.png
//   skenvara-scene render-effect --effect N --size WxH --frames DIR [--item WxH] [--at X,Y]
//                                [--speed S] [--every N] [--max-frames N]
//                                    shows one item with transition effect N on an in-memory window and
//                                    writes the window at each of the effect's pauses, and at the end
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/base/environment.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "engine/scene/scene_text.h"
#include "platform/file_io.h"
#include "platform/imaging/png_writer.h"
#include "tools/scene/effect_frames.h"
#include "tools/scene/headless_player.h"
#include "tools/scene/make_scr_command.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;

// Every argument error in this tool returns through here, so a bad command line exits with status
// 2, while a failed load, check or write exits with 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: skenvara-scene dump FILE.vdq\n"
                 "       skenvara-scene sample OUT.vdq\n"
                 "       skenvara-scene render FILE.vdq --size WxH --frames DIR [--max-frames N]\n"
                 "       skenvara-scene render-effect --effect N --size WxH --frames DIR [--item WxH]\n"
                 "                      [--at X,Y] [--speed 100..1000] [--every N] [--max-frames N]\n"
                 "       skenvara-scene make-scr PROJECT.vdq OUT.scr [options]\n"
                 "       skenvara-scene make-installer PROJECT.vdq OUT.run [options]\n"
                 "  (skenvara-scene make-scr without arguments lists the make options)\n");
    return 2;
}

// Prints the loaded scene as text on stdout, with each command's line separated by "\n"; it writes
// the whole text in one fwrite and adds nothing after it.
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

// Fills the registry's empty command list from code with BuildSampleScene, then saves it to
// `path`.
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

// argv[2] is the scene file, and the options from argv[3] come in name/value pairs.
int Render(int argc, char** argv) {
    const char* path = argv[2];
    int width = 0, height = 0, max_frames = 1000;
    std::string dir;
    // The bound i + 1 < argc leaves a trailing option without a value unread; the (argc - 3) % 2
    // test below then rejects it. Example: "render a.vdq --size 640x480 --frames out" has argc 7,
    // and (7 - 3) % 2 is 0.
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0) {
            if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) return Usage();
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            dir = argv[i + 1];
        } else if (std::strcmp(argv[i], "--max-frames") == 0) {
            // atoi gives 0 for text that is not a number, so such a value fails the max_frames <=
            // 0 test below.
            max_frames = std::atoi(argv[i + 1]);
        } else {
            return Usage();
        }
    }
    // The size limit matches the one CheckEffectFramesRequest applies to render-effect.
    if ((argc - 3) % 2 != 0 || dir.empty() || width <= 0 || height <= 0 || width > 8192 || height > 8192 ||
        max_frames <= 0)
        return Usage();
    // The in-memory window is the whole screen that positions are solved against.
    DefaultSystemEnvironment().SetScreenSize({width, height}, {width, height});
    CCommandRegistry registry;
    std::string error;
    if (!LoadSceneFromFile(path, registry.GetCommandList(), registry, SceneReader::Builder, &error)) {
        std::fprintf(stderr, "skenvara-scene: cannot open %s: %s\n", path, error.c_str());
        return 1;
    }
    CCommandList& list = registry.GetCommandList();
    // CheckAll yields a position in the list, and anything below size() marks a failing command;
    // the message adds 1 to count commands from 1.
    if (const size_t failed = list.CheckAll(); failed < list.size()) {
        std::fprintf(stderr, "skenvara-scene: command %zu of %s does not pass its check\n", failed + 1, path);
        return 1;
    }
    ::mkdir(dir.c_str(), 0777);
    // The callback clears this on any failed write. Playback goes on, so later frames are still
    // tried and the summary still printed.
    bool ok = true;
    const HeadlessRun run = PlayHeadless(
        list, width, height, PlayerSettings{}, max_frames, [&](const Surface& picture, int index) {
            char name[32];
            // "/frame-%04d.png" pads the index to four digits (frame 7 gives "/frame-0007.png");
            // larger indices simply get more digits and still fit in 32 bytes.
            std::snprintf(name, sizeof name, "/frame-%04d.png", index);
            std::string write_error;
            if (!WritePngFile(dir + name, picture, &write_error)) {
                std::fprintf(stderr, "skenvara-scene: %s\n", write_error.c_str());
                ok = false;
            }
        });
    // The run counts as cut whenever it did not finish by itself, which includes a player that
    // failed to start and produced no frames.
    std::printf("%d frames in %s%s\n", run.frames, dir.c_str(), run.finished ? "" : " (cut at --max-frames)");
    return ok ? 0 : 1;
}

// The options start at argv[2] and come in pairs, so argc must be even. For example,
// "render-effect --effect 12 --size 800x600 --frames out" has argc 8. Only the form of each value
// is checked here; ranges are left to CheckEffectFramesRequest inside WriteEffectFrames, and any
// option left out keeps its EffectFramesRequest default.
int RenderEffect(int argc, char** argv) {
    EffectFramesRequest request;
    std::string dir;
    if (argc % 2 != 0) return Usage();
    for (int i = 2; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        if (std::strcmp(argv[i], "--effect") == 0) {
            if (std::sscanf(value, "%d", &request.effect) != 1) return Usage();
        } else if (std::strcmp(argv[i], "--size") == 0) {
            if (std::sscanf(value, "%dx%d", &request.width, &request.height) != 2) return Usage();
        } else if (std::strcmp(argv[i], "--item") == 0) {
            if (std::sscanf(value, "%dx%d", &request.item_width, &request.item_height) != 2) return Usage();
        } else if (std::strcmp(argv[i], "--at") == 0) {
            Point at;
            if (std::sscanf(value, "%d,%d", &at.x, &at.y) != 2) return Usage();
            request.at = at;
        } else if (std::strcmp(argv[i], "--speed") == 0) {
            if (std::sscanf(value, "%d", &request.speed) != 1) return Usage();
        } else if (std::strcmp(argv[i], "--every") == 0) {
            if (std::sscanf(value, "%d", &request.every) != 1) return Usage();
        } else if (std::strcmp(argv[i], "--max-frames") == 0) {
            if (std::sscanf(value, "%d", &request.max_frames) != 1) return Usage();
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            dir = value;
        } else {
            return Usage();
        }
    }
    if (dir.empty()) return Usage();
    std::string error;
    EffectFramesResult result;
    // Bad requests, a folder that cannot be made and failed writes all arrive here as one message.
    if (!WriteEffectFrames(request, dir, &result, &error)) {
        std::fprintf(stderr, "skenvara-scene: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d frames in %s%s\n", result.frames, dir.c_str(),
                result.cut ? " (cut at --max-frames)" : "");
    return 0;
}

}  // namespace

// "render" needs at least the scene file, so it is matched before the exact-count test below.
// make-scr and make-installer get the whole argv, so they can list their options when given no
// arguments. dump and sample take exactly one path.
int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "render") == 0) return Render(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "make-scr") == 0 || std::strcmp(argv[1], "make-installer") == 0))
        return MakeScrCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "render-effect") == 0) return RenderEffect(argc, argv);
    if (argc != 3) return Usage();
    if (std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
    if (std::strcmp(argv[1], "sample") == 0) return Sample(argv[2]);
    return Usage();
}
