// The installer file: the libraries the screen saver needs, then the screen saver file byte for byte,
// after the installer's own ELF image; run without a display, --install puts them in place for the user
// (the saver's run path pointed at the libraries), says which host shows it, and --remove takes them
// away; a damaged installer writes nothing.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "engine/commands/media.h"
#include "make/install/carried_libraries.h"
#include "make/install/xscreensaver_file.h"
#include "platform/elf_image.h"
#include "platform/file_io.h"
#include "platform/slot/program_slot.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/swf_writer.h"

namespace skenvara::test {
namespace {

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = MakeSampleInstaller(dir_.path(), "Sample", true);
        ASSERT_FALSE(run_.empty());
        home_ = dir_ / "o'neil home";  // a blank and a quote in it
        ASSERT_EQ(::mkdir(home_.c_str(), 0755), 0);
        // The screen saver hosts are looked for on PATH: only those that a test puts there are found.
        bin_ = dir_ / "bin";
        ASSERT_EQ(::mkdir(bin_.c_str(), 0755), 0);
        env_ = {"HOME=" + home_, "TMPDIR=" + dir_.path(), "PATH=" + bin_};
        AddHost("xscreensaver");
    }
    bool Exists(const std::string& path) const { return ::access((home_ + path).c_str(), F_OK) == 0; }
    // A program of that name on PATH: a copy of sleep, so that it can also run as a daemon of that name.
    void AddHost(const std::string& name) const {
        ASSERT_EQ(std::system(("cp /bin/sleep '" + bin_ + "/" + name + "'").c_str()), 0);
    }
    void RemoveHosts() const { ASSERT_EQ(std::system(("rm -f '" + bin_ + "'/*").c_str()), 0); }

    ScratchDir dir_;
    std::string run_, home_, bin_;
    std::vector<std::string> env_;
};

