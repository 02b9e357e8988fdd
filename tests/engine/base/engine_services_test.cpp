#include "engine/base/engine_services.h"

#include <gtest/gtest.h>

#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/model/command_dialogs.h"
#include "engine/player/wallpaper_source.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

class NoEditor : public CommandEditor {
public:
    int EditCommand(CCommand&, DialogParent) override { return IDCANCEL; }
};

class NoWallpaper : public WallpaperSource {
public:
    bool ExportWallpaperToJpeg(const std::string&, int&, std::string&) override { return false; }
    ColorRef DesktopColour() override { return 0; }
};

// A scope that replaces one part keeps the others in force, and each scope's end brings back exactly
// what was in force at its start, down to the built-in defaults.
TEST(EngineServicesTest, NestedScopesReplaceOnePartAndRestoreInOrder) {
    ASSERT_EQ(&Env(), &DefaultSystemEnvironment());
    test::FixedEnvironment env;
    NoEditor editor;
    NoWallpaper wallpaper;
    {
        ScopedEngineServices outer({.environment = &env, .command_editor = &editor});
        EXPECT_EQ(&Env(), &env);
        EXPECT_EQ(GetCommandEditor(), &editor);
        EXPECT_EQ(GetWallpaperSource(), nullptr);
        {
            test::RecordingNotifier notifier;  // installs itself over `outer`
            ScopedEngineServices inner(EngineServicesInForce().With(&wallpaper));
            EXPECT_EQ(&GetNotifier(), &notifier);
            EXPECT_EQ(&Env(), &env);
            EXPECT_EQ(GetCommandEditor(), &editor);
            EXPECT_EQ(GetWallpaperSource(), &wallpaper);
        }
        EXPECT_NE(dynamic_cast<StderrNotifier*>(&GetNotifier()), nullptr);
        EXPECT_EQ(GetWallpaperSource(), nullptr);
        EXPECT_EQ(GetCommandEditor(), &editor);
    }
    EXPECT_EQ(&Env(), &DefaultSystemEnvironment());
    EXPECT_EQ(GetCommandEditor(), nullptr);
}

}  // namespace
}  // namespace skenvara
