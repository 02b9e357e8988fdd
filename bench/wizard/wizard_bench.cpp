// The wizard's script generator over 1,000 distinct 640 x 480 JPEGs, one sequence each, against what
// loading those pictures costs (reading each file and its header), in the same run; and the memory the
// generation adds on top of the sequences, in copies of the objects' bytes.
//
//   wizard_bench [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_environment.h"
#include "builder/wizard/wizard_controller.h"
#include "engine/model/command_list.h"
#include "platform/imaging/image_io.h"

namespace {

using namespace skenvara;
using Clock = std::chrono::steady_clock;

constexpr int kPictures = 1000;
constexpr int kWidth = 640, kHeight = 480;

// A frame whose scene is a plain list: only the generator is measured.
class ListHost : public WizardHost {
public:
    bool NewScene() override {
        list.RemoveAll();
        return true;
    }
    void AddCommand(std::unique_ptr<CCommand> command) override { list.Append(std::move(command)); }
    const CCommandList& commands() const override { return list; }
    bool SaveSceneAs(const std::string&, std::string*) override { return false; }
    std::string ScenePath() const override { return {}; }
    void PreviewScript(std::vector<std::unique_ptr<CCommand>>) override {}
    std::string Setting(const TextSetting& setting) override { return setting.fallback; }
    int Setting(const IntSetting& setting) override { return setting.fallback; }
    std::unique_ptr<WizardProgress> OpenProgress() override { return nullptr; }
    WizardMaker& maker() override { std::abort(); }
    void RunUploadDialog(const std::vector<std::string>&) override {}
    void RunFinishedDialog(const std::string&) override {}
    int RunPresentationDataDialog(bool, std::string*, std::string*) override { return kWizardCancel; }

    CCommandList list;
};

std::vector<std::string> WritePictures(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    PixelImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(size_t(kWidth) * kHeight * 3);
    std::vector<std::string> paths;
    for (int i = 0; i < kPictures; ++i) {
        // A gradient shifted by the picture's number, so that every file differs throughout.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = image.Row(y) + x * 3;
                p[0] = static_cast<uint8_t>(x + i);
                p[1] = static_cast<uint8_t>(y * 2 + i * 7);
                p[2] = static_cast<uint8_t>((x ^ y) + i * 13);
            }
        const std::string path = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
        if (!SaveJpegFile(path, image.View(), JpegWriteOptions{})) std::abort();
        paths.push_back(path);
    }
    return paths;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    BenchEnvironment env;
    const auto folder =
        std::filesystem::temp_directory_path() / ("wizard-bench-" + std::to_string(::getpid()));
    const std::vector<std::string> paths = WritePictures(folder);

    ListHost host;
    CWizardController wizard(host, nullptr);
    wizard.settings().RepeatForever = 1;
    size_t object_bytes = 0;
    for (const std::string& path : paths) {
        auto s = std::make_unique<CWizardSequence>(kSequenceImage);
        if (!ReadImageFileBytes(path, s->ImageText.image)) std::abort();
        s->ImageText.display_name = std::filesystem::path(path).filename().string();
        object_bytes += s->ImageText.image.size();
        wizard.sequences().push_back(std::move(s));
    }

    std::vector<double> read_times, generate_times;
    long peak_extra_kb = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        size_t check = 0;
        for (const std::string& path : paths) {
            ByteBuffer bytes;
            ImageSize size;
            if (!ReadImageFileBytes(path, bytes) || !ReadImageSize(bytes, size)) std::abort();
            check += size_t(size.width) + bytes.size();
        }
        read_times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (check == 0) std::abort();

        host.NewScene();
        // The peak is counted from here: the sequences' copy is already alive.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKb("VmRSS:");
        start = Clock::now();
        wizard.GenerateScript();
        generate_times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        peak_extra_kb = std::max(peak_extra_kb, StatusKb("VmHWM:") - before);
        // Three comments, a definition and four actions a picture, Repeat and Until.
        if (host.list.size() != size_t(3 + 5 * kPictures + 2)) std::abort();
    }
    std::filesystem::remove_all(folder);

    const double read = Median(read_times), generate = Median(generate_times);
    std::printf("%d pictures, %.1f MB of JPEG bytes, median of %d rounds\n", kPictures,
                double(object_bytes) / 1e6, rounds);
    std::printf("read files and headers  %8.2f ms\n", read * 1e3);
    std::printf("GenerateScript          %8.2f ms\n", generate * 1e3);
    std::printf("ratio                   %8.2fx (goal at most 1.5x)\n", generate / read);
    // Goal: two copies of the objects' bytes alive in all (the sequences' and the definitions'), so the
    // generation adds one copy and the commands' own small size, nothing per byte beyond that.
    const double extra = double(peak_extra_kb) * 1024.0;
    std::printf(
        "generation's peak above the sequences: %.2f copies of the objects' bytes (%.0f bytes a "
        "command beyond one copy; goal: one copy, two in all)\n",
        extra / double(object_bytes), (extra - double(object_bytes)) / double(host.list.size()));
    return 0;
}
