/*
 * Exercises the engine's random generator and its per-command parameter records with fixed inputs.
 * The RandomGenerator cases pin down several behaviours: which ranges are accepted, that draws
 * repeat for the same seed, that generators keep no shared state, and that seed arithmetic wraps.
 * The ParamTest cases set clocks and display sizes on a ScopedEnvironment before each call, so
 * Solve and the random picks see known values. Display cases call Solve once, then call NextStep
 * until it returns true, and check both the path and the step count. The last cases compare
 * Check() results with the messages the RecordingNotifier captured, and parse a frame size from
 * media header bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/random_generator.h"
#include "engine/commands/image_ref_param.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/records/display_param.h"
#include "engine/records/item_colour.h"
#include "engine/records/wait_param.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

// Each test gets a fresh environment and notifier, so clocks, sizes and captured messages never
// carry over between cases.
class ParamTest : public ::testing::Test {
protected:
    // Holds the clocks (time, tick, millis) and the display and screen sizes that Solve and the
    // random picks read. Tests change these fields before each call.
    test::ScopedEnvironment env;
    // Collects the messages and icons raised by failing Check calls, in order, so a test can
    // compare the whole sequence.
    test::RecordingNotifier notifier;
};

TEST(RandomGeneratorTest, RangeRules) {
    // A fixed seed makes every draw in this test repeatable.
    CRandomGenerator g(42);
    // The range must have low below high: 10..20 is accepted, while equal bounds (5, 5) and
    // reversed bounds (7, 3) are refused.
    EXPECT_TRUE(g.SetRange(10, 20));
    EXPECT_FALSE(g.SetRange(5, 5));
    EXPECT_FALSE(g.SetRange(7, 3));
    EXPECT_FALSE(g.SetRange(static_cast<unsigned>(-5000), 5000));  // unsigned: -5000 is above 5000
    // The refused calls leave the last accepted range, 10..20, in place.
    EXPECT_EQ(g.low(), 10u);
    EXPECT_EQ(g.high(), 20u);
    // The pair 0, 0 is accepted and handled specially: high becomes 0x7FFF and scale becomes
    // 32768/32767.
    EXPECT_TRUE(g.SetRange(0, 0));
    EXPECT_EQ(g.high(), 0x7FFFu);
    EXPECT_DOUBLE_EQ(g.scale(), 32768.0 / 32767.0);
}

TEST(RandomGeneratorTest, DrawsStayInRangePlusOne) {
    CRandomGenerator g(7);
    g.SetRange(0, 9);
    // There are eleven slots because a draw may be 0..9, or occasionally 10, one above high.
    int counts[11] = {};
    for (int i = 0; i < 200000; ++i) {
        const int v = g.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        ++counts[v];
    }
    // 200000 draws spread over ten values average 20000 each, so a floor of 15000 leaves room for
    // ordinary spread.
    for (int v = 0; v < 10; ++v) EXPECT_GT(counts[v], 15000) << v;
    EXPECT_LT(counts[10], 50);  // only the largest raw value gives high + 1
}

TEST(RandomGeneratorTest, SameSeedSameSequenceAndObjectsAreIndependent) {
    // a and b share a seed, and c is drawn between them, so any state shared between objects would
    // make sa and sb differ.
    CRandomGenerator a(1234), b(1234), c(99);
    std::vector<int> sa, sb;
    for (int i = 0; i < 100; ++i) {
        sa.push_back(a.Next());
        c.Next();  // drawing from another object changes nothing for a and b
        sb.push_back(b.Next());
    }
    EXPECT_EQ(sa, sb);
    CrtRand r(1);
    EXPECT_EQ(r.Next(), 41);  // the classic C library sequence for seed 1
    EXPECT_EQ(r.Next(), 18467);
}

// The expected value is computed entirely in unsigned 32-bit arithmetic. ((0xFFFF << 16) | 999) is
// multiplied by 0xFFFFFFFF, which wraps modulo 2^32, then halved, and only then cast to int.
TEST(RandomGeneratorTest, SeedArithmeticWrapsInsteadOfOverflowing) {
    // Large clocks and calibration counts overflow 32 bits by design; the result is defined.
    EXPECT_EQ(BuilderRandomSeed(0xFFFFFFFFu, 999, 0xFFFFFFFFu, 0),
              static_cast<int>(((0xFFFFu << 16) | 999u) * 0xFFFFFFFFu / 2u));
    EXPECT_EQ(BuilderRandomSeed(5, 0, 0, 1), 0);
    (void)RuntimeRandomSeed(0xFFFFFFFFu, 999, 0xFFFFFFFFu, 32767, 32767, 0xFFFFFFFFu);
}

TEST_F(ParamTest, RandomWaitMovesAtLeast150Milliseconds) {
    CWaitParam p;
    for (int i = 0; i < 200; ++i) {
        // The clock moves on by one each round, so every pick sees a different input.
        env.time += 1;
        // milliseconds is reset each round because the pick replaces it with the new duration.
        p.milliseconds = 1000;
        p.PickRandomDuration(env);
        // The new duration must differ from 1000 by at least 150 and stay within 0..3000.
        EXPECT_GE(std::abs(p.milliseconds - 1000), 150);
        EXPECT_GE(p.milliseconds, 0);
        EXPECT_LT(p.milliseconds, 3001);
    }
}

TEST_F(ParamTest, RandomColourIsReproducibleForFixedClocks) {
    CItemColour a, b;
    // Both colours have the same flag, seed and environment, so their picks must agree.
    a.random = b.random = 1;
    a.seed = b.seed = 77;
    a.PickRandomColour(env, EngineFlavour::Builder);
    b.PickRandomColour(env, EngineFlavour::Builder);
    EXPECT_EQ(a.colour, b.colour);
    // A Builder pick moves the seed on by 100: 77 becomes 177.
    EXPECT_EQ(a.seed, 177);
    CItemColour fixed;
    fixed.colour = 0x123456;
    fixed.PickRandomColour(env, EngineFlavour::Builder);  // not random: unchanged
    EXPECT_EQ(fixed.colour, 0x123456u);
    // A second pick, this time as Runtime, moves the seed on by another 100: 177 becomes 277.
    a.PickRandomColour(env, EngineFlavour::Runtime);
    EXPECT_EQ(a.seed, 277);
}

TEST_F(ParamTest, RasterOps) {
    CItemColour c;
    // Mixing 0, 1 and 2 select copy, paint and and. Any other value, such as -7, falls back to
    // and.
    for (auto [mixing, rop] : {std::pair{0, kSrcCopy}, {1, kSrcPaint}, {2, kSrcAnd}, {-7, kSrcAnd}}) {
        c.mixing = mixing;
        EXPECT_EQ(c.GetRasterOp(), rop) << mixing;
    }
}

TEST_F(ParamTest, SolveFixedModes) {
    // Worked example for a 101 by 51 object on an 800 by 600 display. The centred start y is 600/2
    // - 51/2 = 300 - 25 = 275 with integer halving. The right end x is 800 - 101 = 699, and the
    // bottom end y is 600 - 51 = 549.
    env.display = {800, 600};
    CDisplayParam d;
    d.start_x_mode = kPosLeftTop;
    d.start_y_mode = kPosCentre;
    d.end_x_mode = kPosRightBottom;
    d.end_y_mode = kPosRightBottom;
    d.Solve(101, 51, env, EngineFlavour::Builder);
    EXPECT_EQ(d.start_x, 0);
    EXPECT_EQ(d.start_y, 300 - 25);
    EXPECT_EQ(d.end_x, 699);
    EXPECT_EQ(d.end_y, 549);
    // After Solve, the current position starts at the solved start.
    EXPECT_EQ(d.current_x, 0);
    EXPECT_EQ(d.current_y, 275);
    // main_axis 1 means the move steps along x. The vertical moves below, where both x ends are
    // equal, give 0.
    EXPECT_EQ(d.main_axis, 1);
    EXPECT_EQ(d.step_x, 1);
    EXPECT_EQ(d.step_y, 1);
}

TEST_F(ParamTest, AllAbsoluteKeepsCoordinatesAndCorrectsSteps) {
    CDisplayParam d;
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = 500;
    d.end_x = 100;
    d.start_y = 10;
    d.end_y = 10;
    d.step_x = 5;
    d.step_y = -2;
    // All four modes are absolute, so Solve keeps the stored coordinates and only adjusts the
    // steps.
    d.Solve(10, 10, env, EngineFlavour::Builder);
    EXPECT_EQ(d.start_x, 500);
    EXPECT_EQ(d.end_x, 100);
    // x runs from 500 down to 100, so the stored step of 5 is negated to -5 to head toward the
    // end.
    EXPECT_EQ(d.step_x, -5);
    EXPECT_EQ(d.step_y, -2);  // equal y: no correction
    EXPECT_EQ(d.current_x, 500);
    EXPECT_EQ(d.main_axis, 1);
}

TEST_F(ParamTest, RandomPreserveKeepsTheObjectInside) {
    env.display = env.screen = {800, 600};
    for (int w : {1, 100, 797, 798, 799, 800, 900}) {
        CDisplayParam d;
        d.start_x_mode = d.end_x_mode = kPosRandomPreserve;
        d.start_y_mode = d.end_y_mode = kPosAbsolute;
        for (int i = 0; i < 20; ++i) {
            // The tick moves by 17 each round, so successive solves draw different positions.
            env.tick += 17;
            d.Solve(w, 10, env, EngineFlavour::Builder);
            // For a width w on an 800-wide screen, a position strictly between 0 and 800 - w
            // exists only when 800 - w is at least 2. A width of 798 leaves only x = 1, and widths
            // of 799 or more leave none.
            if (800 - w <= 1) {
                // No position strictly inside: the object sits at 0 (and the pick ends).
                EXPECT_EQ(d.start_x, 0) << w;
            } else {
                EXPECT_GT(d.start_x, 0) << w;
                EXPECT_LT(d.start_x, 800 - w) << w;
                EXPECT_GT(d.end_x, 0) << w;
                EXPECT_LT(d.end_x, 800 - w) << w;
            }
        }
    }
}

TEST_F(ParamTest, RandomPositionsStayWithinTheScreenPlusTheObject) {
    env.display = env.screen = {640, 480};
    CDisplayParam d;
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosRandom;
    for (int i = 0; i < 50; ++i) {
        // Changing millis each round gives each solve a different input.
        env.millis = i;
        d.Solve(100, 50, env, EngineFlavour::Builder);
        // A random coordinate may range from minus the object's size (-100 here) up to one below
        // the screen width, so the object can sit partly off the left edge.
        EXPECT_GE(d.start_x, -100);
        EXPECT_LT(d.start_x, 640);
        EXPECT_GE(d.end_y, -50);
        EXPECT_LT(d.end_y, 480);
    }
}

TEST_F(ParamTest, VerticalMovesRunToTheirEndWhateverTheStoredStepSign) {
    struct Case {
        int start_y, end_y, step;
    };
    // A vertical move steps y by step x: its sign must follow y, whichever sign was stored.
    for (const Case& c : {Case{400, 100, 3}, Case{400, 100, -3}, Case{100, 400, 3}, Case{100, 400, -3},
                          Case{400, 398, 7}, Case{100, 101, -7}}) {
        CDisplayParam d;
        d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
        d.start_x = d.end_x = 50;
        d.start_y = c.start_y;
        d.end_y = c.end_y;
        // Only step_x is set; for a vertical move Solve uses its magnitude to step y.
        d.step_x = c.step;
        d.Solve(10, 10, env, EngineFlavour::Builder);
        // The start and end x are equal, which makes y the main axis.
        EXPECT_EQ(d.main_axis, 0);
        const int distance = std::abs(c.end_y - c.start_y);
        const int magnitude = std::abs(c.step);
        // The first NextStep call inside the loop counts as step 1.
        int steps = 1;
        while (!d.NextStep() && steps < 1000) ++steps;
        const std::string where =
            std::to_string(c.start_y) + " -> " + std::to_string(c.end_y) + " by " + std::to_string(c.step);
        // The step count is the ceiling of distance over magnitude. 300 by 3 takes 100 steps,
        // while 2 by 7 and 1 by 7 take one step each.
        EXPECT_EQ(steps, (distance + magnitude - 1) / magnitude) << where;
        // The final position lies within one step of the end and may pass it rather than land on
        // it.
        EXPECT_LT(std::abs(d.current_y - c.end_y), magnitude) << where;
        EXPECT_EQ(d.current_x, 50) << where;
    }
}

TEST_F(ParamTest, AStepOfZeroEndsAfterOneFrame) {
    struct Case {
        int start_x, start_y, end_x, end_y;
    };
    // Each direction along either axis: a step that never moves would never arrive.
    for (const Case& c : {Case{0, 0, 100, 0}, Case{100, 0, 0, 0}, Case{5, 10, 5, 300}, Case{5, 300, 5, 10}}) {
        CDisplayParam d;
        d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
        d.start_x = c.start_x;
        d.start_y = c.start_y;
        d.end_x = c.end_x;
        d.end_y = c.end_y;
        d.step_x = 0;
        d.Solve(10, 10, env, EngineFlavour::Builder);
        // NextStep returns true on its very first call for each of the four directions.
        EXPECT_TRUE(d.NextStep()) << c.start_x << "," << c.start_y << " -> " << c.end_x << "," << c.end_y;
    }
}

TEST_F(ParamTest, MoveAlongXFollowsTheLineAndStopsAtTheEnd) {
    CDisplayParam d;
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = 0;
    d.start_y = 0;
    d.end_x = 10;
    d.end_y = 20;
    d.step_x = 3;
    // Here the line is y = 2x, and x advances by 3 per step.
    d.Solve(1, 1, env, EngineFlavour::Builder);
    std::vector<std::pair<int, int>> path;
    bool done = false;
    for (int i = 0; i < 10 && !done; ++i) {
        done = d.NextStep();
        path.emplace_back(d.current_x, d.current_y);
    }
    EXPECT_TRUE(done);
    // The fourth step overshoots x = 10 to reach 12, with y = 24 still on the line. The move ends
    // there without clamping to (10, 20).
    const std::vector<std::pair<int, int>> expected = {{3, 6}, {6, 12}, {9, 18}, {12, 24}};
    EXPECT_EQ(path, expected);
}

TEST_F(ParamTest, FreeMoveEndsOnItsConditions) {
    struct Case {
        int and_flag, x_cmp, until_x, y_cmp, until_y, steps;
    };
    // From (0, 0) by (2, 1): x > 5 holds after 3 steps, y > 4 after 5.
    for (const Case& c :
         {Case{0, kCmpGreater, 5, kCmpGreater, 4, 3}, Case{1, kCmpGreater, 5, kCmpGreater, 4, 5},
          Case{0, kCmpEqual, 8, kCmpLess, -1, 4}, Case{1, kCmpNotEqual, 0, kCmpEqual, 2, 2}}) {
        CDisplayParam d;
        d.free_move = 1;
        d.step_x = 2;
        d.step_y = 1;
        // and_flag 0 ends the move when either condition holds, and 1 only when both hold.
        d.and_flag = c.and_flag;
        d.until_x_cmp = c.x_cmp;
        d.until_x = c.until_x;
        d.until_y_cmp = c.y_cmp;
        d.until_y = c.until_y;
        d.Solve(1, 1, env, EngineFlavour::Builder);
        int steps = 1;
        while (!d.NextStep() && steps < 100) ++steps;
        // Traces by row. Row 3: x == 8 holds at step 4, and y < -1 never holds, so with "either"
        // the move ends at step 4. Row 4: x != 0 holds from step 1, and y == 2 holds at step 2, so
        // with "both" it ends at step 2.
        EXPECT_EQ(steps, c.steps) << c.and_flag << " " << c.x_cmp << " " << c.y_cmp;
    }
}

// Coordinates and steps from a file may be anything: the arithmetic on them wraps as 32-bit numbers do,
// and the line a move follows is computed wide enough not to overflow.
TEST_F(ParamTest, ExtremeValuesFromFilesDoNotOverflow) {
    CDisplayParam d;
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = INT32_MIN;
    d.end_x = INT32_MAX;
    d.start_y = INT32_MAX;
    d.end_y = INT32_MIN;
    d.step_x = INT32_MIN;
    // The object size is extreme as well: width INT32_MAX, height INT32_MIN.
    d.Solve(INT32_MAX, INT32_MIN, env, EngineFlavour::Builder);
    EXPECT_EQ(d.main_axis, 1);
    EXPECT_EQ(d.step_x, INT32_MIN);  // negated toward the end, which wraps back to itself
    // y runs from INT32_MAX to INT32_MIN, so its step becomes -1.
    EXPECT_EQ(d.step_y, -1);
    // x wraps from INT32_MIN + INT32_MIN to 0, and y lies on the line from (MIN, MAX) to (MAX, MIN).
    EXPECT_TRUE(d.NextStep());
    EXPECT_EQ(d.current_x, 0);
    EXPECT_EQ(d.current_y, -1);
    // Adding INT32_MIN again wraps x back to INT32_MIN, the start x, where the line's y is
    // INT32_MAX. NextStep still reports the end.
    EXPECT_TRUE(d.NextStep());
    EXPECT_EQ(d.current_x, INT32_MIN);
    EXPECT_EQ(d.current_y, INT32_MAX);

    // The same record is solved again with a right-bottom end x and a random start y, this time
    // with width INT32_MIN and height INT32_MAX.
    d.end_x_mode = kPosRightBottom;
    d.start_y_mode = kPosRandom;
    d.Solve(INT32_MIN, INT32_MAX, env, EngineFlavour::Builder);
    EXPECT_EQ(d.start_x, INT32_MIN);
    EXPECT_EQ(d.end_x,
              static_cast<int32_t>(int64_t{800} - INT32_MIN));  // the display less the width, wrapped
    // The end y mode is still absolute, so its value is unchanged.
    EXPECT_EQ(d.end_y, INT32_MIN);
    // The old y plus a draw of 0..32768, taken modulo the screen plus the height (600 + INT32_MAX), less
    // the height: the draw itself below 600, else just above INT32_MIN.
    const bool small = d.start_y >= 0 && d.start_y < 600;
    const bool wrapped = d.start_y >= INT32_MIN + 1 && d.start_y <= INT32_MIN + 32169;
    EXPECT_TRUE(small || wrapped) << d.start_y;
    // Solve resets the current position to the newly solved start.
    EXPECT_EQ(d.current_x, d.start_x);
    EXPECT_EQ(d.current_y, d.start_y);
}

TEST_F(ParamTest, ReferringChecksNameTheMissingTarget) {
    CImageRefParam ref;
    // With no target at all, the check fails.
    EXPECT_FALSE(ref.Check());
    CMedia media;
    ref.target = &media;
    // A media target is the wrong kind for an image reference, so this check fails too.
    EXPECT_FALSE(ref.Check());
    CImageText image;
    ref.target = &image;
    EXPECT_TRUE(ref.Check());

    CPlayParam play;
    CShow show;
    play.target = &show;
    // A Play needs a media target, so a Show target fails.
    EXPECT_FALSE(play.Check());
    play.target = &media;
    play.wait.running = 3;
    EXPECT_TRUE(play.Check());
    // A passing Play check also clears wait.running to 0.
    EXPECT_EQ(play.wait.running, 0);
    CStopParam stop;
    EXPECT_FALSE(stop.Check());
    // Four failed checks give four messages in call order. Only the first message's icon is
    // checked.
    const std::vector<std::string> expected = {
        "You have to choose the image.", "You have to choose the image.", "You have to choose the media.",
        "You have to choose the media."};
    EXPECT_EQ(notifier.messages, expected);
    EXPECT_EQ(notifier.icons[0], MessageIcon::Stop);
}

TEST_F(ParamTest, ObjectsWithoutContentFailTheirChecks) {
    CImageText image;
    EXPECT_FALSE(image.Check());
    // A disabled image with no content passes its check.
    image.SetDisabled(true);
    EXPECT_TRUE(image.Check());
    CShow show;
    show.SetTarget(&image);
    // Both sides of the link are set: the Show's target and the image's dependent.
    image.AddDependent(&show);
    EXPECT_FALSE(image.Check());  // disabled, but an enabled Show still needs it
    CMedia media;
    EXPECT_FALSE(media.Check());
    media.data = {1};
    EXPECT_TRUE(media.Check());
    // Exactly three messages: from the two failed image checks and the one failed media check.
    EXPECT_EQ(notifier.messages.size(), 3u);
}

TEST_F(ParamTest, FlashFrameSizeFromTheHeader) {
    CMedia m;
    // "FWS", version, length, then RECT with nbits = 15: 0, 11000, 0, 8000 twips (550 x 400 pixels).
    m.data = {'F', 'W', 'S', 6, 0, 0, 0, 0, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00};
    int w = 0, h = 0;
    ASSERT_TRUE(m.GetFlashFrameSize(w, h));
    EXPECT_EQ(w, 550);
    EXPECT_EQ(h, 400);
    // Cut to 12 bytes, the header is incomplete and the call must fail. An empty buffer must fail
    // as well.
    m.data.resize(12);
    EXPECT_FALSE(m.GetFlashFrameSize(w, h));
    m.data.clear();
    EXPECT_FALSE(m.GetFlashFrameSize(w, h));
}

}  // namespace
}  // namespace skenvara
