// The version cache: version names, which folder is the latest, publishing past Version999, purging.
#include "runtime/update/version_cache.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/scene/scene_archive.h"
#include "platform/archive.h"
#include "tests/support/local_server.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

// Names below 1000 need exactly three digits, and names from 1000 up need no leading zero; the
// capital V is required and an overlong number is refused. Each accepted name must come back
// unchanged from VersionName, so parsing and naming agree.
TEST(VersionCacheTest, VersionNames) {
    struct Case {
        const char* name;
        int number;  // -1: not a version folder
    };
    const Case cases[] = {{"Version000", 0},     {"Version042", 42},       {"Version999", 999},
                          {"Version1000", 1000}, {"Version0001", -1},      {"Version01", -1},
                          {"version001", -1},    {"Version00a", -1},       {"Version-01", -1},
                          {"Version", -1},       {"Version9999999999", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = VersionCache::ParseVersionName(c.name);
        EXPECT_EQ(n.value_or(-1), c.number);
        if (n) {
            EXPECT_EQ(VersionCache::VersionName(*n), c.name);
        }
    }
}

class VersionCacheFolderTest : public ::testing::Test {
protected:
    // A valid folder holds promo.vdq written as an archive that starts with the scene header text.
    // An invalid one holds plain text that fails to read as a scene.
    void AddVersion(int n, bool valid) {
        const std::string folder = cache_.VersionFolder(n);
        fs::create_directories(folder);
        if (valid) {
            ArchiveWriter ar;
            ar.WriteString(SceneHeaderText());
            ar.WriteFloat(25.0f);
            test::WriteFile(folder + "/promo.vdq", std::string(ar.bytes().begin(), ar.bytes().end()));
        } else {
            test::WriteFile(folder + "/promo.vdq", "not a scene");
        }
    }
    test::ScratchDir dir_{"skenvara-cache"};
    // dir_ is declared first, so it is built before cache_ takes its path.
    VersionCache cache_{dir_.path(), "promo"};
};

TEST_F(VersionCacheFolderTest, LatestIsTheNewestValidSceneAndNumbersGoOnPast999) {
    EXPECT_EQ(cache_.ScanVersionFolders(), -1);
    EXPECT_EQ(cache_.LatestScenePath(), "");
    AddVersion(0, true);
    AddVersion(998, true);
    AddVersion(999, false);  // a folder without a readable scene is never the latest
    std::string folder;
    EXPECT_EQ(cache_.ScanVersionFolders(&folder), 998);
    EXPECT_EQ(folder, cache_.VersionFolder(998));
    // A symbolic link named like a version is not a version.
    fs::create_directory_symlink(cache_.VersionFolder(0), cache_.TitleFolder() + "/Version1500");

    const std::string staging = cache_.MakeStagingFolder();
    ASSERT_FALSE(staging.empty());
    // The staging folder gives read, write and search permission to its owner only.
    EXPECT_EQ(fs::status(staging).permissions() & fs::perms::all, fs::perms::owner_all);
    int number = -1;
    ASSERT_TRUE(cache_.Publish(staging, &number));
    // The new number follows the highest version folder, counting the unreadable 999 but not the
    // link Version1500: 999 + 1 = 1000.
    EXPECT_EQ(number, 1000);
    EXPECT_TRUE(fs::is_directory(cache_.VersionFolder(1000)));
    // Publishing moves the staging folder into place, so its old path is gone.
    EXPECT_FALSE(fs::exists(staging));
}

TEST_F(VersionCacheFolderTest, PurgeRemovesOnlyVersionsOlderThanTheLatestValidOne) {
    AddVersion(0, true);
    AddVersion(1, true);
    AddVersion(2, false);
    const std::string outside = dir_ / "outside";
    fs::create_directory(outside);
    test::WriteFile(outside + "/keep.txt", "x");
    fs::create_directory_symlink(outside, cache_.VersionFolder(0) + "/link");
    const std::string fresh_staging = cache_.MakeStagingFolder();
    // The latest valid version is 1 because 2 holds no scene, so only 0 is older and removed.
    // Version 2 stays although it is invalid.
    ASSERT_TRUE(cache_.PurgeOldVersions());
    EXPECT_EQ(cache_.VersionNumbers(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));  // a link inside a version is not followed
    EXPECT_TRUE(fs::exists(fresh_staging));          // a run may be using it
}

TEST(VersionCacheTitleTest, TitlesThatCannotNameAFolderAreRefused) {
    // An empty title, the dot names, titles with a slash and titles starting with a dot are
    // refused, and such a cache makes no staging folder.
    for (const char* title : {"", ".", "..", "a/b", "../x", ".hidden"}) {
        SCOPED_TRACE(title);
        VersionCache cache("/tmp/nowhere", title);
        EXPECT_FALSE(cache.usable());
        EXPECT_EQ(cache.MakeStagingFolder(), "");
    }
    // A title may contain spaces.
    EXPECT_TRUE(VersionCache("/tmp/x", "My Saver").usable());
}

}  // namespace
}  // namespace skenvara