TEST_F(InstallerTest, CarriesTheScreenSaverFileAfterItsOwnImage) {
    ByteBuffer run, scr, installer;
    ASSERT_TRUE(ReadFileBytes(run_, run));
    ASSERT_TRUE(ReadFileBytes(dir_ / "Sample.scr", scr));
    ASSERT_TRUE(ReadFileBytes(SKENVARA_INSTALLER_PROGRAM, installer));
    const auto length = ElfImageLength(run);
    ASSERT_TRUE(length);
    EXPECT_EQ(*length, installer.size());
    const auto libraries = CarriedBundleLength(std::span<const uint8_t>(run).subspan(*length));
    ASSERT_TRUE(libraries);
    EXPECT_GT(*libraries, 0u) << "the installer carries no libraries";
    ASSERT_EQ(run.size(), *length + *libraries + scr.size());
    EXPECT_TRUE(
        std::equal(scr.begin(), scr.end(), run.begin() + static_cast<std::ptrdiff_t>(*length + *libraries)));
    struct stat st {};
    ASSERT_EQ(::stat(run_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(InstallerTest, InstallsAndRemovesWithoutADisplay) {
    ASSERT_EQ(RunToExit({run_, "--install"}, env_), 0);
    const std::string saver = "/.local/share/skenvara/savers/Sample.scr";
    ASSERT_TRUE(Exists(saver));
    ByteBuffer installed, scr;
    ASSERT_TRUE(ReadFileBytes(home_ + saver, installed));
    ASSERT_TRUE(ReadFileBytes(dir_ / "Sample.scr", scr));
    // The made file, but for its run path, which names the folder of its build's libraries.
    const std::string build = RuntimeBuildId(scr);
    ASSERT_TRUE(PointRunPathAt(scr, build));
    EXPECT_TRUE(installed == scr);
    const std::string libraries = "/.local/share/skenvara/lib/" + build;
    EXPECT_TRUE(Exists(libraries + "/libQt6Core.so.6"));
    EXPECT_TRUE(Exists(libraries + "/plugins/platforms/libqxcb.so"));
    EXPECT_FALSE(Exists(libraries + "/libc.so.6")) << "the system's own";
    EXPECT_TRUE(Exists("/.local/share/applications/screensavers/skenvara-Sample.desktop"));
    EXPECT_NE(ReadFile(home_ + "/.xscreensaver").find("\"Sample\" '"), std::string::npos);
    ASSERT_EQ(RunToExit({run_, "--remove"}, env_), 0);
    EXPECT_FALSE(Exists("/.xscreensaver"));
    EXPECT_FALSE(Exists(saver));
    EXPECT_FALSE(Exists(libraries)) << "the libraries outlived their last saver";
    EXPECT_NE(RunToExit({run_, "--remove"}, env_), 0) << "nothing left to remove";
}

// The build's own icon (a framed sun over a wave on a stand), as the saver program carries it in its slot.
TEST_F(InstallerTest, MatesEntryShowsTheSaversIconAsAPicture) {
    ASSERT_EQ(RunToExit({run_, "--install"}, env_), 0);
    const std::string icon = home_ + "/.local/share/skenvara/savers/Sample.png";
    const std::string entry =
        ReadFile(home_ + "/.local/share/applications/screensavers/skenvara-Sample.desktop");
    EXPECT_NE(entry.find("\nIcon=" + icon + "\n"), std::string::npos) << entry;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, icon.c_str())) << image.message;
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 32u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) << image.message;
    struct Expected {
        const char* what;
        int x, y;
        std::array<uint8_t, 4> rgba;
    };
    const Expected expected[] = {
        {"the frame", 0, 0, {192, 192, 192, 255}},          {"the sun", 16, 16, {255, 255, 0, 255}},
        {"the stand", 16, 31, {128, 128, 128, 255}},        {"beside the stand, masked", 0, 31, {0, 0, 0, 0}},
        {"beside the stand, masked", 31, 30, {0, 0, 0, 0}},
    };
    for (const Expected& e : expected) {
        const uint8_t* pixel = &rgba[(size_t(e.y) * 32 + size_t(e.x)) * 4];
        EXPECT_EQ((std::array<uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}), e.rgba) << e.what;
    }

    ASSERT_EQ(RunToExit({run_, "--remove"}, env_), 0);
    EXPECT_NE(::access(icon.c_str(), F_OK), 0);
}

TEST_F(InstallerTest, ADamagedInstallerWritesNothing) {
    ByteBuffer run;
    ASSERT_TRUE(ReadFileBytes(run_, run));
    const auto program = ElfImageLength(run);
    ASSERT_TRUE(program);
    struct Damage {
        const char* what;
        ByteBuffer bytes;
    };
    std::vector<Damage> damages;
    damages.push_back(
        {"no screen saver", ByteBuffer(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(*program))});
    damages.push_back({"cut short", ByteBuffer(run.begin(), run.end() - 1)});
    const auto libraries = CarriedBundleLength(std::span<const uint8_t>(run).subspan(*program));
    ASSERT_TRUE(libraries);
    const auto runtime = ElfImageLength(std::span<const uint8_t>(run).subspan(*program + *libraries));
    ASSERT_TRUE(runtime);
    ByteBuffer scene = run;
    scene[*program + *libraries + *runtime + 4] ^= 0xFF;  // the scene archive's header
    damages.push_back({"scene header", scene});
    ByteBuffer offset = run;
    offset[offset.size() - 3] ^= 0x40;  // the block offset
    damages.push_back({"offset", offset});
    // Inside the runtime program, which the checks of the layout do not read: only the checksum tells.
    ByteBuffer runtime_damage = run;
    for (size_t i = 0; i < 4096; ++i) runtime_damage[*program + *libraries + *runtime / 2 + i] ^= 0xFF;
    damages.push_back({"4 KB of the runtime", runtime_damage});
    ByteBuffer library_damage = run;
    library_damage[*program + *libraries / 2] ^= 0x10;
    damages.push_back({"a byte of the libraries", library_damage});
    for (const Damage& d : damages) {
        const std::string path = dir_ / "Damaged.run";
        ASSERT_TRUE(WriteFileAtomically(path, d.bytes));
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
        EXPECT_EQ(RunToExit({path, "--install"}, env_), 1) << d.what;
        EXPECT_FALSE(Exists("/.local")) << d.what;
        EXPECT_FALSE(Exists("/.xscreensaver")) << d.what;
    }
}

