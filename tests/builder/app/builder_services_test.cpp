// The builder's typed settings: they read their defaults and write under the names that older settings
// files hold.
#include <gtest/gtest.h>

#include <QDir>

#include "builder/profile/builder_services.h"
#include "platform/util/special_folders.h"
#include "tests/support/builder_test_services.h"

namespace skenvara {
namespace {

// The first four checks read values never written, so they show the defaults.
TEST(BuilderServicesTest, TypedSettingsReadDefaultsAndWriteTheStoredNames) {
    TestServices services;
    BuilderSettings& settings = services.settings();
    EXPECT_EQ(settings.Get(setting::kImageLimit), 40);
    EXPECT_EQ(settings.Get(setting::kShowGotoDlg), 1);
    EXPECT_EQ(settings.Get(setting::kFtpRemoteDir), QStringLiteral("/"));
    EXPECT_EQ(settings.Get(setting::kFtpUsername), QStringLiteral("anonymous"));

    // Each setting is stored under its own section and key: ImageLimit in Settings, SsType as "SS
    // Type" in Make, BarState in Skenvara, and recent file 2 as File2 in Recent File List.
    ASSERT_TRUE(settings.Set(setting::kImageLimit, 12));
    ASSERT_TRUE(settings.Set(setting::kSsType, 2));
    ASSERT_TRUE(settings.Set(setting::kBarState, QStringLiteral("AAA=")));
    ASSERT_TRUE(settings.SetRecentFile(2, QStringLiteral("/tmp/b.vdq")));
    EXPECT_EQ(GetProfileInt(settings, "Settings", "ImageLimit", -1), 12);
    EXPECT_EQ(GetProfileInt(settings, "Make", "SS Type", -1), 2);
    EXPECT_EQ(GetProfileString(settings, "Skenvara", "BarState"), QStringLiteral("AAA="));
    EXPECT_EQ(GetProfileString(settings, "Recent File List", "File2"), QStringLiteral("/tmp/b.vdq"));
    EXPECT_EQ(settings.RecentFile(2), QStringLiteral("/tmp/b.vdq"));

    // A folder value reads as the documents folder until one is kept.
    EXPECT_EQ(settings.Folder(setting::kMediaPath),
              QString::fromStdString(GetSpecialFolderPath(SpecialFolder::Documents)));
    // Once a folder is kept, Folder returns it instead of the documents folder.
    ASSERT_TRUE(settings.Set(setting::kMediaPath, QDir::tempPath()));
    EXPECT_EQ(settings.Folder(setting::kMediaPath), QDir::tempPath());
    // Remove deletes the key from the store rather than leaving an empty value.
    settings.Remove(setting::kMediaPath);
    EXPECT_FALSE(settings.store().contains(QStringLiteral("Settings/MediaPath")));
}

}  // namespace
}  // namespace skenvara
