// Saving and loading a scene that carries 100 MB of image bytes (ten 10 MB pictures among ordinary
// commands), in memory and through a file. Bytes per second are reported against the archive's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "platform/file_io.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;

constexpr size_t kPictureBytes = 10u << 20;
constexpr int kPictures = 10;

void BuildHeavyScene(CCommandList& list) {
    BuildSampleScene(list);
    for (int i = 0; i < kPictures; ++i) {
        auto image = std::make_unique<CImageText>();
        image->display_name = "photo" + std::to_string(i) + ".jpg";
        image->image.resize(kPictureBytes);
        for (size_t k = 0; k < kPictureBytes; k += 4096) image->image[k] = static_cast<uint8_t>(k >> 12);
        CImageText* raw = image.get();
        list.Append(std::move(image));
        auto show = std::make_unique<CShow>();
        show->SetTarget(raw);
        raw->AddDependent(show.get());
        list.Append(std::move(show));
    }
}

void BM_SaveScene(benchmark::State& state) {
    CCommandRegistry registry;
    BuildHeavyScene(registry.GetCommandList());
    size_t size = 0;
    for (auto _ : state) {
        ByteBuffer bytes = SaveSceneToBytes(registry.GetCommandList());
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
}

void BM_LoadScene(benchmark::State& state) {
    CCommandRegistry source;
    BuildHeavyScene(source.GetCommandList());
    const ByteBuffer bytes = SaveSceneToBytes(source.GetCommandList());
    for (auto _ : state) {
        CCommandRegistry registry;
        ArchiveReader reader(bytes);
        LoadScene(reader, registry.GetCommandList(), registry, SceneReader::Builder);
        benchmark::DoNotOptimize(registry.GetCommandList().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}

// The whole road of a project file: saved in chunks to a temporary name, flushed to disk and renamed,
// then opened again. The disk flush is part of a real save, so it is part of this figure.
void BM_SaveProjectFile(benchmark::State& state) {
    CCommandRegistry source;
    BuildHeavyScene(source.GetCommandList());
    const std::string path = (std::filesystem::temp_directory_path() / "skenvara-bench.vdq").string();
    for (auto _ : state)
        if (!SaveSceneToFile(path, source.GetCommandList())) state.SkipWithError("cannot write");
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
    std::remove(path.c_str());
}

void BM_OpenProjectFile(benchmark::State& state) {
    CCommandRegistry source;
    BuildHeavyScene(source.GetCommandList());
    const std::string path = (std::filesystem::temp_directory_path() / "skenvara-bench-open.vdq").string();
    SaveSceneToFile(path, source.GetCommandList());
    for (auto _ : state) {
        CCommandRegistry registry;
        if (!LoadSceneFromFile(path, registry.GetCommandList(), registry, SceneReader::Builder))
            state.SkipWithError("cannot open");
    }
    state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(path)) * state.iterations());
    std::remove(path.c_str());
}

// One memcpy of the same amount, measured in the same run, as the memory-speed yardstick.
void BM_MemcpyYardstick(benchmark::State& state) {
    std::vector<uint8_t> from(kPictureBytes * kPictures, 1), to(kPictureBytes * kPictures);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(from.size()) * state.iterations());
}

BENCHMARK(BM_SaveScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OpenProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MemcpyYardstick)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
