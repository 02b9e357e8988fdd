/*
 * These tests cover the path helpers. They split path strings into extension, title, folder and
 * file name, probe folders and files on disk, create folder chains, empty folder trees, and
 * resolve special folders from HOME, the XDG variables and user-dirs.dirs. Every disk test works
 * inside its own ScratchDir. The SpecialFolders fixture points HOME into that folder and unsets
 * the three XDG variables, so results depend only on what each test writes. The DeleteFolderTree
 * failure test makes a file undeletable with SetImmutable, or with a read-only parent folder when
 * that attribute cannot be set.
 */
#include "platform/util/path_util.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/util/special_folders.h"
#include "scratch.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;
using testing::EnvGuard;
using testing::ScratchDir;
using testing::WriteText;

// The extension is what follows the last dot of the last path segment. It is lower-cased when the
// second argument is true. A trailing dot or no dot at all gives an empty string.
TEST(PathParts, SplitAtTheLastSlashAndDot) {
    EXPECT_EQ(GetFileExtension("archive.tar.gz", true), "gz");
    EXPECT_EQ(GetFileExtension("/media/CLIP.AVI", true), "avi");
    EXPECT_EQ(GetFileExtension("/media/CLIP.AVI", false), "AVI");
    EXPECT_EQ(GetFileExtension("name.", false), "");
    EXPECT_EQ(GetFileExtension("README", false), "");
    // A dot in a folder name is not the file's extension.
    EXPECT_EQ(GetFileExtension("/home/u/my.project/notes", false), "");

    // Only the last extension is dropped, so "a.b.c" keeps "a.b"; a dot in the folder part never
    // counts.
    EXPECT_EQ(GetFileTitlePart("/dir/a.b.c"), "a.b");
    EXPECT_EQ(GetFileTitlePart("/dir.x/plain"), "plain");
    EXPECT_EQ(GetFileTitlePart("a.b.c"), "a.b");

    // The folder part keeps its trailing slash, and a path ending in a slash is all folder, so its
    // file name part is empty.
    EXPECT_EQ(GetFolderPart("file.txt"), "");
    EXPECT_EQ(GetFolderPart("/a/b/file.txt"), "/a/b/");
    EXPECT_EQ(GetFolderPart("/a/b/"), "/a/b/");

    EXPECT_EQ(GetFileNamePart("/a/b/file.txt"), "file.txt");
    EXPECT_EQ(GetFileNamePart("file.txt"), "file.txt");
    EXPECT_EQ(GetFileNamePart("/a/b/"), "");
}

// The subfolder name is matched exactly and case-sensitively. The match fails for plain files, for
// missing names, for a name that climbs back out with "..", and for an empty folder or name. A
// trailing slash on the folder makes no difference.
TEST(Folders, SubfoldersEntriesAndFilesAreToldApart) {
    ScratchDir dir;
    fs::create_directory(dir / "Sub");
    WriteText(dir / "file", "x");

    EXPECT_TRUE(FolderHasSubfolder(dir.path(), "Sub"));
    EXPECT_TRUE(FolderHasSubfolder(dir.path() + "/", "Sub"));
    EXPECT_FALSE(FolderHasSubfolder(dir.path(), "sub"));  // a different folder on this file system
    EXPECT_FALSE(FolderHasSubfolder(dir.path(), "file"));
    EXPECT_FALSE(FolderHasSubfolder(dir.path(), "missing"));
    EXPECT_FALSE(FolderHasSubfolder(dir.path(), "Sub/.."));
    EXPECT_FALSE(FolderHasSubfolder("", "Sub"));
    EXPECT_FALSE(FolderHasSubfolder(dir.path(), ""));

    // FolderHasEntries is false both for an empty folder and for one that does not exist;
    // FileExists is false for folders.
    EXPECT_TRUE(FolderHasEntries(dir.path()));
    EXPECT_FALSE(FolderHasEntries(dir / "Sub"));
    EXPECT_FALSE(FolderHasEntries(dir / "missing"));

    EXPECT_TRUE(FileExists(dir / "file"));
    EXPECT_FALSE(FileExists(dir / "Sub"));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_FALSE(FileExists(""));
}

// Each subfolder adds one to its parent's link count, so an unchanged st_nlink on "a" shows that
// no extra folder was created beside "b".
TEST(CreateFolderPath, ExistingFoldersAreLeftAsTheyAre) {
    ScratchDir dir;
    fs::create_directories(dir / "a/b");
    struct stat before {};
    ASSERT_EQ(::stat((dir / "a").c_str(), &before), 0);

    EXPECT_TRUE(CreateFolderPath(dir / "a/b"));
    EXPECT_TRUE(CreateFolderPath(dir / "a/b/"));

    struct stat after {};
    ASSERT_EQ(::stat((dir / "a").c_str(), &after), 0);
    EXPECT_EQ(before.st_nlink, after.st_nlink);  // no subfolder was added
    EXPECT_FALSE(FolderHasEntries(dir / "a/b"));
}

// The doubled and trailing slashes make empty components, which are skipped instead of failing the
// whole call.
TEST(CreateFolderPath, MakesEveryMissingFolderAndSkipsEmptyComponents) {
    ScratchDir dir;
    EXPECT_TRUE(CreateFolderPath(dir / "x//y/z/"));
    EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
}

// A plain file in the middle of the path makes creation fail, and an empty path is refused too.
TEST(CreateFolderPath, FailsWhereAFileStandsInTheWay) {
    ScratchDir dir;
    WriteText(dir / "plain", "x");
    EXPECT_FALSE(CreateFolderPath(dir / "plain/sub"));
    EXPECT_FALSE(CreateFolderPath(""));
}

