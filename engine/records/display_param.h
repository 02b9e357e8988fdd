#pragma once
// Where and how an object appears and moves: position modes, coordinates, steps, the end conditions of a
// free move, move and letter speeds, the transition effect and the background flags.
#include "engine/base/environment.h"
#include "engine/records/command_param.h"
#include "engine/records/record_fields.h"

namespace skenvara {

enum PositionMode : int32_t {
    kPosLeftTop = 0,
    kPosCentre = 1,
    kPosRightBottom = 2,
    kPosRandom = 3,
    kPosRandomPreserve = 4,
    kPosAbsolute = 5,
};

enum Comparison : int32_t { kCmpGreater = 0, kCmpLess = 1, kCmpEqual = 2, kCmpNotEqual = 3 };

class CDisplayParam : public LabelledParam {
public:
    CDisplayParam();
    void CopyFrom(const CDisplayParam& other);
    void Save(ArchiveWriter& ar) const override;
    // Reads the layouts of every archive version.
    void Load(ArchiveReader& ar) override;
    void Describe(std::string& out) const override;
    // "Start Position: (x, y), End Position: (x, y)" with the mode names.
    void DescribePositions(std::string& out) const;
    // Brings values read from a file into the ranges the dialogs allow where out-of-range values break
    // the drawing.
    void ClampFromFile();

    // Fixes the coordinates from the modes for an object of w x h on `env`'s display, corrects the step
    // signs toward the end and puts the current position at the start. Random positions are drawn as the
    // program that plays (`flavour`) seeds them.
    void Solve(int w, int h, const EngineEnvironment& env, EngineFlavour flavour);
    // Advances one move step; true when the motion has ended.
    bool NextStep();

    int32_t start_x = 0, start_y = 0, end_x = 0, end_y = 0;
    int32_t until_x = 0, until_y = 0;
    int32_t step_x = 1, step_y = 1;
    int32_t current_x = 0, current_y = 0;  // not stored
    int32_t start_x_mode = kPosLeftTop, start_y_mode = kPosCentre;
    int32_t end_x_mode = kPosRightBottom, end_y_mode = kPosCentre;
    int32_t until_x_cmp = kCmpGreater, and_flag = 0, until_y_cmp = kCmpGreater;
    int32_t move_speed = 100000;
    int32_t letter_speed = 2000;
    int32_t effect = 0;
    int32_t effect_speed = 100;
    int32_t free_move = 0;
    int32_t main_axis = 1;
    int32_t letter_by_letter = 0;
    int32_t keep_background = 1;
    int32_t restore_after_hide = 1;
    int32_t seed;  // not stored

    // The stored members in archive order. Layouts up to 3.2 store the position modes as flags and then
    // the stretch kFirstCoordinate..kFirstBackground, each later field from a later version on.
    static constexpr size_t kFirstCoordinate = 4, kFirstBackground = 20;
    static constexpr auto Fields() {
        using P = CDisplayParam;
        return std::tuple{&P::start_x_mode,    &P::start_y_mode,
                          &P::end_x_mode,      &P::end_y_mode,
                          &P::start_x,         &P::start_y,
                          &P::end_x,           &P::end_y,
                          &P::step_x,          &P::step_y,
                          &P::main_axis,       &P::until_x_cmp,
                          &P::until_x,         &P::until_y,
                          &P::and_flag,        &P::until_y_cmp,
                          &P::free_move,       &P::move_speed,
                          &P::letter_speed,    &P::letter_by_letter,
                          &P::keep_background, &P::restore_after_hide,
                          &P::effect,          &P::effect_speed};
    }
};

// "Left"/"Top", "Center", "Right"/"Bottom", "Random", "Random (Preserve)" or the coordinate.
std::string PositionText(int32_t mode, int32_t value, bool horizontal);
const char* ComparisonText(int32_t cmp);

}  // namespace skenvara
