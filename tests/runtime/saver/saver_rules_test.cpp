// The runtime's start-up decisions and the saver window's exit rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "runtime/saver/progress_screen.h"
#include "runtime/saver/saver_rules.h"
#include "saver_file/scene_loader.h"

namespace skenvara {
namespace {

// Each case gives the words, the third argument of ParseRuntimeCommand and the expected mode,
// dialog flag and window id. A word is read by the letter after one leading "/" or "-", or with no
// sign at all ("s"), so "/scary" still runs while "//s" quits. "/p" and "-window-id" need a
// following number, in decimal or with "0x": a missing, non-numeric or negative one quits.
TEST(RuntimeCommandTest, ModeWords) {
    struct Case {
        std::vector<std::string> args;
        uint8_t byte;
        RuntimeMode mode;
        bool dialog;
        // Zero when the command names no window.
        uint64_t window;
    } cases[] = {
        {{}, 0, RuntimeMode::Settings, true, 0},
        {{}, 1, RuntimeMode::Settings, false, 0},
        {{"/c:1234"}, 0, RuntimeMode::Settings, true, 0},
        {{"/c"}, 1, RuntimeMode::Settings, false, 0},
        {{"-C"}, 0, RuntimeMode::Settings, true, 0},
        {{"/S"}, 0, RuntimeMode::Run, false, 0},
        {{"s"}, 0, RuntimeMode::Run, false, 0},
        {{"/scary"}, 0, RuntimeMode::Run, false, 0},  // two characters count
        {{"/p", "4242"}, 0, RuntimeMode::Preview, false, 4242},
        {{"/p"}, 0, RuntimeMode::Quit, false, 0},
        {{"/p", "x"}, 0, RuntimeMode::Quit, false, 0},
        {{"/a"}, 0, RuntimeMode::Password, false, 0},
        {{"/x"}, 0, RuntimeMode::Quit, false, 0},
        {{"//s"}, 0, RuntimeMode::Quit, false, 0},
        {{"-window-id", "0x2a"}, 0, RuntimeMode::Run, false, 42},
        {{"--window-id", "77"}, 0, RuntimeMode::Run, false, 77},
        {{"-window-id"}, 0, RuntimeMode::Quit, false, 0},
        {{"-window-id", "-5"}, 0, RuntimeMode::Quit, false, 0},
    };
    for (const Case& c : cases) {
        // No window id text is given here: these cases test the words alone.
        const RuntimeCommand cmd = ParseRuntimeCommand(c.args, nullptr, c.byte);
        // The first word labels a failing case, since the table has no names of its own.
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(cmd.mode, c.mode) << name;
        EXPECT_EQ(cmd.show_settings_dialog, c.dialog) << name;
        EXPECT_EQ(cmd.window_id, c.window) << name;
    }
}

TEST(RuntimeCommandTest, RootTakesTheDaemonsWindow) {
    // The second argument is a window id as text: "-root" runs in that window and leaves `root`
    // false.
    RuntimeCommand cmd = ParseRuntimeCommand({"-root"}, "0x1e00007", 0);
    EXPECT_EQ(cmd.mode, RuntimeMode::Run);
    EXPECT_EQ(cmd.window_id, 0x1e00007u);
    EXPECT_FALSE(cmd.root);
    // Without the text the mode is still Run, but `root` is set instead of a window id.
    cmd = ParseRuntimeCommand({"--root"}, nullptr, 0);
    EXPECT_EQ(cmd.mode, RuntimeMode::Run);
    EXPECT_TRUE(cmd.root);
    // Text that is no number turns even "-root" into Quit.
    EXPECT_EQ(ParseRuntimeCommand({"-root"}, "junk", 0).mode, RuntimeMode::Quit);
    // The text id also applies to other words than "-root": "/s" takes window 31 from it.
    EXPECT_EQ(ParseRuntimeCommand({"/s"}, "31", 0).window_id, 31u);
}

// With a first argument of 0, the block decides alone: its user and password whenever it names a
// user (the given ones ignored), otherwise false and empty strings. With 1, given values win,
// missing ones come from the block, and the result is true even when both are empty.
TEST(AuthorisationTest, ProfileOverBlock) {
    ScrSettingsBlock with_user;
    with_user.user_name = "block-user";
    with_user.password = "block-pw";
    const ScrSettingsBlock without_user;
    using C = Credentials;
    EXPECT_EQ(ResolveAuthorisation(0, std::nullopt, std::nullopt, with_user),
              (C{true, "block-user", "block-pw"}));
    EXPECT_EQ(ResolveAuthorisation(0, "ignored", "ignored", with_user), (C{true, "block-user", "block-pw"}));
    EXPECT_EQ(ResolveAuthorisation(0, "x", "y", without_user), (C{false, "", ""}));
    EXPECT_EQ(ResolveAuthorisation(1, "me", "pw", with_user), (C{true, "me", "pw"}));
    EXPECT_EQ(ResolveAuthorisation(1, std::nullopt, std::nullopt, with_user),
              (C{true, "block-user", "block-pw"}));
    EXPECT_EQ(ResolveAuthorisation(1, std::nullopt, std::nullopt, without_user), (C{true, "", ""}));
}

TEST(IntervalTest, UnitsExpiryAndOverflow) {
    // Traced from the cases: unit 0 is minutes (30), 1 hours (2 → 120), 2 days (3 → 3 * 1440 =
    // 4320); an unknown unit 7 gives the third argument, 5, and a nonzero fourth argument, 90,
    // replaces the lot.
    EXPECT_EQ(UpdateIntervalMinutes(0, 30, 5, 0), 30);
    EXPECT_EQ(UpdateIntervalMinutes(1, 2, 5, 0), 120);
    EXPECT_EQ(UpdateIntervalMinutes(2, 3, 5, 0), 4320);
    EXPECT_EQ(UpdateIntervalMinutes(7, 3, 5, 0), 5);
    EXPECT_EQ(UpdateIntervalMinutes(2, 3, 5, 90), 90);
    EXPECT_EQ(UpdateIntervalMinutes(2, 0x7FFFFFFF, 5, 0), 0x7FFFFFFF);  // clamped, not wrapped
    // Seconds against minutes: 1600 - 1000 = 600 s is the 10-minute interval, so it has expired;
    // 599 s has not, and an interval of 0 has expired at once.
    EXPECT_TRUE(IsUpdateExpired(1000 + 600, 1000, 10));
    EXPECT_FALSE(IsUpdateExpired(1000 + 599, 1000, 10));
    EXPECT_TRUE(IsUpdateExpired(1000, 1000, 0));
}

// When the update timer starts a run. A run that reached the server wrote LastUpdate; one that could not
// left only its start time.
TEST(IntervalTest, UpdateDueAfterAnUnreachableServer) {
    // From the rows, the timing fields are: now, last update, start of the last run (0 for none),
    // interval in minutes, waiting for a first scene, and retry seconds. The interval counts from
    // the later of the last update and the run start: t0 + 900 is 400 s past a run at t0 + 500,
    // too soon; t0 + 1100 is 600 s past it, due. Only while waiting for a first scene does the
    // shorter retry count, and only once a run has started.
    struct Row {
        const char* why;
        UpdateTiming timing;
        bool due;
    };
    const int64_t t0 = 1'700'000'000;
    const Row rows[] = {
        {"interval passed since the last update", {t0 + 600, t0, 0, 10, false, 60}, true},
        {"interval not yet passed", {t0 + 599, t0, 0, 10, false, 60}, false},
        {"a failed run counts from its start", {t0 + 900, t0, t0 + 500, 10, false, 60}, false},
        {"the interval after the failed run", {t0 + 1100, t0, t0 + 500, 10, false, 60}, true},
        {"waiting for a first scene: a minute after the failed run", {t0 + 60, t0, t0, 10, true, 60}, true},
        {"waiting, less than a minute", {t0 + 59, t0, t0, 10, true, 60}, false},
        {"waiting, with a shorter retry", {t0 + 2, t0, t0, 10, true, 1}, true},
        {"waiting, no run started yet", {t0 + 60, t0, 0, 10, true, 60}, false},
        {"shown scene: no quicker retry", {t0 + 60, t0, t0, 10, false, 60}, false},
    };
    for (const Row& r : rows) EXPECT_EQ(IsUpdateDue(r.timing), r.due) << r.why;
}

// Records what the decisions ask for.
class FakeStarter : public SaverStarter {
public:
    // These fields set what each overridden call answers, and record what the decision asked for.
    bool cache_exists = false;
    bool cache_loads = true;
    bool own_loads = true;
    std::string loaded;  // "cache", "own" or ""
    int download_first = 0;
    int status = 0;