// Makes `path` immutable (or not) with the file system's attribute, which stops deletion even for root.
bool SetImmutable(const std::string& path, bool on) {
    // Setting the immutable attribute needs CAP_LINUX_IMMUTABLE and file system support, so a
    // false result is normal for ordinary users and some file systems.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // All other attribute bits read back by FS_IOC_GETFLAGS are kept; only the immutable bit
        // changes.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// The contents go recursively, but the named folder itself stays in place, empty.
TEST(DeleteFolderTree, EmptiesNestedFoldersAndKeepsTheFolderItself) {
    ScratchDir dir;
    fs::create_directories(dir / "root/sub/deeper");
    WriteText(dir / "root/a.txt", "a");
    WriteText(dir / "root/sub/b.txt", "b");
    WriteText(dir / "root/sub/deeper/c.txt", "c");

    EXPECT_TRUE(DeleteFolderTree(dir / "root"));
    EXPECT_TRUE(fs::is_directory(dir / "root"));
    EXPECT_FALSE(FolderHasEntries(dir / "root"));
}

// The link is removed as a link. symlink_status sees it gone, while the file in the folder it
// pointed to survives.
TEST(DeleteFolderTree, DeletesLinksWithoutFollowingThem) {
    ScratchDir dir;
    fs::create_directories(dir / "root");
    fs::create_directories(dir / "outside");
    WriteText(dir / "outside/keep.txt", "precious");
    fs::create_directory_symlink(dir / "outside", dir / "root/link");

    EXPECT_TRUE(DeleteFolderTree(dir / "root"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "root/link")));
    EXPECT_TRUE(fs::exists(dir / "outside/keep.txt"));
}

// A folder that is already absent counts as success; an empty path is refused.
TEST(DeleteFolderTree, MissingFolderIsDoneAndEmptyPathIsRefused) {
    ScratchDir dir;
    EXPECT_TRUE(DeleteFolderTree(dir / "missing"));
    EXPECT_FALSE(DeleteFolderTree(""));
}

TEST(DeleteFolderTree, StopsAtTheFirstEntryThatCannotBeDeleted) {
    // Entries go in name order: "a.txt", then "b" whose file cannot be deleted, then "c.txt".
    ScratchDir dir;
    fs::create_directories(dir / "root/b");
    WriteText(dir / "root/a.txt", "a");
    WriteText(dir / "root/b/stuck.txt", "b");
    WriteText(dir / "root/c.txt", "c");

    const std::string stuck = dir / "root/b/stuck.txt";
    // If the attribute cannot be set, a read-only "b" (0555) stops the unlink of its file for
    // ordinary users. Root ignores mode bits, so for root the test is skipped.
    bool immutable = SetImmutable(stuck, true);
    if (!immutable) {
        if (::geteuid() == 0) GTEST_SKIP() << "no way to make a file undeletable for root here";
        ASSERT_EQ(::chmod((dir / "root/b").c_str(), 0555), 0);
    }

    bool result = DeleteFolderTree(dir / "root");

    // The protection is lifted before any expectation, so ScratchDir can remove the tree
    // afterwards whatever the result.
    if (immutable)
        SetImmutable(stuck, false);
    else
        ::chmod((dir / "root/b").c_str(), 0755);
    // False is returned, "a.txt" is already gone, and "c.txt" is untouched: the walk stops at the
    // stuck entry instead of carrying on past it.
    EXPECT_FALSE(result);
    EXPECT_FALSE(fs::exists(dir / "root/a.txt"));
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_TRUE(fs::exists(dir / "root/c.txt"));
}

// The members are built in order: HOME points into the scratch folder and the three XDG variables
// are unset for each test, and EnvGuard restores them afterwards.
class SpecialFolders : public ::testing::Test {
protected:
    ScratchDir dir;
    EnvGuard home{"HOME", dir / "home"};
    EnvGuard config{"XDG_CONFIG_HOME", std::nullopt};
    EnvGuard data{"XDG_DATA_HOME", std::nullopt};
    EnvGuard cache{"XDG_CACHE_HOME", std::nullopt};
};

// With no XDG variables and no user-dirs file, every folder is derived from HOME. Documents is
// HOME itself and Desktop is HOME/Desktop.
TEST_F(SpecialFolders, FallBackToTheHomeFolderLayout) {
    const std::string home = dir / "home";
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Home), home);
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Config), home + "/.config");
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Data), home + "/.local/share");
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Cache), home + "/.cache");
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Documents), home);
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Desktop), home + "/Desktop");
}

// The trailing slash of XDG_CONFIG_HOME is dropped, and a relative XDG_CACHE_HOME is ignored in
// favour of HOME/.cache. user-dirs.dirs is read from the config folder; "$HOME" in it is expanded
// and the trailing slashes of its paths are removed.
TEST_F(SpecialFolders, FollowTheXdgVariablesAndUserDirs) {
    EnvGuard xdg_config("XDG_CONFIG_HOME", dir / "cfg/");
    EnvGuard xdg_cache("XDG_CACHE_HOME", "relative/ignored");
    fs::create_directories(dir / "cfg");
    WriteText(dir / "cfg/user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");

    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Config), dir / "cfg");
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Cache), dir / "home/.cache");
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Desktop), dir / "home/Schreibtisch");
    EXPECT_EQ(GetSpecialFolderPath(SpecialFolder::Documents), "/srv/docs");
}

}  // namespace
}  // namespace skenvara
