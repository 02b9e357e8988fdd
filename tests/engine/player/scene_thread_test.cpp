/*
 * Tests the scene player thread by playing small command lists on an in-memory window and checking
 * what ran, what was painted and how the thread starts, pauses and ends. The fixture owns the
 * command list and a 64×48 window. Add appends commands and returns them so their parameters can
 * be set, and Prepare numbers and checks the list as needed before looped lists play. Probe counts
 * its runs through a shared atomic counter and chooses whether it reports a step. Each test builds
 * its own player over the fixture's window and list, or over a window of its own.
 */
#include "engine/player/scene_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "engine/commands/simple_commands.h"
#include "engine/painting/back_buffer_window.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/wait_until.h"

namespace skenvara {
namespace {

using namespace std::chrono;

// Counts its runs and reports a step (or not), so that tests see exactly what the player ran.
class Probe : public CCommand {
public:
    // The counter is not owned and must outlive every player that runs this command; step defaults
    // to true, so a probe pauses step mode unless told otherwise.
    explicit Probe(std::atomic<int>* runs, bool step = true)
        : CCommand(kCmdComment), runs_(runs), step_(step) {}
    // Runs on the player's thread; the return value is what step mode looks at to decide whether
    // to pause after this command.
    bool Execute(DeviceContext&, int&, CSceneThread&) override {
        ++*runs_;
        return step_;
    }
    // Copies share the same counter, so runs of a copy add to the original's count.
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<Probe>(runs_, step_); }

private:
    // Atomic because the player's thread writes it while the test thread reads it.
    std::atomic<int>* runs_;
    bool step_;
};

class SceneThreadTest : public ::testing::Test {
protected:
    test::ScopedEnvironment env;
    SurfaceWindow window{64, 48};
    CCommandList list;

