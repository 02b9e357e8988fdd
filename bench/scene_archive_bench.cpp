// Saving and loading a scene that carries 100 MB of image bytes (ten 10 MB pictures among ordinary
// commands), in memory and through a file, each against the plain copy of the same bytes in the same
// round. In memory the copy goes into blocks made as ours are: for a save one block of the archive's size
// from the allocator the save's buffer uses (a mapping on huge pages), for a load one block per picture
// from the allocator the pictures use (the heap, which reuses the blocks freed by the round before, as a
// load does). Through a file: one write of the archive with its flush and rename, or one read of it into
// such a block.
// Apart from them, the first load in a fresh process, which meets memory the process never touched,
// against the later loads in that process.
//
//   scene_archive_bench [ROUNDS]      (default 7)
//
// Goals: saving and loading in memory at or above 0.3x the copy's speed, in every round; the first load
// within 2x of the later ones.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Copies `bytes` in pieces of `piece` bytes, each into a block of its size from the byte blocks'
// allocator, and frees them again: the yardstick of a save (one piece) or a load (a piece per picture).
double CopyIntoBlocks(const ByteBuffer& bytes, size_t piece) {
    LargeBlockAllocator<uint8_t> blocks;
    std::vector<std::pair<uint8_t*, size_t>> made;
    const auto start = bench::Clock::now();
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        uint8_t* to = blocks.allocate(n);
        std::memcpy(to, bytes.data() + at, n);
        made.emplace_back(to, n);
    }
    volatile uint8_t sink = made.back().first[made.back().second / 2];
    (void)sink;
    for (const auto& [p, n] : made) blocks.deallocate(p, n);
    return bench::SecondsSince(start);
}

double LoadOnce(const ByteBuffer& bytes, size_t commands) {
    const auto start = bench::Clock::now();
    {
        CCommandRegistry registry;
        ArchiveReader reader(bytes);
        LoadScene(reader, registry.GetCommandList(), registry, SceneReader::Builder);
        if (registry.GetCommandList().size() != commands) std::abort();
    }
    return bench::SecondsSince(start);
}

// In a process of its own, started on the saved project file: the file's bytes are read into one block
// (a mapping of their own, which leaves the heap as it was), then loaded `rounds` + 1 times.
int FirstLoad(const std::string& path, int rounds, size_t commands) {
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes)) return 1;
    bench::Paired p;
    const double first = LoadOnce(bytes, commands);
    for (int i = 0; i < rounds; ++i) {
        p.peer.push_back(LoadOnce(bytes, commands));
        p.ours.push_back(first);
        p.ratios.push_back(first / p.peer.back());
    }
    char what[64];
    std::snprintf(what, sizeof what, "first load of a %.0f MB scene in a process",
                  static_cast<double>(bytes.size()) / 1e6);
    bench::PrintPaired(what, "the later loads", p, "<= 2");
    return 0;
}

// Runs this program again as the first-load process and waits for it.
bool RunFirstLoad(const std::string& path, int rounds, size_t commands) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const std::string r = std::to_string(rounds), n = std::to_string(commands);
        ::execl("/proc/self/exe", "scene_archive_bench", "--first-load", path.c_str(), r.c_str(), n.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

// One read of the file into a block from the allocator that the opening of a project reads into.
bool ReadWhole(const std::string& path, size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    LargeBlockAllocator<uint8_t> blocks;
    uint8_t* to = blocks.allocate(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, to + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    blocks.deallocate(to, size);
    return done == size;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--first-load") == 0)
        return FirstLoad(argv[2], std::atoi(argv[3]), static_cast<size_t>(std::atoll(argv[4])));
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
        [&] { return CopyIntoBlocks(bytes, bytes.size()); });
    bench::PrintPaired(std::string("save a ") + size + " scene in memory",
                       "memcpy into a block as the save's", save, ">= 0.3 in every round");

    const size_t commands = source.GetCommandList().size();
    bench::Paired load = bench::RunPaired(
        rounds, bench::RatioKind::Speed, [&] { return LoadOnce(bytes, commands); },
        [&] { return CopyIntoBlocks(bytes, kPictureBytes); });
    bench::PrintPaired(std::string("load a ") + size + " scene from memory",
                       "memcpy into blocks as the pictures'", load, ">= 0.3 in every round");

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
    bench::PrintPaired(std::string("open a ") + size + " project file", "one read into a block as ours",
                       open_file, ">= 0.3");
    if (!RunFirstLoad(ours, rounds, commands))
        std::fprintf(stderr, "scene_archive_bench: the first load failed\n");
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
    return 0;
}
