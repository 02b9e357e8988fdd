// Pictures far larger than the screen, and pictures that never decode.
//
// 1. A 16384 x 16384 JPEG shown full screen on a 1920 x 1080 window: the process's peak memory (measured in
//    a child of its own, so that nothing else counts), and the time to decode it at the scale the screen
//    needs against a full decode, in the same run.
// 2. A scene of ten pictures that never decode, each shown and followed by a short wait, in an endless
//    loop, played for five seconds: how often each is reported, and the CPU the play used.
//
//   large_picture_bench [SECONDS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_environment.h"
#include "engine/base/engine_services.h"
#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"
#include "platform/imaging/jpeg_codec.h"
#include "tools/scene/sample_scene.h"

namespace {

using namespace skenvara;
using Clock = std::chrono::steady_clock;

// Stands in as the notifier while it exists and tallies every message box the player raises
// instead of showing it.
class CountingNotifier : public Notifier {
public:
    // Each message is counted under its exact text and answered with IDOK at once, so no message
    // ever holds up the player thread.
    int MessageBox(std::string_view text, MessageIcon, MessageButtons) override {
        ++count[std::string(text)];
        return IDOK;
    }
    // The number of keys is the count of different texts, and the sum of the values is the total
    // count; an empty map means nothing was reported.
    std::map<std::string, int> count;

private:
    // Declared after count, so it is destroyed first and the notifier is uninstalled before its
    // map goes away.
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

// Reports the VmHWM line of /proc/self/status, the peak resident set of this process, as the text
// after the six-character key (a number and a unit); "?" when no such line is found.
std::string PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(6);
    return "?";
}

// The Show is owned by the list, placed at an absolute position and registered as a dependent of
// its target; the returned pointer is the appended Show.
CShow* AddShow(CCommandList& list, CImageText* target) {
    auto show = std::make_unique<CShow>();
    CDisplayParam& d = show->param.display;
    d.start_x_mode = d.start_y_mode = kPosAbsolute;
    d.restore_after_hide = 0;
    show->SetTarget(target);
    target->AddDependent(show.get());
    return static_cast<CShow*>(list.Append(std::move(show)));
}

// Runs in a child process: show the picture full screen, print the peak.
int ShowFullScreen(const std::vector<uint8_t>& jpeg) {
    // Made before the notifier, so the services the notifier installs start from those this
    // installs.
    BenchEnvironment env;
    CountingNotifier notifier;
    CCommandList list;
    auto image = std::make_unique<CImageText>();
    image->image.assign(jpeg.begin(), jpeg.end());
    image->full_screen = 1;
    CImageText* target = image.get();
    list.Append(std::move(image));
    AddShow(list, target);
    list.Number();
    target->Check();
    SurfaceWindow window(1920, 1080);
    CSceneThread player(window, list);
    player.Start();
    player.WaitFinished(-1);
    // Counts as shown only if the picture reports itself shown and no message at all was raised.
    const bool shown = target->IsShown() && notifier.count.empty();
    std::printf("full screen at 1920 x 1080: %s, peak memory %s\n", shown ? "shown" : "NOT SHOWN",
                PeakMemory().c_str());
    std::fflush(stdout);  // the child ends with _exit
    // This value becomes the child's exit status, which main passes on as the program's own.
    return shown ? 0 : 1;
}

// Only the decode is timed; the sorted middle time is the median, index 1 of 3 runs. The first
// failed decode returns -1 at once, and size holds the dimensions of the last decode.
double MedianSeconds(int runs, const std::vector<uint8_t>& jpeg, const ReadOptions& options, Size* size) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        PixelImage image;
        const auto start = Clock::now();
        const bool ok = bool(ReadJpeg(jpeg, image, options));
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!ok) return -1;
        *size = Size{image.width, image.height};
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A PNG chunk: four-byte big-endian length of the body, the four-character type, the body, then a
// CRC-32 over type and body only; start marks the type's first byte. An empty IEND comes to 12
// bytes.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    const uint32_t n = uint32_t(body.size());
    png.insert(png.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = uint32_t(crc32(0, png.data() + start, uInt(png.size() - start)));
    png.insert(png.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

// A well-formed RGB PNG header claiming side x side, and one deflated row of zeros.
std::vector<uint8_t> ClaimingPng(int side) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Only the low 16 bits of each 32-bit dimension are set, so sides up to 65535 fit.
    const uint8_t hi = uint8_t(side >> 8), lo = uint8_t(side);
    // Width, height, bit depth 8, colour type 2 (RGB), then compression, filter and interlace all
    // 0.
    PutChunk(png, "IHDR", {0, 0, hi, lo, 0, 0, hi, lo, 8, 2, 0, 0, 0});
    // One zero scanline: a filter byte plus three bytes a pixel, 49,153 bytes for side 16384,
    // which deflate to a few bytes; the header claims side rows but only this one is present.
    const std::vector<uint8_t> row(size_t(side) * 3 + 1);
    // compressBound is the most compress2 can write; packed_size goes in as the room and comes
    // back as the length written.
    std::vector<uint8_t> packed(compressBound(uLong(row.size())));
    uLongf packed_size = uLongf(packed.size());
    compress2(packed.data(), &packed_size, row.data(), uLong(row.size()), Z_BEST_COMPRESSION);
    packed.resize(packed_size);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// User plus system time of the whole process, so the player thread's work counts too.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void PlayUndecodable(int seconds) {
    BenchEnvironment env;
    CountingNotifier notifier;
    CCommandList list;
    // Five PNGs of about a hundred bytes that claim 16384 x 16384, five damaged BMPs.
    std::vector<std::vector<uint8_t>> files;
    // Each pass adds a PNG claiming 16384 - i square and a sample BMP cut to half its bytes, so
    // every one of the ten files differs.
    for (int i = 0; i < 5; ++i) {
        files.push_back(ClaimingPng(16384 - i));
        std::vector<uint8_t> bmp = MakeSampleBmp(640 + i, 480);
        bmp.resize(bmp.size() / 2);
        files.push_back(bmp);
    }
    list.Append(std::make_unique<CRepeat>());
    for (const auto& bytes : files) {
        auto image = std::make_unique<CImageText>();
        image->image.assign(bytes.begin(), bytes.end());
        CImageText* target = image.get();
        // Pictures go in at the front, ahead of the Repeat, so the loop body holds only shows and
        // waits: Repeat, then show and 100 ms wait ten times, then the endless Until.
        list.Insert(0, std::move(image));
        AddShow(list, target);
        auto wait = std::make_unique<CWait>();
        wait->param.milliseconds = 100;
        list.Append(std::move(wait));
    }
    auto until = std::make_unique<CUntil>();
    until->param.infinite = 1;
    CUntil* loop = static_cast<CUntil*>(list.Append(std::move(until)));
    list.Number();
    loop->Check();
    SurfaceWindow window(1920, 1080);
    const double cpu_before = CpuSeconds();
    const auto start = Clock::now();
    {
        CSceneThread player(window, list);
        player.Start();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        player.Kill();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu_before;
    int messages = 0;
    for (const auto& [text, n] : notifier.count) messages += n;
    std::printf("ten undecodable pictures for %d s: %d messages (%zu different), %.1f %% of a core\n",
                seconds, messages, notifier.count.size(), 100.0 * cpu / wall);
    for (const auto& [text, n] : notifier.count) std::printf("  %4d x \"%s\"\n", n, text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or non-positive argument gives 1 second.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<uint8_t> jpeg = MakeClaimingJpeg(16384);
    if (jpeg.empty()) return 1;
    std::printf("a %zu-byte JPEG claiming 16384 x 16384\n", jpeg.size());
    // Flushed before fork so the child does not inherit this line still buffered and print it a
    // second time.
    std::fflush(stdout);

    const pid_t child = fork();
    // The child leaves with _exit, and its peak memory is its own, covering only the full-screen
    // show.
    if (child == 0) _exit(ShowFullScreen(jpeg));
    int status = 0;
    waitpid(child, &status, 0);

    Size full, scaled;
    ReadOptions to_screen;
    to_screen.cover_width = 1920;
    to_screen.cover_height = 1080;
    const double t_scaled = MedianSeconds(3, jpeg, to_screen, &scaled);
    // A failed decode makes its time -1, which shows as a negative time and ratio.
    const double t_full = MedianSeconds(3, jpeg, {}, &full);
    std::printf("decode for the screen (%d x %d): %.3f s; full decode (%d x %d): %.3f s; %.1fx faster\n",
                scaled.cx, scaled.cy, t_scaled, full.cx, full.cy, t_full, t_full / t_scaled);

    PlayUndecodable(seconds);
    // Only the child's result decides the exit code: 0 only when it exited normally with 0, 1 if
    // it was killed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
