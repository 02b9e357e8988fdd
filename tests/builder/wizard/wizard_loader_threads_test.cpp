// Load and cancel cycles of the wizard's loader, for the thread sanitizer: cancels from the owner's thread
// at every point of a load, and owners that go while their load runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "builder/wizard/wizard_loader.h"

namespace skenvara {
namespace {

// A 24-bit BMP of `w` x `h` pixels.
void WriteBmp(const std::string& path, int w, int h) {
    const int row = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + uint32_t(row * h);
    std::vector<uint8_t> b(size, 0x7F);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(WizardLoaderThreadsTest, LoadCancelCyclesKeepAPrefixInFileOrder) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wizard-loader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        paths.push_back((dir / ("p" + std::to_string(i) + ".bmp")).string());
        WriteBmp(paths.back(), 40 + i, 30);
    }
    for (int cycle = 0; cycle < 200; ++cycle) {
        std::mutex mutex;
        std::vector<size_t> taken;
        bool finished = false;
        {
            WizardLoader loader;
            loader.Start(
                paths, WizardLoadJob::Images,
                [&](WizardLoadedFile file) {
                    ASSERT_TRUE(file.image) << file.path;
                    std::lock_guard lock(mutex);
                    taken.push_back(file.index);
                },
                [&] {
                    std::lock_guard lock(mutex);
                    finished = true;
                });
            // A cancel at every point: before the first file, during the load, after its end; every fourth
            // cycle leaves it to the loader's owner going away.
            std::this_thread::sleep_for(std::chrono::microseconds((cycle % 7) * 150));
            if (cycle % 4 != 3) {
                loader.Cancel();
                loader.Join();
                EXPECT_FALSE(loader.running());
            }
        }
        std::lock_guard lock(mutex);
        EXPECT_TRUE(finished) << cycle;
        ASSERT_LE(taken.size(), paths.size());
        for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], i) << "cycle " << cycle;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace skenvara
