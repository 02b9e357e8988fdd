// Pasting 1,000 copied scene lines against loading the same commands as a scene's command list, the two
// alternating round by round in the same run: the paste reads, checks and links the payload whole before
// inserting.
//
//   paste_bench [ROUNDS]      (default 15)
//
// Goal: the paste within 1.5x of the load.
#include <cstdio>
#include <cstdlib>

#include "bench/paired.h"
#include "builder/core/scene_list.h"
#include "engine/commands/object_commands.h"
#include "engine/scene/scene_archive.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;

constexpr size_t kLines = 1000;

// The sample scene repeated to 1,000 lines, its links kept.
void BuildLines(CSceneDoc& doc) {
    CCommandList& list = doc.GetCommandList();
    while (list.size() < kLines) {
        CCommandList part;
        BuildSampleScene(part);
        while (part.size() > kLines - list.size()) part.Remove(part.size() - 1);
        list.TakeAll(part);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    if (rounds < 1) {
        std::fprintf(stderr, "paste_bench: usage: paste_bench [ROUNDS]\n");
        return 2;
    }
    CSceneDoc source;
    BuildLines(source);
    SceneList lines(source);
    for (size_t i = 0; i < lines.GetCount(); ++i) lines.SetSel(i, true);
    const ByteBuffer payload = lines.CopyPayload(false);
    CSceneDoc target;
    SceneList pasted(target);

    ArchiveWriter writer;
    SaveCommandList(writer, source.GetCommandList());
    const ByteBuffer bytes = writer.Take();
    CCommandRegistry registry;

    const bench::Paired p = bench::RunPaired(
        rounds, bench::RatioKind::Time,
        [&] {
            const auto start = bench::Clock::now();
            if (!pasted.Paste(payload, 0)) std::abort();
            const double seconds = bench::SecondsSince(start);
            target.GetCommandList().RemoveAll();
            pasted.Refill();
            return seconds;
        },
        [&] {
            const auto start = bench::Clock::now();
            ArchiveReader reader(bytes);
            LoadCommandList(reader, registry.GetCommandList(), registry);
            const double seconds = bench::SecondsSince(start);
            registry.GetCommandList().RemoveAll();
            return seconds;
        });
    bench::PrintPaired("paste 1,000 scene lines", "loading the same commands", p, "<= 1.5");
    return 0;
}
