// A made saver pays only for the media it plays: the program names none of the media libraries (nor the
// HTTP client's and the keyring's, which only some savers need and none before its first frame) as its
// own, and "--check" loads those that its scene plays through and says that nothing is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "engine/commands/media.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara::test {
namespace {

// What `command` (made by the test itself) writes on stdout, and its exit code.
std::string Output(const std::string& command, int* code) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        const int status = ::pclose(pipe);
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return out;
}

TEST(SaverCheckTest, ProgramNeedsNoMediaLibrary) {
    int code = -1;
    const std::string needed = Output(std::string("readelf -d '") + SKENVARA_RUNTIME_PROGRAM + "'", &code);
    ASSERT_EQ(code, 0) << "readelf is missing";
    ASSERT_NE(needed.find("libQt6Core"), std::string::npos) << needed;
    for (const char* library :
         {"libSDL2", "libavcodec", "libavformat", "libavutil", "libswscale", "libswresample", "libmpg123",
          "libfluidsynth", "libQt6WebEngine", "libcurl", "libsecret", "libgio"})
        EXPECT_EQ(needed.find(library), std::string::npos) << library << " is loaded at every start";
}

TEST(SaverCheckTest, CheckLoadsWhatEachSceneNeeds) {
    SoundFolder sounds;
    const std::string mp3 = sounds.Mp3Tone("tone", 44100, 2, 0.5);
    const std::string midi = sounds.MidiNote("note", 0.5);
    const std::string video = sounds.File("v.avi");
    ASSERT_FALSE(mp3.empty()) << "sox or lame is missing";
    ASSERT_FALSE(midi.empty()) << "python3-midiutil is missing";
    ASSERT_TRUE(
        SoundFolder::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=5 -t 1 -c:v mjpeg " + video))
        << "ffmpeg is missing";
    ASSERT_TRUE(
        SoundFolder::Run("sox -n -r 22050 -c 1 -b 16 " + sounds.File("w.wav") + " synth 0.2 sine 440"));
    const struct {
        const char* name;
        int kind;
        std::string file;
    } cases[] = {
        {"wave", kMediaWave, sounds.File("w.wav")},
        {"mp3", kMediaMp3, mp3},
        {"midi", kMediaMidi, midi},
        {"video", kMediaAvi, video},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        const std::string project = dir.path() + "/" + c.name + ".vdq";
        WriteMediaProject(project, 0x00C08020, c.kind, SoundFolder::Read(c.file));
        const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir.path(), c.name);
        ASSERT_FALSE(scr.empty()) << c.name;
        int code = -1;
        EXPECT_EQ(Output("'" + scr + "' --check", &code), "ok\n") << c.name;
        EXPECT_EQ(code, 0) << c.name;
    }
}

// A saver that updates from the web loads the HTTP library only for its first update: the check loads it
// in the program itself, where the module's references to the program must all be met.
TEST(SaverCheckTest, CheckLoadsTheHttpLibraryOfAWebSaver) {
    ScratchDir dir;
    const std::string project = dir.path() + "/cls.vdq";
    WriteClsProject(project, 0x00C08020);
    const std::string scr =
        MakeWebSaver(SKENVARA_RUNTIME_PROGRAM, project, dir.path(), "web", 0, "http://127.0.0.1:9/s.php");
    ASSERT_FALSE(scr.empty());
    int code = -1;
    EXPECT_EQ(Output("'" + scr + "' --check", &code), "ok\n");
    EXPECT_EQ(code, 0);
}

// The window needs the toolkit's X11 platform plugin, which the toolkit loads at start and ends the program
// without: the check loads it from where the toolkit will and names every library it lacks at once. Here a
// copy of the plugin asks for two libraries no system has.
TEST(SaverCheckTest, CheckNamesEveryLibraryTheWindowsPluginLacks) {
    ScratchDir dir;
    const std::string project = dir.path() + "/cls.vdq";
    WriteClsProject(project, 0x00C08020);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir.path(), "cls");
    ASSERT_FALSE(scr.empty());
    int code = -1;
    const std::string plugin =
        Output("'" + scr + "' --list-libraries | sed -n 's|^plugin platforms/libqxcb.so ||p'", &code);
    ASSERT_FALSE(plugin.empty()) << "the toolkit has no X11 platform plugin";
    std::string bytes = ReadFile(plugin.substr(0, plugin.find('\n')));
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"libQt6XcbQpa.so.6", "libQt6XcbQXX.so.6"},
          {"libQt6Gui.so.6", "libQt6GXX.so.6"}}) {
        const size_t at = bytes.find('\0' + from + '\0');
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at + 1, from.size(), to);
    }
    ASSERT_EQ(::mkdir((dir.path() + "/plugins").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir.path() + "/plugins/platforms").c_str(), 0755), 0);
    WriteFile(dir.path() + "/plugins/platforms/libqxcb.so", bytes);
    const std::string out =
        Output("QT_PLUGIN_PATH='" + dir.path() + "/plugins' '" + scr + "' --check", &code);
    EXPECT_EQ(code, 4) << out;
    for (const char* library : {"libQt6XcbQXX.so.6", "libQt6GXX.so.6"})
        EXPECT_NE(out.find(std::string("missing for the screen saver's window: ") + library),
                  std::string::npos)
            << out;
}

}  // namespace
}  // namespace skenvara::test
