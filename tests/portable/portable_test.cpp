// Made installers on a bare Debian 12 root (tests/portable/make_root.sh: minbase, Xvfb and the X11, GL
// and font libraries, no Qt, FFmpeg, SDL or FluidSynth): each installs its screen saver for a user there
// with the libraries it carries, the saver's check finds nothing missing, and the saver started with
// -root on an Xvfb inside the root draws its first frame and, where its scene plays sound, writes it to
// SDL's disk output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/commands/media.h"
#include "make/saver/scr_maker.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/engine/video/video_fixtures.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/runtime_app/saver_process.h"
#include "tests/support/swf_writer.h"
#include "tests/support/wait_until.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kUser = "4242:4242";  // saveruser, made with the root
constexpr const char* kHome = "/home/saveruser";

// A display number that neither the host nor the root uses: the root shares the host's network, and so
// its abstract X socket names and TCP ports.
int FreeDisplay(const std::string& root) {
    for (int n = 150; n < 250; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!fs::exists(lock) && !fs::exists(root + lock) && !fs::exists(socket) &&
            !fs::exists(root + socket))
            return n;
    }
    return -1;
}

// Runs a command to its end; its exit status and standard output.
int RunCommand(const std::vector<std::string>& argv, std::string* out, int timeout_ms = 600000) {
    const std::string output_file =
        fs::temp_directory_path() / ("portable-out-" + std::to_string(::getpid()));
    std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$@\" >\"$0\" 2>&1", output_file};
    args.insert(args.end(), argv.begin(), argv.end());
    const pid_t pid = Spawn(args, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root"});
    int status = -1;
    if (pid <= 0 || !WaitFor(pid, timeout_ms, &status)) {
        KillAndReap(pid);
        return -1;
    }
    const std::vector<uint8_t> bytes = ReadFileOrEmpty(output_file);
    if (out) out->assign(bytes.begin(), bytes.end());
    fs::remove(output_file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PortableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string out;
        const int made = RunCommand({SKENVARA_MAKE_ROOT}, &out);
        if (made == 77) {
            skip_ = "no bare root (the Debian mirror cannot be reached): " + out;
            return;
        }
        ASSERT_EQ(made, 0) << out;
        root_ = out.substr(out.find_last_of('\n', out.size() - 2) + 1);
        while (!root_.empty() && root_.back() == '\n') root_.pop_back();
        // The programs read their own file through /proc.
        if (!fs::exists(root_ + "/proc/self")) {
            ASSERT_EQ(::mount("proc", (root_ + "/proc").c_str(), "proc", 0, nullptr), 0)
                << std::strerror(errno);
            proc_mounted_ = true;
        }
        // Each run starts from a user without savers, with a private runtime folder.
        fs::remove_all(root_ + kHome + "/.local");
        fs::remove_all(root_ + kHome + "/.xscreensaver");
        fs::create_directories(root_ + kHome + "/.run");
        ::chmod((root_ + kHome + "/.run").c_str(), 0700);
        ::chown((root_ + kHome + "/.run").c_str(), 4242, 4242);
        display_number_ = FreeDisplay(root_);
        ASSERT_GT(display_number_, 0);
        // Listening on TCP as well, so that this test reads the screen from outside the root.
        xvfb_ = Spawn({"/usr/sbin/chroot", root_, "/usr/bin/Xvfb", ":" + std::to_string(display_number_),
                       "-listen", "tcp", "-ac", "-screen", "0", "320x240x24"},
                      {"PATH=/usr/bin:/bin"});
        const std::string address = "127.0.0.1:" + std::to_string(display_number_);
        WaitUntil([&] { return (display_ = XOpenDisplay(address.c_str())) != nullptr; },
                  std::chrono::seconds(10), std::chrono::milliseconds(50));
        ASSERT_NE(display_, nullptr) << "the Xvfb inside the root did not start";
    }
    static void TearDownTestSuite() {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
        KillAndReap(xvfb_);
        if (proc_mounted_) ::umount2((root_ + "/proc").c_str(), MNT_DETACH);
    }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_NE(display_, nullptr);
    }

    // Makes NAME.run from `project` into the user's home in the root.
    std::string MakeInstallerInRoot(const std::string& project, const std::string& name) {
        CScreenSaverMaker maker;
        maker.SetRuntimePath(SKENVARA_RUNTIME_PROGRAM);
        maker.SetInstallerPath(SKENVARA_INSTALLER_PROGRAM);
        maker.SetProjectPath(project);
        ScrMakeSettings s;
        s.file_name = name;
        s.local_folder = root_ + kHome;
        s.ss_type = 2;
        std::string made;
        if (!maker.MakeInstaller(nullptr, s, &made)) return "";
        ::chown(made.c_str(), 4242, 4242);
        return std::string(kHome) + "/" + name + ".run";
    }
    // Runs `argv` in the root as the user; its exit status and output.
    int AsUser(const std::vector<std::string>& argv, std::string* out) {
        std::vector<std::string> args = {"/usr/sbin/chroot",
                                         "--userspec=" + std::string(kUser),
                                         root_,
                                         "/usr/bin/env",
                                         "-i",
                                         "HOME=" + std::string(kHome),
                                         "PATH=/usr/bin:/bin"};
        args.insert(args.end(), argv.begin(), argv.end());
        return RunCommand(args, out);
    }
    // Installs NAME.run, expects it to say nothing is missing, then starts the installed saver with -root
    // and waits for `rgb` at (x, y); with `sound`, also for sound in SDL's disk output.
    // `lacking`: the package the installer must name as missing (the web engine is not carried).
    void InstallAndPlay(const std::string& project, const std::string& name, int x, int y, uint32_t rgb,
                        bool sound, const std::string& lacking = {}) {
        const std::string installer = MakeInstallerInRoot(project, name);
        ASSERT_FALSE(installer.empty()) << "the installer was not made";
        std::string said;
        const auto install_start = Clock::now();
        // 3: installed, and the root runs no screen saver daemon; 4: installed, but something is missing.
        const int installed = AsUser({installer, "--install"}, &said);
        std::printf(
            "%s: installer %.1f MB, installed in %lld ms\n", name.c_str(),
            fs::file_size(root_ + installer) / 1e6,
            (long long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - install_start)
                .count());
        const std::string saver = std::string(kHome) + "/.local/share/skenvara/savers/" + name + ".scr";
        std::string checked;
        if (lacking.empty()) {
            EXPECT_EQ(installed, 3) << said;
            EXPECT_EQ(AsUser({saver, "--check"}, &checked), 0) << checked;
        } else {
            EXPECT_EQ(installed, 4) << said;
            EXPECT_NE(said.find("install the Debian package " + lacking), std::string::npos) << said;
        }

        // A black screen first, so that the colour can only come from this saver.
        XSetWindowBackground(display_, DefaultRootWindow(display_), 0);
        XClearWindow(display_, DefaultRootWindow(display_));
        XSync(display_, False);
        const std::string sound_file = "/tmp/" + name + ".raw";
        fs::remove(root_ + sound_file);
        const auto start = Clock::now();
        const pid_t pid = Spawn({"/usr/sbin/chroot", "--userspec=" + std::string(kUser), root_,
                                 "/usr/bin/env", "-i", "HOME=" + std::string(kHome), "PATH=/usr/bin:/bin",
                                 "DISPLAY=:" + std::to_string(display_number_), "SDL_AUDIODRIVER=disk",
                                 "SDL_DISKAUDIOFILE=" + sound_file,
                                 "XDG_RUNTIME_DIR=" + std::string(kHome) + "/.run", saver, "-root"},
                                {});
        ASSERT_GT(pid, 0);
        const bool drawn = WaitForPixel(display_, DefaultRootWindow(display_), x, y, rgb, 60000);
        const auto first_frame = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_TRUE(drawn) << name << ": the first frame was not drawn";
        if (drawn)
            std::printf("%s: first frame after %lld ms\n", name.c_str(), (long long)first_frame.count());
        if (sound) {
            size_t heard = 0;
            WaitUntil(
                [&] {
                    heard = NonZeroBytes(ReadFileOrEmpty(root_ + sound_file));
                    return heard >= 4096;
                },
                std::chrono::seconds(30), std::chrono::milliseconds(100));
            EXPECT_GE(heard, 4096u) << name << ": the sound did not reach SDL's disk output";
        }
        ::kill(pid, SIGTERM);
        int status = -1;
        if (!WaitFor(pid, 10000, &status)) KillAndReap(pid);
    }

    SoundFolder folder_;
    static inline std::string skip_;
    static inline std::string root_;
    static inline bool proc_mounted_ = false;
    static inline pid_t xvfb_ = -1;
    static inline int display_number_ = -1;
    static inline Display* display_ = nullptr;
};

