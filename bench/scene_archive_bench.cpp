// Saving and loading a scene that carries 100 MB of image bytes (ten 10 MB pictures among ordinary
// commands), in memory and through a file, each against the plain copy of the same bytes in the same
// round: in memory a memcpy of the archive into freshly allocated memory (as saving and loading fill
// fresh memory), through a file one write of the archive with its flush and rename, or one read of it.
//
//   scene_archive_bench [ROUNDS]      (default 7)
//
// Goal: saving and loading in memory at or above 0.3x the memcpy's speed, in every round.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/paired.h"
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

// A memcpy of `bytes` into memory allocated for it (and freed again), as the yardstick of a save or a load.
double MemcpyFresh(const ByteBuffer& bytes) {
    const auto start = bench::Clock::now();
    std::unique_ptr<uint8_t[]> to(new uint8_t[bytes.size()]);
    std::memcpy(to.get(), bytes.data(), bytes.size());
    volatile uint8_t sink = to[bytes.size() / 2];
    (void)sink;
    to.reset();
    return bench::SecondsSince(start);
}

// The same bytes written to a temporary name, flushed and renamed, as a save of a project does.
bool WriteFlushRename(const std::string& path, const ByteBuffer& bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool ReadWhole(const std::string& path, size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::unique_ptr<uint8_t[]> to(new uint8_t[size]);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, to.get() + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    if (rounds < 1) {
        std::fprintf(stderr, "scene_archive_bench: usage: scene_archive_bench [ROUNDS]\n");
        return 2;
    }
    CCommandRegistry source;
    BuildHeavyScene(source.GetCommandList());
    const ByteBuffer bytes = SaveSceneToBytes(source.GetCommandList());
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    char size[32];
    std::snprintf(size, sizeof size, "%.0f MB", mb);

    bench::Paired save = bench::RunPaired(
        rounds, bench::RatioKind::Speed,
        [&] {
            const auto start = bench::Clock::now();
            ByteBuffer saved = SaveSceneToBytes(source.GetCommandList());
            if (saved.size() != bytes.size()) std::abort();
            saved = ByteBuffer();
            return bench::SecondsSince(start);
        },
        [&] { return MemcpyFresh(bytes); });
    bench::PrintPaired(std::string("save a ") + size + " scene in memory", "memcpy into fresh memory", save,
                       ">= 0.3 in every round");

    bench::Paired load = bench::RunPaired(
        rounds, bench::RatioKind::Speed,
        [&] {
            const auto start = bench::Clock::now();
            {
                CCommandRegistry registry;
                ArchiveReader reader(bytes);
                LoadScene(reader, registry.GetCommandList(), registry, SceneReader::Builder);
                if (registry.GetCommandList().size() != source.GetCommandList().size()) std::abort();
            }
            return bench::SecondsSince(start);
        },
        [&] { return MemcpyFresh(bytes); });
    bench::PrintPaired(std::string("load a ") + size + " scene from memory", "memcpy into fresh memory", load,
                       ">= 0.3 in every round");

    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string ours = dir + "/skenvara-bench.vdq";
    const std::string theirs = dir + "/skenvara-bench-plain.vdq";
    bench::Paired save_file = bench::RunPaired(
        rounds, bench::RatioKind::Speed,
        [&] {
            const auto start = bench::Clock::now();
            if (!SaveSceneToFile(ours, source.GetCommandList())) std::abort();
            return bench::SecondsSince(start);
        },
        [&] {
            const auto start = bench::Clock::now();
            if (!WriteFlushRename(theirs, bytes)) std::abort();
            return bench::SecondsSince(start);
        });
    bench::PrintPaired(std::string("save a ") + size + " project file", "one write, fsync and rename",
                       save_file, ">= 0.8");

    bench::Paired open_file = bench::RunPaired(
        rounds, bench::RatioKind::Speed,
        [&] {
            const auto start = bench::Clock::now();
            CCommandRegistry registry;
            if (!LoadSceneFromFile(ours, registry.GetCommandList(), registry, SceneReader::Builder))
                std::abort();
            return bench::SecondsSince(start);
        },
        [&] {
            const auto start = bench::Clock::now();
            if (!ReadWhole(theirs, bytes.size())) std::abort();
            return bench::SecondsSince(start);
        });
    bench::PrintPaired(std::string("open a ") + size + " project file", "one read into fresh memory",
                       open_file, ">= 0.3");
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
    return 0;
}