    // Any non-empty path exists once `cache_exists` is set.
    bool SceneFileExists(const std::string& path) override { return cache_exists && !path.empty(); }
    bool LoadScript(const std::string& path) override {
        // An empty path stands for the built-in scene ("own"); a non-empty one loads only if the
        // cache exists and loads.
        const bool ok = path.empty() ? own_loads : (cache_exists && cache_loads);
        if (ok) loaded = path.empty() ? "own" : "cache";
        return ok;
    }
    // Counts the requests and returns 1, the value the table expects from DecideRunStart when it
    // downloads first.
    int StartSaverDownloadFirst() override {
        ++download_first;
        return 1;
    }
    // Keeps only the code, which is all the table checks.
    void SetProgressStatus(int code, const std::string&) override { status = code; }
};

// The result is 2 when a scene was loaded, 1 when a download comes first and 0 when nothing
// starts. A cache that exists but refuses to load leads to a download, not to the built-in scene.
// With updates off, type 1 gets status -100, the progress screen's "Do not check for updates"
// warning. Type 4 starts nothing even with a cache.
TEST(PlayerTypeTest, StartDecisions) {
    struct Case {
        int type;
        bool no_update, always_check, expired, cache, cache_loads, own_loads;
        int result;
        const char* loaded;
        int status;
    } cases[] = {
        // type 0: cache when present, else built-in; AlwaysCheck + expired downloads first
        {0, false, false, false, true, true, true, 2, "cache", 0},
        {0, false, false, false, false, true, true, 2, "own", 0},
        {0, false, true, true, true, true, true, 1, "", 0},
        {0, false, true, false, true, true, true, 2, "cache", 0},
        {0, false, true, false, false, true, true, 2, "own", 0},
        {0, true, true, true, true, true, true, 2, "cache", 0},  // never download
        {0, false, false, false, true, false, true, 1, "", 0},   // a refused cache: download first
        {0, false, false, false, false, true, false, 1, "", 0},
        // type 1: only the cache; none yet means download first, even with updates off
        {1, false, false, false, true, true, true, 2, "cache", 0},
        {1, false, false, false, false, true, true, 1, "", 0},
        {1, true, false, false, false, true, true, 1, "", -100},
        {1, true, true, true, true, true, true, 2, "cache", -100},
        {1, false, true, true, true, true, true, 1, "", 0},
        // types 2 and 3: their own scene or nothing
        {2, false, true, true, true, true, true, 2, "own", 0},
        {3, false, false, false, false, true, false, 0, "", 0},
        {4, false, false, false, true, true, true, 0, "", 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        FakeStarter s;
        s.cache_exists = c.cache;
        s.cache_loads = c.cache_loads;
        s.own_loads = c.own_loads;
        // The non-empty cache path lets FakeStarter's cache answers apply.
        RunStartContext ctx{c.type, c.no_update, c.always_check, c.expired, "/cache/v1/saver.vdq"};
        EXPECT_EQ(DecideRunStart(s, ctx), c.result) << "row " << row;
        EXPECT_EQ(s.loaded, c.loaded) << "row " << row;
        EXPECT_EQ(s.status, c.status) << "row " << row;
        ++row;
    }
}

// A scene with a header, a version and no commands, so only the version decides whether
// LoadSceneBytes accepts it.
ByteBuffer EmptySceneOfVersion(float version) {
    ArchiveWriter ar;
    ar.WriteString(SceneHeaderText());
    ar.WriteFloat(version);
    CCommandList empty;
    SaveCommandList(ar, empty);
    return ar.Take();
}

TEST(SceneLoadTest, RuntimeVersionBounds) {
    struct Case {
        float version;
        bool accepted;
    } cases[] = {{19.9f, false}, {20.0f, true}, {25.0f, true}, {25.1f, true}, {25.11f, false}};
    for (const Case& c : cases) {
        std::string error;
        const auto registry = LoadSceneBytes(EmptySceneOfVersion(c.version), &error);
        EXPECT_EQ(registry != nullptr, c.accepted) << c.version << " " << error;
    }
    ByteBuffer foreign = EmptySceneOfVersion(25.1f);
    // One bit flipped in the fourth byte makes the otherwise accepted 25.1 scene load as nullptr.
    foreign[3] ^= 0x20;
    EXPECT_EQ(LoadSceneBytes(foreign), nullptr);
}

// The six profile fields: the first makes all four conditions close, the next four make one each
// (mouse move, button, double click, key), and the sixth, Escape only, makes none of the four.
// Only the value 1 counts. Type 3 ignores the profile: keys always close, the mouse never.
TEST(ExitRulesTest, ConditionsByProfileAndType) {
    using E = ExitCondition;
    struct Case {
        ExitProfile profile;
        int type;
        bool mouse, button, dbl, key;
    } cases[] = {
        {{1, 0, 0, 0, 0, 0}, 0, true, true, true, true},
        {{0, 0, 0, 0, 0, 0}, 2, false, false, false, false},
        {{0, 1, 0, 0, 0, 0}, 1, true, false, false, false},
        {{0, 0, 1, 0, 0, 0}, 2, false, true, false, false},
        {{0, 0, 0, 1, 0, 0}, 2, false, false, true, false},
        {{0, 0, 0, 0, 1, 0}, 2, false, false, false, true},
        {{2, 0, 0, 0, 0, 0}, 2, false, false, false, false},  // only the value 1 counts
        {{1, 1, 1, 1, 1, 1}, 3, false, false, false, true},
        {{0, 0, 0, 0, 0, 0}, 3, false, false, false, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(ExitConditionCloses(E::MouseMove, c.type, c.profile), c.mouse) << row;
        EXPECT_EQ(ExitConditionCloses(E::ButtonDown, c.type, c.profile), c.button) << row;
        EXPECT_EQ(ExitConditionCloses(E::DoubleClick, c.type, c.profile), c.dbl) << row;
        EXPECT_EQ(ExitConditionCloses(E::KeyDown, c.type, c.profile), c.key) << row;
        ++row;
    }
}

TEST(ExitRulesTest, MouseReferenceKeysAndExitUrl) {
    SaverInputRules standard(0, ExitProfile{});
    // The first move only records the position, so moving onto the screen does not end the saver.
    EXPECT_FALSE(standard.OnMouseMove(10, 10));  // sets the reference only
    EXPECT_FALSE(standard.OnMouseMove(10, 10));
    // A one-pixel change from the reference is enough to close.
    EXPECT_TRUE(standard.OnMouseMove(11, 10));
    standard.SetMouseReference(50, 50);  // after a refused close
    EXPECT_FALSE(standard.OnMouseMove(50, 50));
    EXPECT_TRUE(standard.OnMouseMove(50, 51));

    // Escape only.
    SaverInputRules escape(2, ExitProfile{0, 0, 0, 0, 0, 1});
    // The second argument is the exit URL mode; -1 means there is no exit URL key.
    EXPECT_TRUE(escape.OnKeyDown(kVkEscape, -1).close);
    EXPECT_FALSE(escape.OnKeyDown('A', -1).close);
    // OnSysKeyDown is a key with Alt held: it closes only where ordinary keys close, and never for
    // F4.
    EXPECT_FALSE(escape.OnSysKeyDown('A'));
    SaverInputRules keys(2, ExitProfile{0, 0, 0, 0, 1, 0});
    EXPECT_TRUE(keys.OnKeyDown('A', -1).close);
    EXPECT_TRUE(keys.OnSysKeyDown('A'));
    EXPECT_FALSE(keys.OnSysKeyDown(kVkF4));  // Alt+F4 never closes

    // Presentation type: keys close, mouse never, whatever the profile.
    SaverInputRules presentation(3, ExitProfile{1, 1, 1, 1, 0, 0});
    EXPECT_FALSE(presentation.OnMouseMove(1, 1));
    EXPECT_FALSE(presentation.OnMouseMove(100, 100));
    EXPECT_FALSE(presentation.OnButtonDown());
    EXPECT_FALSE(presentation.OnDoubleClick());
    EXPECT_TRUE(presentation.OnKeyDown(kVkEscape, -1).close);

    // The exit URL is taken by its key even when keys do not close.
    SaverInputRules none(2, ExitProfile{0, 0, 0, 0, 0, 0});
    // Taking the URL and closing are separate answers, so the key can open the URL while the saver
    // stays up.
    const auto f12 = none.OnKeyDown(kVkF12, 1);
    EXPECT_TRUE(f12.take_exit_url);
    EXPECT_FALSE(f12.close);
    struct Key {
        int vk, mode;
        bool take;
    } url_keys[] = {{kVkReturn, 0, true}, {kVkSpace, 0, false}, {kVkSpace, 2, true},   {kVkF12, 3, true},
                    {kVkReturn, 3, true}, {'A', 3, false},      {kVkReturn, -1, false}};
    for (const Key& k : url_keys)
        EXPECT_EQ(none.OnKeyDown(k.vk, k.mode).take_exit_url, k.take) << k.vk << k.mode;
}

TEST(UrlFolderTest, Cases) {
    EXPECT_EQ(GetUrlFolder("http://host/dir/file.html"), "http://host/dir");
    EXPECT_EQ(GetUrlFolder("http://host.com"), "http://host.com");
    EXPECT_EQ(GetUrlFolder("http://host/dir.d/"), "http://host/dir.d/");
    EXPECT_EQ(GetUrlFolder("a/b.c"), "a/b.c");  // "/" before position 8
    EXPECT_EQ(GetUrlFolder("nothing"), "nothing");
}

}  // namespace
}  // namespace skenvara

namespace skenvara {
namespace {

TEST(ProgressScreenTest, TextsAndBars) {
    CDownloadProgressScreen p;
    // Before any object all texts and bars are empty or zero.
    EXPECT_EQ(p.PercentText(), "0% completed");
    EXPECT_EQ(p.ObjectBarLength(), 0);
    EXPECT_EQ(p.ByteBarLength(), 0);
    EXPECT_EQ(p.StatusText(), "");
    p.object_count = 4;
    p.object_number = 3;
    p.object_size = 1000;
    p.bytes_downloaded = 250;
    // The percent counts finished objects: object 3 of 4 means 2 of 4 done, 50%, and the object
    // bar's 300 is the same half of 600.
    EXPECT_EQ(p.PercentText(), "50% completed");
    EXPECT_EQ(p.ObjectText(), "Object 3/4, size: 1000, downloaded 250");
    EXPECT_EQ(p.ObjectBarLength(), 300);
    // The byte bar is bytes * 600 / size: 250 * 600 / 1000 = 150.
    EXPECT_EQ(p.ByteBarLength(), 150);
    // A size of 0, or more bytes than announced, keeps the bar inside its frame.
    p.object_size = 0;
    EXPECT_EQ(p.ByteBarLength(), 0);
    p.object_size = 10;
    // 250 bytes against a size of 10 would be 15000; the bar stops at its 600 frame.
    EXPECT_EQ(p.ByteBarLength(), 600);

    struct Case {
        int code;
        const char* text;
        const char* expected;
    } cases[] = {
        {-6, "http://a/b", "Redirecting to:http://a/b, please wait..."},
        {404, "x.jpg", "File: x.jpg does not exist on server [404]"},
        {-1, "", "Failed to download script file, check remote files"},
        {CDownloadProgressScreen::kStatusUnreachable, "",
         "The server cannot be reached, will try again in a minute"},
        {-8, "", ""},
        {-100, "",
         "Warning! 'Do not check for updates' option enabled (check SCR settings dialog). No new data will "
         "be downloaded."},
    };
    for (const Case& c : cases) {
        // Each code picks its own text: -6 redirects, a positive code is an HTTP status for a
        // missing file, -8 shows nothing, and -100 is the warning DecideRunStart sets for type 1
        // with updates off.
        p.SetStatus(c.code, c.text);
        EXPECT_EQ(p.StatusText(), c.expected) << c.code;
    }
}

}  // namespace
}  // namespace skenvara
