#include "engine/records/display_param.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/environment.h"
#include "engine/base/random_generator.h"

namespace skenvara {
namespace {

// Coordinates and steps come from files: arithmetic on them wraps instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapNeg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// The coordinate on the line through (a0, b0) and (a1, b1) at a, computed wide enough never to overflow.
int32_t FollowLine(int32_t a, int32_t a0, int32_t b0, int32_t a1, int32_t b1) {
    const __int128 delta = static_cast<__int128>(int64_t(b1) - b0) * (int64_t(a) - a1) / (int64_t(a1) - a0);
    return static_cast<int32_t>(static_cast<int64_t>(b1 + delta));
}

bool Compare(int32_t a, int32_t b, int32_t cmp) {
    switch (cmp) {
        case kCmpGreater:
            return a > b;
        case kCmpLess:
            return a < b;
        case kCmpEqual:
            return a == b;
        case kCmpNotEqual:
            return a != b;
        default:
            return false;
    }
}

// Older archives stored a position as two flags (random, centre) per coordinate.
int32_t ModeFromFlags(int32_t random, int32_t centre) {
    if (centre) return kPosCentre;
    if (random) return kPosRandom;
    return kPosAbsolute;
}

// One coordinate from its mode. `size` is the object's extent along the axis, `display` the drawing
// surface's and `screen` the screen's; `add_previous` tells whether a random draw adds to the old value.
int32_t SolveCoordinate(int32_t mode, int32_t previous, int size, int display, int screen,
                        CRandomGenerator& gen, bool add_previous) {
    switch (mode) {
        case kPosLeftTop:
            return 0;
        case kPosCentre:
            return static_cast<int32_t>(int64_t(display / 2) - size / 2);
        case kPosRightBottom:
            return static_cast<int32_t>(int64_t(display) - size);
        case kPosRandom: {
            const int64_t modulus = int64_t(screen) + size;
            if (modulus <= 0) return 0;
            const int64_t v = (add_previous ? int64_t(previous) : 0) + gen.Next();
            return static_cast<int32_t>(v % modulus - size);
        }
        case kPosRandomPreserve: {
            // Only positions strictly inside (0, display - size) keep the whole object visible; when
            // there is no such integer the object sits at 0.
            const int64_t modulus = int64_t(screen) + size;
            if (int64_t(display) - size <= 1 || modulus <= 0) return 0;
            int64_t value = previous;
            for (int tries = 0; tries < 1000000; ++tries) {
                value = (value + gen.Next()) % modulus - size;
                if (value > 0 && value < int64_t(display) - size) return static_cast<int32_t>(value);
            }
            return (display - size) / 2;
        }
        default:
            return previous;
    }
}

}  // namespace

CDisplayParam::CDisplayParam() : seed(TimeSeededRandom()) {}

void CDisplayParam::CopyFrom(const CDisplayParam& o) {
    label.CopyFrom(o.label);
    CopyFields(*this, o, Fields());
    current_x = o.current_x, current_y = o.current_y;
}

void CDisplayParam::Save(ArchiveWriter& ar) const {
    SaveFields(ar, *this, Fields());
}

void CDisplayParam::Load(ArchiveReader& ar) {
    const float v = ar.version();
    if (v > 3.2f) {
        LoadFields(ar, *this, Fields());
        ClampFromFile();
        return;
    }
    // Fields that older layouts lack start from these values.
    keep_background = 0;
    effect = 0;
    restore_after_hide = 0;
    effect_speed = 100;

    int32_t random[4], centre[4] = {0, 0, 0, 0};
    for (int32_t& r : random) r = ar.ReadInt();
    const bool has_centre = v >= 1.1f;
    if (has_centre)
        for (int32_t& c : centre) c = ar.ReadInt();
    LoadFields(ar, *this, Fields(), kFirstCoordinate, kFirstBackground);
    if (has_centre) {
        keep_background = ar.ReadInt();
        restore_after_hide = ar.ReadInt();
    }
    if (v > 2.0f) effect = ar.ReadInt();
    if (v > 2.9f) effect_speed = ar.ReadInt();

    ClampFromFile();
    start_x_mode = ModeFromFlags(random[0], centre[0]);
    start_y_mode = ModeFromFlags(random[1], centre[1]);
    end_x_mode = ModeFromFlags(random[2], centre[2]);
    end_y_mode = ModeFromFlags(random[3], centre[3]);
}

void CDisplayParam::ClampFromFile() {
    // The letter pause is 2000 minus the letter speed: a larger speed from a file would make it negative.
    letter_speed = std::clamp(letter_speed, 0, 2000);
    // The painter runs at 1100 minus the effect speed, paced for 100..1000 only.
    effect_speed = std::clamp(effect_speed, 100, 1000);
}

std::string PositionText(int32_t mode, int32_t value, bool horizontal) {
    switch (mode) {
        case kPosLeftTop:
            return horizontal ? "Left" : "Top";
        case kPosCentre:
            return "Center";
        case kPosRightBottom:
            return horizontal ? "Right" : "Bottom";
        case kPosRandom:
            return "Random";
        case kPosRandomPreserve:
            return "Random (Preserve)";
        default:
            return std::to_string(value);
    }
}

const char* ComparisonText(int32_t cmp) {
    switch (cmp) {
        case kCmpGreater:
            return ">";
        case kCmpLess:
            return "<";
        case kCmpEqual:
            return "=";
        case kCmpNotEqual:
            return "<>";
        default:
            return "?";
    }
}

void CDisplayParam::DescribePositions(std::string& out) const {
    out += "Start Position: (" + PositionText(start_x_mode, start_x, true) + ", " +
           PositionText(start_y_mode, start_y, false) + "), End Position: (" +
           PositionText(end_x_mode, end_x, true) + ", " + PositionText(end_y_mode, end_y, false) + ")";
}

void CDisplayParam::Describe(std::string& out) const {
    char buf[256];
    if (free_move) {
        std::snprintf(buf, sizeof buf, "Start Position: (%d, %d), Step: (%d, %d), Until: x %s %d %s y %s %d",
                      start_x, start_y, step_x, step_y, ComparisonText(until_x_cmp), until_x,
                      and_flag ? "AND" : "OR", ComparisonText(until_y_cmp), until_y);
        out += buf;
    } else {
        DescribePositions(out);
        std::snprintf(buf, sizeof buf, ", Step %c: %d", main_axis ? 'X' : 'Y', step_x);
        out += buf;
    }
    std::snprintf(buf, sizeof buf, ", Speed: %d", move_speed);
    out += buf;
}

void CDisplayParam::Solve(int w, int h, const EngineEnvironment& env, EngineFlavour flavour) {
    const bool runtime = flavour == EngineFlavour::Runtime;
    seed = static_cast<int32_t>(static_cast<uint32_t>(seed) + (runtime ? 100u : static_cast<uint32_t>(w)));
    CrtRand crt(static_cast<uint32_t>(seed));
    const int r = crt.Next();
    const int gen_seed =
        runtime ? RuntimeRandomSeed(env.TickCount(), env.SystemMilliseconds(), env.CalibrationTimes(), r,
                                    crt.Next(), env.TickCount())
                : BuilderRandomSeed(env.TickCount(), env.SystemMilliseconds(), env.CalibrationTimes(), r);
    CRandomGenerator gen(gen_seed);
    // The bounds are unsigned, so -5000 is above 5000 and the call leaves the full 0..0x7FFF range in
    // force; random positions have always been drawn from that range.
    gen.SetRange(static_cast<unsigned>(-5000), 5000);

    const bool all_absolute = start_x_mode == kPosAbsolute && start_y_mode == kPosAbsolute &&
                              end_x_mode == kPosAbsolute && end_y_mode == kPosAbsolute;
    if (!free_move && !all_absolute) {
        const Size d = env.DisplayResolution();
        const Size s = env.ScreenSize();
        start_x =
            SolveCoordinate(start_x_mode, start_x, w, d.cx, s.cx, gen, start_x_mode == kPosRandomPreserve);
        start_y = SolveCoordinate(start_y_mode, start_y, h, d.cy, s.cy, gen, true);
        end_x = SolveCoordinate(end_x_mode, end_x, w, d.cx, s.cx, gen, true);
        end_y = SolveCoordinate(end_y_mode, end_y, h, d.cy, s.cy, gen, true);
    }
    main_axis = start_x != end_x ? 1 : 0;
    // A vertical move steps y by step x, so step x points along the axis the move runs.
    const bool x_runs_along_y = !free_move && !main_axis;
    const int32_t from = x_runs_along_y ? start_y : start_x;
    const int32_t to = x_runs_along_y ? end_y : end_x;
    if ((to < from && step_x > 0) || (from < to && step_x < 0)) step_x = WrapNeg(step_x);
    if ((end_y < start_y && step_y > 0) || (start_y < end_y && step_y < 0)) step_y = WrapNeg(step_y);
    current_x = start_x;
    current_y = start_y;
}

bool CDisplayParam::NextStep() {
    if (free_move) {
        current_x = WrapAdd(current_x, step_x);
        current_y = WrapAdd(current_y, step_y);
        const bool x_done = Compare(current_x, until_x, until_x_cmp);
        const bool y_done = Compare(current_y, until_y, until_y_cmp);
        return and_flag ? (x_done && y_done) : (x_done || y_done);
    }
    // One step value drives the main axis; the other coordinate follows the line from start to end. A
    // step of 0 would never arrive: such a move shows its one frame and ends.
    if (step_x == 0) return true;
    if (main_axis) {
        current_x = WrapAdd(current_x, step_x);
        if (start_x == end_x) return true;
        current_y = FollowLine(current_x, start_x, start_y, end_x, end_y);
        if (current_x == end_x) return true;
        return step_x > 0 ? current_x > end_x : current_x < end_x;
    }
    current_y = WrapAdd(current_y, step_x);
    if (start_y == end_y) return true;
    current_x = FollowLine(current_y, start_y, start_x, end_y, end_x);
    if (current_y == end_y) return true;
    return step_x > 0 ? current_y > end_y : current_y < end_y;
}

}  // namespace skenvara
