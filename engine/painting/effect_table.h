#pragma once
// Every transition effect in one table: a row gives its id, its name, its family, the kernel that draws it
// and how it is paced. The painter runs the row's kernel, the names come from the rows, and the tests walk
// the rows. A new effect is a new row at the end and its kernel in the family's file.
#include <cstddef>
#include <iterator>

#include "engine/painting/effects/box_effects.h"
#include "engine/painting/effects/cell_effects.h"
#include "engine/painting/effects/fade_effects.h"
#include "engine/painting/effects/slide_effects.h"
#include "engine/painting/effects/snake_effects.h"
#include "engine/painting/effects/split_effects.h"

namespace skenvara {

// The families the effects are drawn in, one file of effects/ each; Plain are the ids without a
// transition (None, Tile, Stretch, and Random, which is replaced before painting).
enum class EffectFamily { Plain, Fade, Cell, Box, Slide, Split, Snake };

// How an effect pauses through the player's Delay(n, scale), speed being 100 (slowest) .. 1000.
enum class EffectPacing {
    None,           // no transition
    Step,           // Delay(speed, 1000) after each step
    HalfEvery15th,  // Delay(speed / 2, 1000) at every 15th step
    Counted,        // Delay(speed, 1000) after every n-th one-pixel copy, n by the effect
    Triple,         // three Delay(speed, 1000) a step
    Box,            // five Delay(2 x speed, 3000) a step
    Roll,           // Delay(speed, k x 1000) a step, k = (1100 - speed) / 1000 + 2
    OwnClock,       // its own frame clock (the pacer's SleepMs and TickCount); no Delay, no stop check
    Unpaced,        // no pause; the stop is polled after every cell
    Frame,          // the stop polled, then Delay(speed, 1000), once a frame
};

using EffectKernel = void (*)(EffectContext& ctx);

struct EffectRow {
    int id;
    const char* name;
    EffectFamily family;
    EffectKernel kernel;  // null for the ids without a transition, which the painter draws itself
    EffectPacing pacing;
    // Fades the whole picture in place, wherever it stands: the painter is given the picture itself, and
    // the item is neither clipped to the screen nor moved onto it. The others draw the clipped item.
    bool whole_picture = false;
};

// In id order: a row's index is its id, and the dialogs list the names in this order.
inline constexpr EffectRow kEffectTable[] = {
    {0, "None", EffectFamily::Plain, nullptr, EffectPacing::None},
    {1, "Tile", EffectFamily::Plain, nullptr, EffectPacing::None},
    {2, "Stretch", EffectFamily::Plain, nullptr, EffectPacing::None},
    {3, "Random Effect", EffectFamily::Plain, nullptr, EffectPacing::None},
    {4, "Fade From Black", EffectFamily::Fade, &RunFadeFromBlack, EffectPacing::OwnClock, true},
    {5, "Dissolve", EffectFamily::Cell, &RunDissolve, EffectPacing::Unpaced},
    {6, "Squares", EffectFamily::Cell, &RunSquares, EffectPacing::Step},
    {7, "Box In", EffectFamily::Box, &RunBoxIn, EffectPacing::Step},
    {8, "Box Out", EffectFamily::Box, &RunBoxOut, EffectPacing::Step},
    {9, "Cross In", EffectFamily::Box, &RunCrossIn, EffectPacing::Step},
    {10, "Cross Out", EffectFamily::Box, &RunCrossOut, EffectPacing::Step},
    {11, "Blinds Horizontal", EffectFamily::Cell, &RunBlinds, EffectPacing::Step},
    {12, "Blinds Vertical", EffectFamily::Cell, &RunBlinds, EffectPacing::Step},
    {13, "Random Bars Horizontal", EffectFamily::Cell, &RunRandomBars, EffectPacing::Step},
    {14, "Random Bars Vertical", EffectFamily::Cell, &RunRandomBars, EffectPacing::Step},
    {15, "Alternate Bands Horizontal", EffectFamily::Cell, &RunAlternateBandsHorizontal, EffectPacing::Step},
    {16, "Alternate Bands Vertical", EffectFamily::Cell, &RunAlternateBandsVertical, EffectPacing::Step},
    {17, "Checkerboard Across", EffectFamily::Cell, &RunCheckerboardOrZigZag, EffectPacing::Step},
    {18, "Checkerboard Down", EffectFamily::Cell, &RunCheckerboardOrZigZag, EffectPacing::Step},
    {19, "Zig-Zag Vertical", EffectFamily::Cell, &RunCheckerboardOrZigZag, EffectPacing::Step},
    {20, "Zig-Zag Horizontal", EffectFamily::Cell, &RunCheckerboardOrZigZag, EffectPacing::Step},
    {21, "Cover Down", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {22, "Cover Up", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {23, "Cover Left", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {24, "Cover Right", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {25, "Cover Left-Down", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {26, "Cover Left-Up", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {27, "Cover Right-Down", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {28, "Cover Right-Up", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {29, "Uncover Down", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {30, "Uncover Up", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {31, "Uncover Left", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {32, "Uncover Right", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {33, "Uncover Left-Down", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {34, "Uncover Left-Up", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {35, "Uncover Right-Down", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {36, "Uncover Right-Up", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {37, "Wipe Down", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {38, "Wipe Up", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {39, "Wipe Left", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {40, "Wipe Right", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {41, "Shift Down", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {42, "Shift Up", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {43, "Shift Left", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {44, "Shift Right", EffectFamily::Slide, &RunSlideStraight, EffectPacing::Step},
    {45, "Shift Left-Down", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {46, "Shift Left-Up", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {47, "Shift Right-Down", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {48, "Shift Right-Up", EffectFamily::Slide, &RunSlideDiagonal, EffectPacing::Step},
    {49, "Split Horizontal In", EffectFamily::Split, &RunSplitHorizontalIn, EffectPacing::Step},
    {50, "Split Horizontal Out", EffectFamily::Split, &RunSplitHorizontalOut, EffectPacing::Step},
    {51, "Split Vertical In", EffectFamily::Split, &RunSplitVerticalIn, EffectPacing::Step},
    {52, "Split Vertical Out", EffectFamily::Split, &RunSplitVerticalOut, EffectPacing::Step},
    {53, "Split Scroll Horizontal In", EffectFamily::Split, &RunSplitScrollIn, EffectPacing::Step},
    {54, "Split Scroll Horizontal Out", EffectFamily::Split, &RunSplitScrollOut, EffectPacing::Step},
    {55, "Split Scroll Vertical In", EffectFamily::Split, &RunSplitScrollIn, EffectPacing::Step},
    {56, "Split Scroll Vertical Out", EffectFamily::Split, &RunSplitScrollOut, EffectPacing::Step},
    {57, "Strips Left-Down", EffectFamily::Split, &RunStrips, EffectPacing::Step},
    {58, "Strips Left-Up", EffectFamily::Split, &RunStrips, EffectPacing::Step},
    {59, "Strips Right-Down", EffectFamily::Split, &RunStrips, EffectPacing::Step},
    {60, "Strips Right-Up", EffectFamily::Split, &RunStrips, EffectPacing::Step},
    {61, "Diagonal Split (Top-Left) In", EffectFamily::Split, &RunDiagonalSplitIn, EffectPacing::Step},
    {62, "Diagonal Split (Top-Left) Out", EffectFamily::Split, &RunDiagonalSplitOut,
     EffectPacing::HalfEvery15th},
    {63, "Diagonal Split (Bottom-Left) In", EffectFamily::Split, &RunDiagonalSplitIn, EffectPacing::Step},
    {64, "Diagonal Split (Bottom-Left) Out", EffectFamily::Split, &RunDiagonalSplitOut,
     EffectPacing::HalfEvery15th},
    {65, "Fade To Black", EffectFamily::Fade, &RunFadeToBlack, EffectPacing::OwnClock, true},
    {66, "Fade From Background", EffectFamily::Fade, &RunFadeFromBackground, EffectPacing::Frame},
    {67, "Snake Wipe Left-to-Right", EffectFamily::Snake, &RunSnakeLanes, EffectPacing::Counted},
    {68, "Snake Wipe Top-to-Bottom", EffectFamily::Snake, &RunSnakeLanes, EffectPacing::Counted},
    {69, "Snake Wipe Right-to-Left", EffectFamily::Snake, &RunSnakeLanes, EffectPacing::Counted},
    {70, "Snake Wipe Bottom-to-Top", EffectFamily::Snake, &RunSnakeLanes, EffectPacing::Counted},
    {71, "Snake Shift Left-to-Right", EffectFamily::Snake, &RunSnakeLanes, EffectPacing::Counted},
    {72, "Snake Shift Top-to-Bottom", EffectFamily::Snake, &RunSnakeLanes, EffectPacing::Counted},
    {73, "Snake Shift Right-to-Left", EffectFamily::Snake, &RunSnakeLanes, EffectPacing::Counted},
    {74, "Snake Shift Bottom-to-Top", EffectFamily::Snake, &RunSnakeLanes, EffectPacing::Counted},
    {75, "Snake Spiral Clockwise", EffectFamily::Snake, &RunSnakeSpiral, EffectPacing::Counted},
    {76, "Snake Spiral Anti-Clockwise", EffectFamily::Snake, &RunSnakeSpiral, EffectPacing::Counted},
    {77, "Crossed Left", EffectFamily::Box, &RunCrossed, EffectPacing::Step},
    {78, "Crossed Right", EffectFamily::Box, &RunCrossed, EffectPacing::Step},
    {79, "Boxed Grow", EffectFamily::Box, &RunBoxedGrow, EffectPacing::Box},
    {80, "Boxed Shrink", EffectFamily::Box, &RunBoxedShrink, EffectPacing::Box},
    {81, "Triangle", EffectFamily::Box, &RunTriangle, EffectPacing::Triple},
    {82, "Roll Right", EffectFamily::Snake, &RunRollRight, EffectPacing::Counted},
    {83, "Roll Left", EffectFamily::Snake, &RunRollLeft, EffectPacing::Counted},
    {84, "Roll Bottom", EffectFamily::Snake, &RunRollBottom, EffectPacing::Roll},
    {85, "Roll Top", EffectFamily::Snake, &RunRollTop, EffectPacing::Roll},
    {86, "Roll Horizontal", EffectFamily::Snake, &RunRollHorizontal, EffectPacing::Counted},
    {87, "Roll Vertical", EffectFamily::Snake, &RunRollVertical, EffectPacing::Roll},
};

inline constexpr int kEffectCount = static_cast<int>(std::size(kEffectTable));

constexpr bool RowsAreInIdOrder() {
    for (int id = 0; id < kEffectCount; ++id)
        if (kEffectTable[id].id != id) return false;
    return true;
}
static_assert(RowsAreInIdOrder(), "a row's index is its id");

// The row of effect `id`, or null for any other value.
constexpr const EffectRow* FindEffect(int id) {
    return id >= 0 && id < kEffectCount ? &kEffectTable[id] : nullptr;
}

constexpr bool EffectFadesWholePicture(int id) {
    const EffectRow* row = FindEffect(id);
    return row && row->whole_picture;
}

}  // namespace skenvara