// Every path under `folder`, relative to it, with each file's bytes.
std::map<std::string, std::string> Listing(const std::string& folder) {
    std::map<std::string, std::string> listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string().substr(folder.size());
        listing[path] = entry.is_regular_file() && !entry.is_symlink() ? ReadFile(entry.path().string()) : "";
    }
    return listing;
}

// Two screen savers installed and removed in the order of their installs: the home is as it was before,
// but for the settings the user chose for one of them meanwhile, whether the home had none of the
// folders and files the installs write or some of its own.
TEST_F(InstallerTest, TheLastRemovalLeavesTheHomeAsItWas) {
    const std::string second = MakeSampleInstaller(dir_.path(), "Second");
    ASSERT_FALSE(second.empty());
    const std::string settings = "/.config/Velquorin/Screen Saver/Sample.ini";
    for (const bool lived_in : {false, true}) {
        SCOPED_TRACE(lived_in ? "a lived-in home" : "a new home");
        const std::string home = dir_ / (lived_in ? "lived-in" : "new");
        ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
        if (lived_in) {
            ASSERT_TRUE(std::filesystem::create_directories(home + "/.local/share/applications"));
            WriteFile(home + "/.xscreensaver", "timeout:\t0:05:00\nmode:\t\trandom\n");
        }
        const auto before = Listing(home);
        std::vector<std::string> env = env_;
        env[0] = "HOME=" + home;
        for (const std::string& run : {run_, second}) ASSERT_EQ(RunToExit({run, "--install"}, env), 0) << run;
        // What the saver's settings dialog writes.
        ASSERT_TRUE(std::filesystem::create_directories(home + "/.config/Velquorin/Screen Saver"));
        WriteFile(home + settings, "[Settings]\nMute=1\n");
        for (const std::string& run : {run_, second}) ASSERT_EQ(RunToExit({run, "--remove"}, env), 0) << run;
        auto after = Listing(home);
        EXPECT_EQ(after.erase(settings), 1u);
        for (const char* folder : {"/.config/Velquorin/Screen Saver", "/.config/Velquorin", "/.config"})
            after.erase(folder);
        EXPECT_EQ(after, before);
    }
}

// "a b.run" and "a:b.run" both give the name "ab": the second is refused, so that neither replaces the
// other's program, list entry and desktop entry; once the first is removed, the second installs.
TEST_F(InstallerTest, InstallersWhoseNamesGiveTheSameNameDoNotReplaceEachOther) {
    const std::string first = dir_ / "a b.run", second = dir_ / "a:b.run";
    for (const std::string& copy : {first, second}) {
        std::filesystem::copy_file(run_, copy);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    }
    std::string output;
    ASSERT_EQ(RunAndRead({first, "--install"}, env_, dir_ / "out.txt", &output), 0) << output;
    const std::string entry = "/.local/share/applications/screensavers/skenvara-ab.desktop";
    const std::string installed_entry = ReadFile(home_ + entry);
    EXPECT_EQ(RunAndRead({second, "--install"}, env_, dir_ / "out.txt", &output), 1) << output;
    EXPECT_NE(output.find("installed from \"a b\""), std::string::npos) << output;
    EXPECT_EQ(ReadFile(home_ + entry), installed_entry);
    ASSERT_EQ(RunToExit({first, "--install"}, env_), 0) << "the same file installs again";
    ASSERT_EQ(RunToExit({first, "--remove"}, env_), 0);
    EXPECT_EQ(RunAndRead({second, "--install"}, env_, dir_ / "out.txt", &output), 0) << output;
    EXPECT_EQ(RunToExit({second, "--remove"}, env_), 0);
}