TEST_F(PortableTest, PicturesAndEffects) {
    const std::string jpeg = folder_.File("picture.jpg");
    ASSERT_TRUE(
        SoundFolder::Run("ffmpeg -v error -y -f lavfi -i color=c=0x30A050:size=64x48 -frames:v 1 " + jpeg))
        << "ffmpeg is missing";
    const std::string project = folder_.File("pictures.vdq");
    // The picture moves, then the screen clears to the end colour: effects, JPEG decoding and drawing.
    WritePictureProject(project, SoundFolder::Read(jpeg), 8, 8, 0x00402080);
    InstallAndPlay(project, "Pictures", 200, 200, 0x802040, false);
}

TEST_F(PortableTest, WaveAndMp3) {
    const std::string wav = folder_.File("tone.wav");
    ASSERT_TRUE(SoundFolder::Run("sox -n -r 22050 -c 1 -b 16 " + wav + " synth 20 sine 440"))
        << "sox is missing";
    const std::string project = folder_.File("wave.vdq");
    WriteMediaProject(project, 0x00104080, kMediaWave, SoundFolder::Read(wav), {.name = "tone.wav"});
    InstallAndPlay(project, "Wave", 10, 10, 0x804010, true);

    const std::vector<uint8_t> mp3 = SoundFolder::Read(folder_.Mp3Tone("tone", 44100, 2, 20));
    ASSERT_FALSE(mp3.empty()) << "sox or lame is missing";
    const std::string mp3_project = folder_.File("mp3.vdq");
    WriteMediaProject(mp3_project, 0x00408010, kMediaMp3, mp3, {.name = "tone.mp3"});
    InstallAndPlay(mp3_project, "Mp3", 10, 10, 0x108040, true);
}

