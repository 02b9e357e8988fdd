// Pasting 1,000 copied scene lines against loading the same commands as a scene's command list: the paste
// reads, checks and links the payload whole before inserting, and should cost no more than 1.5x the load.
#include <benchmark/benchmark.h>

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

void BM_PasteLines(benchmark::State& state) {
    CSceneDoc source;
    BuildLines(source);
    SceneList lines(source);
    for (size_t i = 0; i < lines.GetCount(); ++i) lines.SetSel(i, true);
    const ByteBuffer payload = lines.CopyPayload(false);
    CSceneDoc target;
    SceneList pasted(target);
    for (auto _ : state) {
        if (!pasted.Paste(payload, 0)) state.SkipWithError("paste refused");
        state.PauseTiming();
        target.GetCommandList().RemoveAll();
        pasted.Refill();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(kLines) * state.iterations());
}
BENCHMARK(BM_PasteLines)->Unit(benchmark::kMillisecond);

void BM_LoadCommandList(benchmark::State& state) {
    CSceneDoc source;
    BuildLines(source);
    ArchiveWriter writer;
    SaveCommandList(writer, source.GetCommandList());
    const ByteBuffer bytes = writer.Take();
    CCommandRegistry registry;
    for (auto _ : state) {
        ArchiveReader reader(bytes);
        LoadCommandList(reader, registry.GetCommandList(), registry);
        state.PauseTiming();
        registry.GetCommandList().RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(kLines) * state.iterations());
}
BENCHMARK(BM_LoadCommandList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