// An installer made before the checksum was recorded (its field 0) installs as it did then.
TEST_F(InstallerTest, AnInstallerWithoutAChecksumStillInstalls) {
    ByteBuffer run;
    ASSERT_TRUE(ReadFileBytes(run_, run));
    const auto slot = FindProgramSlot(run);
    ASSERT_TRUE(slot);
    uint32_t recorded = 0;
    for (int i = 3; i >= 0; --i) recorded = recorded << 8 | run[slot->payload_crc32 + size_t(i)];
    EXPECT_NE(recorded, 0u) << "the make step records one";
    std::fill_n(run.begin() + static_cast<std::ptrdiff_t>(slot->payload_crc32), 4, 0);
    const std::string path = dir_ / "Sample.run";
    ASSERT_TRUE(WriteFileAtomically(path, run));
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    EXPECT_EQ(RunToExit({path, "--install"}, env_), 0);
    EXPECT_TRUE(Exists("/.local/share/skenvara/savers/Sample.scr"));
}

// Whether `pid` runs the program `name` (once its exec is done), within a few seconds.
bool RunsAs(pid_t pid, const std::string& name) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Installed in every case; what the user is told, and the exit status, say whether anything here shows
// it: a Wayland session runs no X11 screen saver, and MATE's screen saver shows only what its own folder
// holds (an administrator's link, which the MATE tests make for real).
TEST_F(InstallerTest, SaysWhichHostShowsTheScreenSaver) {
    struct Case {
        const char* what;
        std::vector<std::string> hosts;  // programs on PATH
        bool daemon;                     // an xscreensaver process of this user runs
        const char* session;             // XDG_SESSION_TYPE
        int status;
        const char* says;
        const char* never;
    } cases[] = {
        {"GNOME on Wayland, nothing installed",
         {},
         false,
         "wayland",
         3,
         "This desktop runs no X11 screen savers",
         "listed among MATE's"},
        {"Wayland, xscreensaver's daemon runs",
         {"xscreensaver"},
         true,
         "wayland",
         3,
         "Wayland sessions run no X11 screen savers",
         "XScreenSaver runs and shows it"},
        {"Wayland, MATE's screen saver installed",
         {"mate-screensaver"},
         false,
         "wayland",
         3,
         "Wayland sessions run no X11 screen savers",
         "MATE's screen saver lists it"},
        {"X11, xscreensaver without its daemon",
         {"xscreensaver"},
         false,
         "x11",
         0,
         "its daemon does not run. Start it with this command",
         "MATE"},
        {"X11, xscreensaver with its daemon",
         {"xscreensaver"},
         true,
         "x11",
         0,
         "XScreenSaver runs and shows it",
         "MATE"},
        {"X11, MATE only, not linked into its folder",
         {"mate-screensaver"},
         false,
         "x11",
         3,
         "so it does not show this one yet",
         "MATE's screen saver lists it"},
    };
    for (const Case& c : cases) {
        RemoveHosts();
        for (const std::string& host : c.hosts) AddHost(host);
        const pid_t daemon = c.daemon ? Spawn({bin_ + "/xscreensaver", "60"}, env_) : -1;
        if (daemon > 0) {
            ASSERT_TRUE(RunsAs(daemon, "xscreensaver")) << c.what;
        }
        std::vector<std::string> env = env_;
        env.insert(env.end(), {"XDG_CURRENT_DESKTOP=GNOME", std::string("XDG_SESSION_TYPE=") + c.session});
        std::string output;
        EXPECT_EQ(RunAndRead({run_, "--install"}, env, dir_ / "out.txt", &output), c.status) << c.what;
        KillAndReap(daemon);
        EXPECT_NE(output.find("is installed"), std::string::npos) << c.what << ": " << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.what << ": " << output;
        EXPECT_EQ(output.find(c.never), std::string::npos) << c.what << ": " << output;
        EXPECT_TRUE(Exists("/.local/share/skenvara/savers/Sample.scr")) << c.what;
        EXPECT_EQ(RunToExit({run_, "--remove"}, env_), 0) << c.what;
    }
}

