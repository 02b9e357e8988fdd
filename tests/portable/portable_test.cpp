// Made installers on a bare Debian 12 root (tests/portable/make_root.sh: minbase, Xvfb and what an X11
// desktop has without a toolkit: the X11 client libraries, GL and fonts; none of the xcb utility
// libraries, xkbcommon-x11 or libXss, no libcurl, no Qt, FFmpeg, SDL or FluidSynth): each installs its
// screen saver for a user there with the libraries it carries, the saver's check finds nothing missing,
// and the saver started with -root on an Xvfb inside the root draws its first frame and, where its scene
// plays sound, writes it to SDL's disk output; a web screen saver asks its server. A scene with pages and
// Flash is told first what the root lacks for them. A root without some of the system's libraries is
// told every one of them at once, never "installed" with a saver that cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>

#include "engine/commands/media.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/portable/bare_root.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/app/saver_scene_builder.h"
#include "tests/support/canned_server.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/swf_writer.h"
#include "tests/support/video_fixtures.h"
#include "tests/support/wait_until.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kHome = BareRoot::kHome;

class PortableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new BareRoot;
        std::string why;
        bool unavailable = false;
        if (root_->Start("320x240x24", &why, &unavailable)) return;
        if (unavailable)
            skip_ = "no bare root (the Debian mirror cannot be reached): " + why;
        else
            failed_ = why;
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(failed_.empty()) << failed_;
        display_ = root_->display();
    }

    // Installs NAME.run, expects it to say nothing is missing, then starts the installed saver with -root
    // and waits for `rgb` at (x, y); with `sound`, also for sound in SDL's disk output.
    // `lacking`: what the installer must name as missing before it installs, and again after (pages and
    // Flash movies need what installers do not carry).
    void InstallAndPlay(const std::string& project, const std::string& name, int x, int y, uint32_t rgb,
                        bool sound, const std::vector<std::string>& lacking = {}) {
        const std::string installer = root_->MakeInstaller(project, name);
        ASSERT_FALSE(installer.empty()) << "the installer was not made";
        std::string said;
        const auto install_start = Clock::now();
        // 3: installed, and the root runs no screen saver daemon; 4: installed, but something is missing.
        const int installed = root_->AsUser({installer, "--install"}, &said);
        std::printf(
            "%s: installer %.1f MB, installed in %lld ms\n", name.c_str(),
            fs::file_size(root_->path() + installer) / 1e6,
            (long long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - install_start)
                .count());
        const std::string saver = std::string(kHome) + "/.local/share/skenvara/savers/" + name + ".scr";
        std::string checked;
        if (lacking.empty()) {
            EXPECT_EQ(installed, 3) << said;
            EXPECT_EQ(root_->AsUser({saver, "--check"}, &checked), 0) << checked;
        } else {
            EXPECT_EQ(installed, 4) << said;
            EXPECT_EQ(said.rfind("The screen saver \"" + name + "\" shows web pages or Flash movies", 0), 0u)
                << said;
            const size_t after = said.find("is installed, but it needs");
            ASSERT_NE(after, std::string::npos) << said;
            for (const std::string& what : lacking) {
                EXPECT_LT(said.find(what), after) << what << " is not said before installing:\n" << said;
                EXPECT_NE(said.find(what, after), std::string::npos) << what << " is not said after:\n"
                                                                     << said;
            }
        }

        // A black screen first, so that the colour can only come from this saver.
        XSetWindowBackground(display_, DefaultRootWindow(display_), 0);
        XClearWindow(display_, DefaultRootWindow(display_));
        XSync(display_, False);
        const std::string sound_file = "/tmp/" + name + ".raw";
        fs::remove(root_->path() + sound_file);
        const auto start = Clock::now();
        const pid_t pid =
            root_->SpawnAsUser({saver, "-root"}, {"DISPLAY=" + root_->display_name(), "SDL_AUDIODRIVER=disk",
                                                  "SDL_DISKAUDIOFILE=" + sound_file,
                                                  "XDG_RUNTIME_DIR=" + std::string(kHome) + "/.run"});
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
                    heard = NonZeroBytes(ReadFileOrEmpty(root_->path() + sound_file));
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
    Display* display_ = nullptr;
    static inline BareRoot* root_ = nullptr;
    static inline std::string skip_, failed_;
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

// Pages and Flash movies need the web engine and Ruffle, which are too large to carry: the installer
// names what to install before it installs (and the saver's check after), and the scene plays on
// without its page and movie.
TEST_F(PortableTest, PageAndFlashSayFirstWhatToInstall) {
    SceneBuilder scene;
    scene.Cls(0x604020);
    scene.EmbeddedPage(20, 20, 100, 80, ColourPage(0x20C040));
    scene.Play(scene.Movie(MakeSwf({}))).wait = false;
    scene.Wait(60000);
    const std::string project = folder_.File("page.vdq");
    scene.Save(project);
    InstallAndPlay(
        project, "PageAndFlash", 300, 230, 0x604020, false,
        {"missing for pages and Flash movies: libQt6WebEngineWidgets.so.6 (install the Debian package "
         "libqt6webenginewidgets6)",
         "missing for Flash movies: Ruffle, whose ruffle.js must be in "
         "/usr/local/share/skenvara/ruffle/node_modules/@ruffle-rs/ruffle; to put it there, run as root "
         "(npm is in the Debian package npm):\n    npm install --prefix /usr/local/share/skenvara/ruffle "
         "@ruffle-rs/ruffle@0.6.0\n"});
}

// A screen saver that fetches its scene from the web carries the HTTP client: it asks its server, where
// without the client it would say the server cannot be reached.
TEST_F(PortableTest, WebScreenSaverAsksItsServer) {
    CannedServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    SceneBuilder scene;
    scene.Cls(0x203040);
    const std::string project = folder_.File("web.vdq");
    scene.Save(project);
    // Type 1: the scene comes only from the web, so the first run asks at once.
    const std::string installer =
        root_->MakeInstaller(project, "Web", 1, "127.0.0.1:" + std::to_string(server.port()) + "/zorv.html");
    ASSERT_FALSE(installer.empty());
    std::string said;
    EXPECT_EQ(root_->AsUser({installer, "--install"}, &said), 3) << said;
    std::printf("Web: installer %.1f MB\n", fs::file_size(root_->path() + installer) / 1e6);
    const std::string saver = std::string(kHome) + "/.local/share/skenvara/savers/Web.scr";
    std::string checked;
    EXPECT_EQ(root_->AsUser({saver, "--check"}, &checked), 0) << checked;
    const pid_t pid = root_->SpawnAsUser(
        {saver, "-root"},
        {"DISPLAY=" + root_->display_name(), "XDG_RUNTIME_DIR=" + std::string(kHome) + "/.run"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitUntil([&] { return !server.requests().empty(); }, std::chrono::seconds(60),
                          std::chrono::milliseconds(100)))
        << "the saver never asked its server";
    if (!server.requests().empty()) {
        EXPECT_EQ(server.requests()[0].rfind("GET /zorv", 0), 0u) << server.requests()[0];
    }
    ::kill(pid, SIGTERM);
    int status = -1;
    if (!WaitFor(pid, 10000, &status)) KillAndReap(pid);
}

// A root without the GL libraries (which every desktop with an X server has, and so are left to it) and
// without libXcursor, which only the sound library asks for: the install names all four packages at once
// and exits with 4, where the program's start and the sound module's load each name one a run.
TEST(PortableMissingTest, EveryMissingLibraryIsNamedAtOnce) {
    constexpr const char* kLib = "/usr/lib/x86_64-linux-gnu/";
    BareRoot root;
    std::string why;
    bool unavailable = false;
    if (!root.Start("320x240x24", &why, &unavailable)) {
        if (unavailable) GTEST_SKIP() << "no bare root (the Debian mirror cannot be reached): " << why;
        FAIL() << why;
    }
    // Once its Xvfb runs, which needs GL itself.
    for (const char* library : {"libEGL.so.1", "libGLX.so.0", "libOpenGL.so.0", "libXcursor.so.1"})
        ASSERT_TRUE(root.Hide(std::string(kLib) + library)) << library;
    SoundFolder folder;
    const std::string wav = folder.File("tone.wav");
    ASSERT_TRUE(SoundFolder::Run("sox -n -r 22050 -c 1 -b 16 " + wav + " synth 1 sine 440"))
        << "sox is missing";
    const std::string project = folder.File("wave.vdq");
    WriteMediaProject(project, 0x00104080, kMediaWave, SoundFolder::Read(wav), {.name = "tone.wav"});
    const std::string installer = root.MakeInstaller(project, "Lacking");
    ASSERT_FALSE(installer.empty());
    std::string said;
    EXPECT_EQ(root.AsUser({installer, "--install"}, &said), 4) << said;
    std::printf("%s", said.c_str());
    EXPECT_NE(said.find("is installed, but it needs"), std::string::npos) << said;
    for (const char* package : {"libegl1", "libglx0", "libopengl0", "libxcursor1"})
        EXPECT_NE(said.find(std::string("(install the Debian package ") + package + ")"), std::string::npos)
            << package << " is not named:\n"
            << said;
}

}  // namespace
}  // namespace skenvara::test
