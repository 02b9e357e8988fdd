/*
 * These tests cover the process-wide temp folder, temp data files written into it, whole-file
 * reads and the icon/cursor format check. TempFolderTest points TMPDIR at a scratch folder and
 * runs CleanupTempFolder before and after each test, so each test starts with no folder.
 * GetTempFolderPath then creates one on its next call. Data files live in that folder, so a test
 * can check that a failed write leaves it empty. IconFile builds minimal icon headers that
 * IsIconOrCursorFile should accept or reject.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/imaging/icon_file.h"
#include "platform/util/data_files.h"
#include "platform/util/path_util.h"
#include "platform/util/temp_folder.h"
#include "scratch.h"
#include "tests/support/read_file.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using testing::EnvGuard;
using testing::ScratchDir;
using testing::WriteText;

// Each test starts a fresh private folder under its own TMPDIR and removes it at the end.
class TempFolderTest : public ::testing::Test {
protected:
    // The folder path is kept for the whole process, so cleanup must run first; otherwise a folder
    // from an earlier test would be reused under the new TMPDIR.
    void SetUp() override { ASSERT_TRUE(CleanupTempFolder()); }
    void TearDown() override { EXPECT_TRUE(CleanupTempFolder()); }

    ScratchDir tmp;
    // This is declared after tmp, so the scratch folder exists before TMPDIR names it, and TMPDIR
    // is restored before the folder is removed.
    EnvGuard tmpdir{"TMPDIR", tmp.path()};
};

// lstat is used instead of stat, so a symbolic link reports its own mode and fails the directory
// check.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// Once its trailing slash is dropped, the folder's parent is TMPDIR and its name starts with
// "skenvara-". Mode 0700 keeps other users out.
TEST_F(TempFolderTest, FolderIsPrivateToTheProcessAndRemovedOnCleanup) {
    std::string folder = GetTempFolderPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(GetFolderPart(folder.substr(0, folder.size() - 1)), tmp.path() + "/");
    EXPECT_EQ(GetFileNamePart(folder.substr(0, folder.size() - 1)).substr(0, 9), "skenvara-");
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    EXPECT_EQ(GetTempFolderPath(), folder);  // one folder for the whole process

    // File names that are empty or would leave the folder through ".." give an empty path.
    EXPECT_EQ(GetTempFilePath("desktop.bmp"), folder + "desktop.bmp");
    EXPECT_EQ(GetTempFilePath("../escape"), "");
    EXPECT_EQ(GetTempFilePath(".."), "");
    EXPECT_EQ(GetTempFilePath(""), "");

    WriteText(GetTempFilePath("desktop.bmp"), "pixels");
    EXPECT_TRUE(CleanupTempFolder());
    EXPECT_FALSE(fs::exists(folder));
    // A later use makes a new folder.
    std::string again = GetTempFolderPath();
    EXPECT_FALSE(again.empty());
    EXPECT_NE(again, folder);
}

// A TMPDIR that names a missing folder makes the code fall back to "/tmp"; the fixture's TearDown
// removes the folder made there.
TEST_F(TempFolderTest, FallsBackToTmpWhenTmpdirIsUnusable) {
    EnvGuard bad("TMPDIR", tmp / "does-not-exist");
    std::string folder = GetTempFolderPath();
    EXPECT_EQ(folder.substr(0, 14), "/tmp/skenvara-");
}

// The folder belongs to the process that made it. In the child, cleanup must leave the parent's
// folder alone, and the next call must make a different one. _exit skips the child's atexit
// handlers and gtest teardown.
TEST_F(TempFolderTest, ForkedChildMakesItsOwnFolderAndLeavesTheParentsAlone) {
    std::string folder = GetTempFolderPath();
    ASSERT_FALSE(folder.empty());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool own = CleanupTempFolder() && GetTempFolderPath() != folder;
        bool removed = CleanupTempFolder();
        ::_exit(own && removed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::is_directory(folder));
    // The child's own folder is gone; only the parent's is left under TMPDIR.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

// Fifty writes give fifty distinct paths in the temp folder. Each has the fixed prefix, the
// requested extension, mode 0600 and exactly the given bytes. The Runtime string table gives a
// different prefix, and an empty buffer still creates an empty file.
TEST_F(TempFolderTest, DataFilesGetUniqueExclusiveNamesWithTheirExtension) {
    const std::string folder = GetTempFolderPath();
    const uint8_t bytes[] = {'R', 'I', 'F', 'F', 0, 1, 2};
    std::set<std::string> paths;
    for (int i = 0; i < 50; ++i) {
        TempDataFileResult r = WriteTempDataFile(bytes, ".avi");
        ASSERT_TRUE(r.ok) << r.detail;
        EXPECT_EQ(GetFolderPart(r.path), folder);
        EXPECT_EQ(GetFileNamePart(r.path).substr(0, 3), "vdq");
        EXPECT_EQ(GetFileExtension(r.path, false), "avi");
        EXPECT_EQ(ModeOf(r.path) & 07777, 0600u);
        EXPECT_EQ(ReadFile(r.path), std::string(bytes, bytes + sizeof bytes));
        paths.insert(r.path);
    }
    EXPECT_EQ(paths.size(), 50u);

    TempDataFileResult runtime = WriteTempDataFile({}, ".mid", StringTable::Runtime);
    ASSERT_TRUE(runtime.ok);
    EXPECT_EQ(GetFileNamePart(runtime.path).substr(0, 3), "Qzd");
    EXPECT_EQ(fs::file_size(runtime.path), 0u);
}

TEST_F(TempFolderTest, FailedDataFileLeavesNothingAndSaysSo) {
    const std::string folder = GetTempFolderPath();
    const std::vector<uint8_t> bytes(64 * 1024, 7);

    // The file size limit makes the write itself fail half-way.
    struct rlimit old {};
    // A soft limit of 1000 bytes is below the 64 KiB buffer, so the write breaks partway. SIGXFSZ
    // is ignored so that the write returns an error instead of killing the process. Both settings
    // are restored right after the call.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    TempDataFileResult r = WriteTempDataFile(bytes, ".swf");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);

    // The half-written file is removed, so the folder stays empty. An extension that contains
    // "/.." is refused with the same message.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "It cannot be made data file.");
    EXPECT_FALSE(r.detail.empty());
    EXPECT_FALSE(FolderHasEntries(folder));

    TempDataFileResult bad = WriteTempDataFile(bytes, "/../../x", StringTable::Runtime);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message, "It cannot be made data file.");
    EXPECT_FALSE(FolderHasEntries(folder));
}

// Content with a NUL and a 0xFF byte comes back byte for byte, and reading an empty file counts as
// success.
TEST(ReadWholeFile, ReadsEveryByte) {
    ScratchDir dir;
    std::string content("a\0b\xff", 4);
    WriteText(dir / "data.bin", content);
    ReadWholeFileResult r = ReadWholeFile(dir / "data.bin");
    ASSERT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), content);

    WriteText(dir / "empty", "");
    EXPECT_TRUE(ReadWholeFile(dir / "empty").ok);
}

// The message is the path, a newline and then the program's text, the same with either string
// table. A folder is refused as well.
TEST(ReadWholeFile, FailuresCarryThePathAndTheProgramsText) {
    ScratchDir dir;
    const std::string missing = dir / "missing.jpg";
    ReadWholeFileResult r = ReadWholeFile(missing);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_EQ(r.message, missing + "\nCannot be read data.");
    EXPECT_EQ(ReadWholeFile(missing, StringTable::Runtime).message, missing + "\nCannot be read data.");

    EXPECT_FALSE(ReadWholeFile(dir.path()).ok);

    // A FIFO is refused at once rather than waiting for a writer that never comes.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(dir / "fifo").ok);
}

TEST(ReadWholeFile, RefusesFilesAboveTheCap) {
    ScratchDir dir;
    const std::string big = dir / "big.avi";
    WriteText(big, "");
    // One byte over kReadWholeFileCap is enough; the file is refused without its bytes being read,
    // and the detail mentions "larger".
    fs::resize_file(big, kReadWholeFileCap + 1);  // sparse: costs no disk space
    ReadWholeFileResult r = ReadWholeFile(big);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_NE(r.detail.find("larger"), std::string::npos) << r.detail;
}

// This builds a little-endian header: reserved 0, type, count 1, then one 16-byte entry (16x16, 1
// plane, 32 bits, image size, image offset), then `payload` zero bytes. Six header bytes plus the
// 16-byte entry make 22, the first offset an image can use.
std::string IconFile(uint16_t type, uint32_t bytes, uint32_t offset, size_t payload) {
    std::string f;
    auto u16 = [&](uint16_t v) { f += char(v & 0xFF), f += char(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u16(0), u16(type), u16(1);
    f += std::string("\x10\x10\x00\x00", 4);
    u16(1), u16(32), u32(bytes), u32(offset);
    f += std::string(payload, '\0');
    return f;
}

// At offset 22, a 40-byte image needs 62 bytes, so a payload of 39 leaves it one short. Offset 10
// falls inside the 22-byte header. 0xFFFFFFFF plus 22 would wrap a 32-bit sum. Type 3 is neither 1
// nor 2.
TEST(IsIconOrCursorFile, AcceptsWellFormedDirectoriesOnly) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool expected;
    } cases[] = {
        {"icon.ico", IconFile(1, 40, 22, 40), true},
        {"cursor.cur", IconFile(2, 40, 22, 40), true},
        {"short.ico", IconFile(1, 40, 22, 39), false},         // image runs past the end
        {"overlap.ico", IconFile(1, 40, 10, 40), false},       // image inside the directory
        {"huge.ico", IconFile(1, 0xFFFFFFFF, 22, 40), false},  // size that would wrap 32 bits
        {"type3.ico", IconFile(3, 40, 22, 40), false},
        {"bitmap.bmp", "BM" + std::string(60, '\0'), false},
        {"tiny.ico", std::string("\0\0\1", 3), false},
    };
    for (const Case& c : cases) {
        WriteText(dir / c.name, c.bytes);
        EXPECT_EQ(IsIconOrCursorFile(dir / c.name), c.expected) << c.name;
    }
    EXPECT_FALSE(IsIconOrCursorFile(dir / "missing.ico"));
    ASSERT_EQ(::mkfifo((dir / "fifo.ico").c_str(), 0600), 0);
    EXPECT_FALSE(IsIconOrCursorFile(dir / "fifo.ico"));
}

}  // namespace
}  // namespace skenvara