TEST_F(PortableTest, Video) {
    const std::string avi = folder_.File("colour.avi");
    ASSERT_TRUE(
        SoundFolder::Run("ffmpeg -v error -y -f lavfi -i color=c=0x2060E0:size=64x48:rate=5 -t 30 "
                         "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p " +
                         avi))
        << "ffmpeg is missing";
    const std::vector<Surface> frames = ReferenceFrames(folder_, avi, 64, 48);
    ASSERT_FALSE(frames.empty());
    const std::string project = folder_.File("video.vdq");
    WriteMediaProject(project, 0x00104080, kMediaAvi, SoundFolder::Read(avi), {.x = 100, .y = 100});
    InstallAndPlay(project, "Video", 110, 110, frames[0].at(10, 10) & 0xFFFFFF, false);
}

TEST_F(PortableTest, Midi) {
    const std::vector<uint8_t> song = SoundFolder::Read(folder_.MidiNote("note", 2));
    ASSERT_FALSE(song.empty()) << "python3-midiutil is missing";
    const std::string project = folder_.File("midi.vdq");
    WriteMediaProject(project, 0x00801040, kMediaMidi, song, {.name = "note.mid"});
    InstallAndPlay(project, "Midi", 10, 10, 0x401080, true);
}

// Pages and Flash need the web engine, which is too large to carry: the installer names its package, and
// the scene plays on without the movie.
TEST_F(PortableTest, FlashNamesTheWebEnginesPackage) {
    const ByteBuffer swf = MakeSwf({});
    const std::string project = folder_.File("flash.vdq");
    WriteMediaProject(project, 0x00204060, kMediaFlash, std::vector<uint8_t>(swf.begin(), swf.end()),
                      {.wait = false, .name = "movie.swf"});
    InstallAndPlay(project, "Flash", 300, 230, 0x604020, false, "libqt6webenginewidgets6");
}

}  // namespace
}  // namespace skenvara::test