// The commands the user is told to run stand on lines of their own, so that they are copied whole. A
// daemon started for another home or display does not show what is installed here, so the command that
// starts one is still given.
TEST_F(InstallerTest, CommandsStandOnLinesOfTheirOwn) {
    RemoveHosts();
    AddHost("xscreensaver");
    AddHost("mate-screensaver");
    std::vector<std::string> elsewhere = env_;
    elsewhere[0] = "HOME=" + (dir_ / "another home");
    const pid_t other_home = Spawn({bin_ + "/xscreensaver", "60"}, elsewhere);
    elsewhere[0] = env_[0];
    elsewhere.push_back("DISPLAY=:97");
    const pid_t other_display = Spawn({bin_ + "/xscreensaver", "60"}, elsewhere);
    ASSERT_TRUE(RunsAs(other_home, "xscreensaver"));
    ASSERT_TRUE(RunsAs(other_display, "xscreensaver"));
    std::string output;
    const int status = RunAndRead({run_, "--install"}, env_, dir_ / "out.txt", &output);
    KillAndReap(other_home);
    KillAndReap(other_display);
    ASSERT_EQ(status, 0) << output;
    const std::string saver = home_ + "/.local/share/skenvara/savers/Sample.scr";
    for (const std::string& command :
         {std::string("xscreensaver -no-splash &"),
          "sudo ln -sf " + ShellWord(saver) + " /usr/lib/mate-screensaver/mate-screensaver/"})
        EXPECT_NE(output.find("\n    " + command + "\n"), std::string::npos) << command << " in:\n" << output;
}

// Flash movies play in Ruffle, which no installer carries: where it is missing the installer says so
// first, with where it must be and how to put it there, installs all the same, and the installed saver's
// check names it too. Where it is, nothing is said.
TEST_F(InstallerTest, SaysFirstWhatFlashMoviesLackHere) {
    const std::string project = dir_ / "Movie.vdq";
    const ByteBuffer swf = MakeSwf({});
    WriteMediaProject(project, 0x00204060, kMediaFlash, std::vector<uint8_t>(swf.begin(), swf.end()),
                      {.wait = false, .name = "movie.swf"});
    const std::string run = MakeInstallerOf(project, dir_.path(), "Movie");
    ASSERT_FALSE(run.empty());
    const std::string without = dir_ / "no ruffle", with = dir_ / "ruffle";
    for (const std::string& folder : {without, with}) ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(with + "/ruffle.js", "");
    const std::string missing = "missing for Flash movies: Ruffle, whose ruffle.js must be in " + without;
    for (const std::string& folder : {without, with}) {
        std::vector<std::string> env = env_;
        env.push_back("SKENVARA_RUFFLE_DIR=" + folder);
        std::string output;
        const int status = RunAndRead({run, "--install"}, env, dir_ / "out.txt", &output);
        EXPECT_TRUE(Exists("/.local/share/skenvara/savers/Movie.scr")) << output;
        if (folder == with) {
            EXPECT_EQ(status, 0) << output;
            EXPECT_EQ(output.find("missing"), std::string::npos) << output;
        } else {
            EXPECT_EQ(status, 4) << output;
            // Said first, and said again by the check after installing.
            EXPECT_EQ(output.rfind("The screen saver \"Movie\" shows web pages or Flash movies", 0), 0u)
                << output;
            const size_t notice = output.find(missing);
            const size_t installed = output.find("is installed, but it needs");
            ASSERT_NE(notice, std::string::npos) << output;
            EXPECT_LT(notice, installed) << output;
            EXPECT_NE(output.find(missing, installed), std::string::npos) << output;
        }
        EXPECT_EQ(RunToExit({run, "--remove"}, env_), 0);
    }
}

TEST_F(InstallerTest, WithoutADisplayOrAnOptionItExplainsItself) {
    EXPECT_EQ(RunToExit({run_}, env_), 2);
    EXPECT_EQ(RunToExit({run_, "--bogus"}, env_), 2);
}

}  // namespace
}  // namespace skenvara::test
