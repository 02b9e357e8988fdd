// The libraries an installer carries: the bundle's round trip and its refusals, what is left to the
// system, the run path pointed at the build's folder, and the folder shared by the savers of one build.
#include "make/install/carried_libraries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_io.h"
#include "tests/support/scratch_dir.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

std::vector<CarriedFile> SomeFiles() {
    return {{"libfoo.so.1", 0644, {1, 2, 3, 4}},
            {"plugins/platforms/libqxcb.so", 0644, std::vector<uint8_t>(5000, 7)},
            {"soundfont.sf2", 0644, {}}};
}

TEST(CarriedLibrariesTest, BundleRoundTripsAndIsFoundBeforeWhatFollows) {
    std::vector<uint8_t> bytes = PackCarriedFiles(SomeFiles());
    const size_t length = bytes.size();
    bytes.insert(bytes.end(), {0x7f, 'E', 'L', 'F'});  // the runtime program follows
    ASSERT_EQ(CarriedBundleLength(bytes), length);
    std::vector<CarriedFile> files;
    std::string why;
    ASSERT_TRUE(UnpackCarriedFiles(bytes, &files, &why)) << why;
    ASSERT_EQ(files.size(), 3u);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].name, SomeFiles()[i].name);
        EXPECT_EQ(files[i].bytes, SomeFiles()[i].bytes);
    }
    // An installer without a bundle: the program starts at once.
    EXPECT_EQ(CarriedBundleLength(std::vector<uint8_t>{0x7f, 'E', 'L', 'F', 2, 1}), 0u);
}

TEST(CarriedLibrariesTest, DamagedOrCutBundlesAreRefusedWhole) {
    const std::vector<uint8_t> good = PackCarriedFiles(SomeFiles());
    std::string why;
    std::vector<CarriedFile> files;
    for (size_t at : {size_t(20), good.size() / 2, good.size() - 1}) {
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x40;
        EXPECT_FALSE(UnpackCarriedFiles(bad, &files, &why)) << "a flipped byte at " << at;
    }
    const std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(CarriedBundleLength(cut).has_value());
    EXPECT_FALSE(UnpackCarriedFiles(cut, &files, &why));
    EXPECT_TRUE(files.empty());
}

TEST(CarriedLibrariesTest, NamesThatLeaveTheFolderAreRefused) {
    for (const char* name : {"../evil.so", "/etc/passwd", "a/../../b", "plugins//x.so", "a b.so", "",
                             "skenvara-libraries", "./x.so"}) {
        const std::vector<uint8_t> bundle = PackCarriedFiles({{name, 0644, {1}}});
        std::vector<CarriedFile> files;
        std::string why;
        EXPECT_FALSE(UnpackCarriedFiles(bundle, &files, &why)) << name;
    }
}

TEST(CarriedLibrariesTest, TheSystemsBaseIsLeftToIt) {
    const struct {
        const char* file;
        bool system;
    } cases[] = {
        {"libc.so.6", true},
        {"ld-linux-x86-64.so.2", true},
        {"libstdc++.so.6", true},
        {"libGL.so.1", true},
        {"libEGL.so.1", true},
        {"libX11.so.6", true},
        {"libXext.so.6", true},
        {"libxcb.so.1", true},
        {"libxcb-shm.so.0", true},
        {"libxcb-dri3.so.0", true},
        {"libfontconfig.so.1", true},
        {"libfreetype.so.6", true},
        {"libnss_files.so.2", true},
        // What the toolkit's X11 plugin and SDL need beyond a desktop without a Qt program.
        {"libxcb-icccm.so.4", false},
        {"libxcb-render-util.so.0", false},
        {"libxcb-xkb.so.1", false},
        {"libxkbcommon.so.0", false},  // with its X11 half, whose private structures it shares
        {"libxkbcommon-x11.so.0", false},
        {"libXss.so.1", false},
        {"libQt6Core.so.6", false},
        {"libcurl.so.4", false},
        {"libsecret-1.so.0", false},
        {"libjpeg.so.62", false},
        {"libSDL2-2.0.so.0", false},
        {"libxml2.so.2", false},  // not of the X11 family, whatever its name starts with
        {"libcairo.so.2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LeftToSystem(c.file), c.system) << c.file;
}

TEST(CarriedLibrariesTest, RunPathOfTheRuntimeIsPointedAtItsBuild) {
    ByteBuffer program;
    ASSERT_TRUE(ReadFileBytes(SKENVARA_RUNTIME_PROGRAM, program));
    std::vector<uint8_t> runtime(program.begin(), program.end());
    const std::string build = RuntimeBuildId(runtime);
    ASSERT_FALSE(build.empty());
    ASSERT_TRUE(PointRunPathAt(runtime, build));
    const std::string text(runtime.begin(), runtime.end());
    EXPECT_NE(text.find("$ORIGIN/../lib/" + build + '\0'), std::string::npos);
    // Pointed once, the padding is gone: a second point has nowhere to go.
    EXPECT_FALSE(PointRunPathAt(runtime, build));
}

TEST(CarriedLibrariesTest, FolderIsSharedAndGoesWithItsLastSaver) {
    test::ScratchDir dir;
    const std::string root = dir.path() + "/lib", folder = root + "/0123abcd";
    std::string why;
    ASSERT_TRUE(InstallCarriedFiles(folder, SomeFiles(), "One", &why)) << why;
    ASSERT_TRUE(InstallCarriedFiles(folder, SomeFiles(), "Two", &why)) << why;
    ASSERT_TRUE(InstallCarriedFiles(folder, SomeFiles(), "Two", &why)) << why;  // installed again
    EXPECT_EQ(fs::file_size(folder + "/plugins/platforms/libqxcb.so"), 5000u);
    ASSERT_TRUE(ReleaseCarriedFiles(root, "One", &why)) << why;
    EXPECT_TRUE(fs::exists(folder + "/libfoo.so.1")) << "removed while Two still uses it";
    ASSERT_TRUE(ReleaseCarriedFiles(root, "Two", &why)) << why;
    EXPECT_FALSE(fs::exists(folder));
}

// A saver of the same build that fails to install takes nothing from the savers that share the folder.
TEST(CarriedLibrariesTest, AFailedInstallLeavesASharedFolderWhole) {
    test::ScratchDir dir;
    const std::string folder = dir.path() + "/lib/0123abcd";
    std::string why;
    ASSERT_TRUE(InstallCarriedFiles(folder, SomeFiles(), "One", &why)) << why;
    // A folder where a library goes: its file cannot take that name.
    std::vector<CarriedFile> files = SomeFiles();
    files.push_back({"libbar.so.2", 0644, {9}});
    ASSERT_TRUE(fs::create_directories(folder + "/libbar.so.2/x"));
    EXPECT_FALSE(InstallCarriedFiles(folder, files, "Two", &why));
    EXPECT_TRUE(fs::exists(folder + "/libfoo.so.1")) << "One's libraries were taken away";
    ASSERT_TRUE(ReleaseCarriedFiles(dir.path() + "/lib", "One", &why)) << why;
    EXPECT_FALSE(fs::exists(folder + "/libfoo.so.1")) << "Two was never listed";
}

}  // namespace
}  // namespace skenvara