    // The list takes ownership; the returned pointer stays usable until RemoveAll clears the list.
    template <class T, class... Args>
    T* Add(Args&&... args) {
        return static_cast<T*>(list.Append(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    CUntil* AddUntil(int count, bool infinite = false) {
        auto* u = Add<CUntil>();
        u->param.count = count;
        u->param.infinite = infinite;
        return u;
    }
    // Numbers the list and runs every check, as the preview does before it plays.
    void Prepare() {
        // Until's check is done after numbering, as the refused-Until test does it. A failed
        // ASSERT here leaves only this helper; the calling test goes on.
        list.Number();
        for (size_t i = 0; i < list.size(); ++i) ASSERT_TRUE(list[i]->Check());
    }
    // Ten seconds to finish; a longer play fails the test rather than hanging it.
    void PlayToEnd(CSceneThread& player) {
        ASSERT_TRUE(player.Start());
        ASSERT_TRUE(player.WaitFinished(10000));
    }
};

// Stop is set before the thread starts, so no command runs, yet the coloured fill is still
// replaced by black.
TEST_F(SceneThreadTest, StopBeforeStartRunsNoCommand) {
    std::atomic<int> runs = 0;
    Add<Probe>(&runs);
    window.BackBuffer().Fill(0xFF123456);
    CSceneThread player(window, list);
    player.stop_event().Set();
    PlayToEnd(player);
    EXPECT_EQ(runs, 0);
    // The start-up repaint still happened.
    EXPECT_EQ(window.Snapshot().at(5, 5), kBlackPixel);
}

// Disabled commands are skipped without running; the white fill still turns black before the
// player ends.
TEST_F(SceneThreadTest, AllDisabledEndsAfterTheBlackRepaint) {
    std::atomic<int> runs = 0;
    for (int i = 0; i < 3; ++i) Add<Probe>(&runs)->SetDisabled(true);
    window.BackBuffer().Fill(0xFFFFFFFF);
    CSceneThread player(window, list);
    PlayToEnd(player);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(window.Snapshot().at(0, 0), kBlackPixel);
}

// The list is Repeat, outer probe, Repeat, inner probe, Until(inner), Until(outer). A count of 0
// still runs a body once: 0×3 gives 1 outer and 3 inner runs, and 2×0 gives 2 of each.
TEST_F(SceneThreadTest, NestedLoops) {
    struct Case {
        int outer, inner;
        int expected_inner_runs;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{0, 3, 3}, Case{3, 3, 9}, Case{2, 0, 2}}) {
        // Each case starts from an empty list; pointers from the previous case are gone.
        list.RemoveAll();
        std::atomic<int> outer_runs = 0, inner_runs = 0;
        Add<CRepeat>();
        Add<Probe>(&outer_runs, false);
        Add<CRepeat>();
        Add<Probe>(&inner_runs, false);
        AddUntil(c.inner);
        AddUntil(c.outer);
        // Without this numbering and check the Untils would not be paired with their Repeats.
        Prepare();
        CSceneThread player(window, list);
        PlayToEnd(player);
        EXPECT_EQ(outer_runs, std::max(c.outer, 1)) << c.outer << "x" << c.inner;
        EXPECT_EQ(inner_runs, c.expected_inner_runs) << c.outer << "x" << c.inner;
    }
}

// Thousands of loops nested in one another cost checking and playing a few looks at each command: every
// Until is paired with its Repeat in one pass, not by counting back over all the loops inside it.
TEST_F(SceneThreadTest, DeeplyNestedLoopsAreCheckedAndPlayedInAPassEach) {
    // 3000 Repeats, one probe and 3000 Untils make 6001 commands, so each pass may cost at most
    // 24004 lookups.
    constexpr int kDepth = 3000;
    std::atomic<int> runs = 0;
    for (int i = 0; i < kDepth; ++i) Add<CRepeat>();
    Add<Probe>(&runs, false);
    // The first Until appended closes the innermost Repeat, so its count of 2 makes the probe run
    // twice; every other loop runs once.
    for (int i = 0; i < kDepth; ++i) AddUntil(i == 0 ? 2 : 1);
    const uint64_t size = list.size();
    uint64_t before = list.lookups();
    // CheckAll must report every command as passing.
    ASSERT_EQ(list.CheckAll(), list.size());
    EXPECT_LE(list.lookups() - before, 4 * size) << "checking";
    before = list.lookups();
    CSceneThread player(window, list);
    PlayToEnd(player);
    EXPECT_EQ(runs, 2);
    EXPECT_LE(list.lookups() - before, 4 * size) << "playing";
}

// The 1 ms Wait keeps the endless loop from spinning; five runs show it loops, and it ends only by
// Kill.
TEST_F(SceneThreadTest, InfiniteLoopRunsUntilStopped) {
    std::atomic<int> runs = 0;
    Add<CRepeat>();
    Add<Probe>(&runs, false);
    auto* wait = Add<CWait>();
    wait->param.milliseconds = 1;
    AddUntil(1, true);
    Prepare();
    CSceneThread player(window, list);
    ASSERT_TRUE(player.Start());
    ASSERT_TRUE(test::WaitUntil([&] { return runs >= 5; }, seconds(20)));
    EXPECT_FALSE(player.IsFinished());
    // IsFinished is true right after Kill returns, so Kill does not return before the thread has
    // ended.
    player.Kill();
    EXPECT_TRUE(player.IsFinished());
}

// a steps and pauses; b does not step, so the player goes straight on through b and c before the
// second pause; d steps but is last, so no third pause.
TEST_F(SceneThreadTest, StepModePausesAfterSteppingCommandsButNotTheLast) {
    std::atomic<int> a = 0, b = 0, c = 0, d = 0;
    Add<Probe>(&a, true);
    Add<Probe>(&b, false);  // like Repeat, Comment, Image/Text: no pause
    Add<Probe>(&c, true);
    Add<Probe>(&d, true);  // the last: no pause
    CSceneThread player(window, list);
    player.SetStepMode(true);
    ASSERT_TRUE(player.Start());
    std::vector<std::array<int, 4>> at_pauses;
    for (uint64_t seen = 0;;) {
        // A count equal to seen means no new pause came, which ends the loop.
        const uint64_t pauses = player.WaitForNextPause(seen, 10000);
        if (pauses == seen) break;
        seen = pauses;
        at_pauses.push_back({a.load(), b.load(), c.load(), d.load()});
        player.Continue();
    }
    EXPECT_TRUE(player.IsFinished());
    const std::vector<std::array<int, 4>> expected = {{1, 0, 0, 0}, {1, 1, 1, 0}};
    EXPECT_EQ(at_pauses, expected);
    EXPECT_EQ(d, 1);
}

TEST_F(SceneThreadTest, PauseRequestedFromOutsideTakesEffectAfterTheNextStep) {
    std::atomic<int> a = 0, b = 0;
    Add<Probe>(&a, true);
    Add<Probe>(&b, true);
    CSceneThread player(window, list);
    // Set before Start: the player holds once after the first stepping command even with step mode
    // off.
    player.RequestPause();  // step mode off: the toolbar's Pause still holds the player
    ASSERT_TRUE(player.Start());
    ASSERT_TRUE(player.paused_event().Wait(10000));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    player.Continue();
    ASSERT_TRUE(player.WaitFinished(10000));
    EXPECT_EQ(b, 1);
}

// Kill must cut the ten-second Wait short rather than wait for it to run out.
TEST_F(SceneThreadTest, KillDuringALongWaitReturnsPromptly) {
    std::atomic<int> before_wait = 0;
    Add<Probe>(&before_wait, false);
    auto* wait = Add<CWait>();
    wait->param.milliseconds = 10000;
    CSceneThread player(window, list);
    ASSERT_TRUE(player.Start());
    // The command before the Wait has run: the player is in the Wait, or about to enter it.
    ASSERT_TRUE(test::WaitUntil([&] { return before_wait == 1; }, seconds(20)));
    const auto start = steady_clock::now();
    player.Kill();
    EXPECT_LT(steady_clock::now() - start, seconds(5));  // not the 10 s of the Wait
    EXPECT_TRUE(player.IsFinished());
    player.Kill();  // twice is fine
}

// Kill is called on a player never started, one already finished, and one held at a step-mode
// pause after the first probe.
TEST_F(SceneThreadTest, KillIsSafeInEveryState) {
    std::atomic<int> runs = 0;
    {
        CSceneThread never_started(window, list);
        never_started.Kill();
    }
    Add<Probe>(&runs);
    Add<Probe>(&runs);
    {
        CSceneThread finished(window, list);
        PlayToEnd(finished);
        finished.Kill();
    }
    {
        CSceneThread paused(window, list);
        paused.SetStepMode(true);
        paused.Start();
        paused.paused_event().Wait(10000);
        paused.Kill();
        EXPECT_TRUE(paused.IsFinished());
    }
}

// Slices are duration / slice, so a duration shorter than one slice gives none, and a beep value
// of 0 gives no beep. The listed counts fit beeps at slice indices 0 to n−1 that are multiples of
// beep / slice: 250/50 gives five slices and beeps at 0, 2 and 4, three in all.
TEST_F(SceneThreadTest, WaitBeepsInStepModeBySlices) {
    struct Case {
        int duration, slice, beep, beeps;
    };
    // n = duration / slice slices; a beep after slice k when k is a multiple of beep / slice.
    for (const Case& c : {Case{250, 100, 100, 2}, Case{250, 50, 100, 3}, Case{250, 100, 0, 0},
                          Case{90, 100, 100, 0}, Case{300, 100, 250, 2}}) {
        list.RemoveAll();
        SurfaceWindow w(8, 8);
        auto* wait = Add<CWait>();
        wait->param.milliseconds = c.duration;
        // Slice length and beep interval come from these settings, not from the Wait.
        CSceneThread player(w, list, PlayerSettings{c.slice, c.beep});
        player.SetStepMode(true);
        const auto start = steady_clock::now();
        PlayToEnd(player);
        // Beeping by slices must not shorten the Wait.
        EXPECT_GE(steady_clock::now() - start, milliseconds(c.duration));
        EXPECT_EQ(w.beeps(), c.beeps) << c.duration << "/" << c.slice << "/" << c.beep;
    }
}

TEST_F(SceneThreadTest, RuntimeWaitNeverBeepsAndKeepsThePictureUntilStopped) {
    auto* wait = Add<CWait>();
    wait->param.milliseconds = 120;
    // Runtime flavour with step mode on and 7 ms slices and beeps, which would beep often in the
    // flavour used by the other tests.
    CSceneThread player(window, list, PlayerSettings{7, 7, EngineFlavour::Runtime});
    player.SetStepMode(true);
    ASSERT_TRUE(player.Start());
    // The 120 ms Wait is long over at 400 ms, yet the player has not finished.
    EXPECT_FALSE(player.WaitFinished(400));  // the list has ended; the runtime player waits for the stop
    player.Kill();
    EXPECT_EQ(window.beeps(), 0);
}

// Cls with mixing 1 fills the window with its colour and sets the window's colour; Url passes its
// address and key to the window, and the player reports the same address.
TEST_F(SceneThreadTest, ClsPaintsAndUrlHandsOverItsAddress) {
    auto* cls = Add<CCls>();
    cls->param.colour = MakeRgb(10, 20, 30);
    cls->param.mixing = 1;
    auto* url = Add<CUrl>();
    url->url = "https://example.org/";
    url->key_mode = kUrlKeyF12;
    CSceneThread player(window, list);
    PlayToEnd(player);
    EXPECT_EQ(window.Snapshot().at(3, 3), MakePixel(10, 20, 30));
    EXPECT_EQ(window.GetColour(), MakeRgb(10, 20, 30));
    EXPECT_EQ(window.exit_url(), "https://example.org/");
    EXPECT_EQ(window.exit_key(), kUrlKeyF12);
    EXPECT_EQ(player.exit_url(), "https://example.org/");

    // Edits the same command object; the first player has already finished with it.
    url->monitoring_off = 1;
    CSceneThread again(window, list);
    PlayToEnd(again);
    // The second run cleared the address and key that the first run left on the window.
    EXPECT_EQ(window.exit_url(), "");
    EXPECT_EQ(window.exit_key(), -1);
}

// An 80×8 window per style; the line runs along row 3 from x = 2 to x = 62.
TEST_F(SceneThreadTest, LineDrawsWithEachPenStyle) {
    for (int style = kPenSolid; style <= kPenDashDotDot; ++style) {
        list.RemoveAll();
        SurfaceWindow w(80, 8);
        auto* line = Add<CLine>();
        line->display.start_x_mode = line->display.start_y_mode = kPosAbsolute;
        line->display.end_x_mode = line->display.end_y_mode = kPosAbsolute;
        line->display.start_x = 2;
        line->display.end_x = 62;
        line->display.start_y = line->display.end_y = 3;
        line->colour.colour = MakeRgb(255, 0, 0);
        line->pen_style = style;
        CSceneThread player(w, list);
        PlayToEnd(player);
        const Surface shot = w.Snapshot();
        const PenPattern pattern = PatternOf(static_cast<PenStyle>(style));
        for (int x = 0; x < 80; ++x) {
            Pixel expected = kBlackPixel;  // outside the line: the black start-up colour
            // Pixels 2 to 61 are drawn, and the pattern is indexed from the start point, so x = 2
            // is pattern position 0.
            if (x >= 2 && x < 62)          // the end point is left out
                expected = pattern.On(x - 2) ? MakePixel(255, 0, 0) : kWhitePixel;  // gaps: opaque background
            ASSERT_EQ(shot.at(x, 3), expected) << "style " << style << " x " << x;
        }
        // The row above the line keeps the start-up black, so the line is one pixel thick.
        EXPECT_EQ(shot.at(30, 2), kBlackPixel);
    }
}

// The notifier records the message; the error is found by Check alone, without starting a player.
TEST_F(SceneThreadTest, UntilWithoutRepeatIsRefusedBeforePlay) {
    test::RecordingNotifier notifier;
    Add<CWait>();
    auto* until = AddUntil(2);
    list.Number();
    EXPECT_FALSE(until->Check());
    EXPECT_EQ(notifier.messages, std::vector<std::string>{"Missing repeat command."});
}

// No thread is started; Delay is called directly on the test's thread.
TEST_F(SceneThreadTest, DelayEndsAtOnceOnStopAndNeverForNegativeSpans) {
    CSceneThread player(window, list);
    const auto start = steady_clock::now();
    // These two calls together must take less than 500 ms.
    player.Delay(200, 100);  // speed above the scale: no pause
    player.Delay(100, 100);
    EXPECT_LT(steady_clock::now() - start, milliseconds(500));
    player.stop_event().Set();
    const auto stopped = steady_clock::now();
    // Once stop is set, even a huge span must return within 5 s.
    player.Delay(0, 100000000);  // 1000 s
    EXPECT_LT(steady_clock::now() - stopped, seconds(5));
}

// This constructor makes a counting player that writes into count; WaitCounting waits until
// counting has begun, so the 100 ms sleep measures counting alone.
TEST(CalibrationTest, CountsUntilStopped) {
    uint32_t count = 0;
    CSceneThread counter(&count);
    ASSERT_TRUE(counter.Start());
    ASSERT_TRUE(counter.WaitCounting(20000));
    std::this_thread::sleep_for(milliseconds(100));
    counter.Kill();
    EXPECT_GT(count, 1000u);
    // The stand-alone measurement over 100 ms must also pass 1000.
    EXPECT_GT(MeasureCalibrationCount(100), 1000u);
}

}  // namespace
}  // namespace skenvara
