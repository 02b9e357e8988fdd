/*
 * Runs and describes the Show, Move and Hide commands against an Image/Text target. Each command
 * first resolves its target through GetImage and does nothing when there is none. Show and Move
 * both call SolveForTarget to fix the output size and position, then copy their display settings
 * into the target's current_display. When the target keeps a background, they save it into
 * saved_area before drawing. Hide then puts that saved background back, or erases the picture when
 * nothing was saved. Move also captures a screen snapshot for its steps and resets it when the
 * steps end.
 */
#include "engine/commands/object_commands.h"

#include <algorithm>
#include <cstdio>

#include "engine/commands/image_text.h"
#include "engine/painting/effect_names.h"
#include "engine/player/scene_thread.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

CImageText* ObjectCommand::GetImage() const {
    CCommand* target = param.target;
    // Only a target whose type is kCmdImageText is cast; a null target or any other type gives
    // null, and every Execute below then returns at once.
    return target && target->GetType() == kCmdImageText ? static_cast<CImageText*>(target) : nullptr;
}

std::string ObjectCommand::FailureText() const {
    const CImageText* image = GetImage();
    if (!image) return {};
    // No target gives an empty string; a text uses its own failure message and an image the fixed
    // one.
    return image->IsText() ? image->TextFailedMessage() : std::string(kImageFailedMessage);
}

void ObjectCommand::DescribeObjectBase(std::string& out) const {
    DescribeBase(out);
    if (const CImageText* image = GetImage()) {
        // Relies on DescribeBase ending in " ["; the space stays, so the base part ends in " Text
        // [" or " Image [".
        out.pop_back();  // the "[" of " ["
        out += image->IsText() ? "Text [" : "Image [";
    }
}

CShow::CShow() : ObjectCommand(kCmdShow) {
    // Only the x mode is set here; the other modes keep the defaults of CDisplayParam.
    param.display.start_x_mode = kPosCentre;
}

void CShow::Describe(std::string& out) const {
    DescribeObjectBase(out);
    const CImageText* image = GetImage();
    if (image)
        image->AppendShortName(out, true);
    else
        out += "?";
    const CDisplayParam& d = param.display;
    out += ", Position: (";
    out += PositionText(d.start_x_mode, d.start_x, true);
    out += ", ";
    out += PositionText(d.start_y_mode, d.start_y, false);
    char buf[160];
    // The buffer holds 160 bytes and snprintf truncates a longer line rather than write past it.
    std::snprintf(buf, sizeof buf, "), Effect: %s [%d], ", GetEffectName(d.effect), d.effect_speed);
    out += buf;
    // The letter speed is written only for a text drawn letter by letter; an image never shows it.
    if (image && image->IsText() && d.letter_by_letter) {
        std::snprintf(buf, sizeof buf, "Letter By Letter Speed: %d", d.letter_speed);
        out += buf;
    }
    out += "]";
}

void CMove::Describe(std::string& out) const {
    DescribeObjectBase(out);
    param.Describe(out);
    out += "]";
}

void CHide::Describe(std::string& out) const {
    DescribeObjectBase(out);
    if (const CImageText* image = GetImage())
        image->AppendShortName(out, true);
    else
        out += "?";
    out += "]";
}

Size ObjectCommand::SolveForTarget(CImageText& image, const CSceneThread& player) {
    // The swap happens before OutputSize so that the size is measured on the picture that is
    // actually drawn.
    if (player.flavour() == EngineFlavour::Runtime) image.TakeDesktopPicture(player.hosts().desktop_pictures);
    const EngineEnvironment& env = player.environment();
    bool fitted = false;
    const Size size = image.OutputSize(env.ScreenSize(), &fitted);
    CDisplayParam& d = param.display;
    if (!fitted) {
        d.Solve(size.cx, size.cy, env, player.flavour());
        return size;
    }
    // A full-screen picture that keeps its aspect is centred; the modes the user chose stay stored.
    const int32_t x_mode = d.start_x_mode, y_mode = d.start_y_mode;
    // Centre is forced only for this Solve and the stored modes are put back right after, so the
    // command keeps the user's choice.
    d.start_x_mode = d.start_y_mode = kPosCentre;
    d.Solve(size.cx, size.cy, env, player.flavour());
    d.start_x_mode = x_mode;
    d.start_y_mode = y_mode;
    return size;
}

bool CShow::Execute(DeviceContext& dc, int&, CSceneThread& player) {
    CImageText* image = GetImage();
    if (!image) return true;
    const Size size = SolveForTarget(*image, player);
    // A random colour is picked afresh on each run before it is copied into the target.
    param.colour.PickRandomColour(player.environment(), player.flavour());
    image->current_display.CopyFrom(param.display);
    image->item_colour.CopyFrom(param.colour);
    const bool letters = image->IsText() && param.display.letter_by_letter;
    if (image->RestoreAfterHide() || (letters && !image->opaque)) {
        image->ReleaseBackground();
        // Any earlier save is released first, and saved_area takes the settings just copied, so a
        // later Hide restores this position and size.
        image->saved_area.CopyFrom(image->current_display);
        image->SaveBackground(dc, param.display.start_x, param.display.start_y, size);
    }
    if (!letters) {
        image->Draw(dc, player);
        return true;
    }
    // The pause is 2000 minus the speed, in ms: a speed of 1500 gives 500 ms, slept as five 100 ms
    // slices so that a stop is noticed within one slice.
    const int pause = 2000 - param.display.letter_speed;
    size_t position = 0;
    // The loop ends on a stop request or when DrawTextStep returns false, starting from position
    // 0.
    while (!player.StopRequested()) {
        if (!image->DrawTextStep(dc, player, position)) break;
        bool stopped = false;
        for (int k = 0; k < pause / 100 && !stopped; ++k) stopped = player.Sleep(100);
        // The leftover under 100 ms is slept once: 250 ms gives two slices and then 50 ms. It is
        // skipped when a slice reported a stop.
        if (!stopped && pause % 100) player.Sleep(pause % 100);
    }
    return true;
}

bool CMove::Execute(DeviceContext& dc, int&, CSceneThread& player) {
    CImageText* image = GetImage();
    if (!image) return true;
    // Where a Show or an earlier Move left the picture, before this move takes it over.
    const bool on_screen = image->IsShown();
    const Point was{image->current_display.current_x, image->current_display.current_y};
    const Size size = SolveForTarget(*image, player);
    CDisplayParam p;
    // p is a working copy that NextStep advances, so param.display keeps the command's own
    // settings for the next run.
    p.CopyFrom(param.display);
    image->current_display.CopyFrom(p);
    image->previous_position.CopyFrom(p);
    const Size display = player.environment().DisplayResolution();
    // The snapshot covers the whole display resolution and lives only until the steps end, where
    // it is reset.
    image->snapshot = dc.Capture(Rect{0, 0, display.cx, display.cy});
    // The background kept while moving is the screen without the moving picture: a snapshot with the
    // picture in it would put a copy of it back wherever the picture moves away from.
    if (on_screen)
        image->UncoverInSnapshot(Rect::FromSize(was.x, was.y, size.cx, size.cy), player.window().GetColour());
    if (p.restore_after_hide) {
        image->ReleaseBackground();
        image->saved_area.CopyFrom(p);
        // The background is saved at the end position, where the picture rests after the move.
        image->SaveBackground(dc, p.end_x, p.end_y, size);
    }
    bool last = false;
    while (!player.StopRequested()) {
        param.colour.PickRandomColour(player.environment(), player.flavour());
        image->item_colour.CopyFrom(param.colour);
        image->MoveStep(dc, p, player, size);
        // After NextStep reports the end, one more MoveStep draws the final position, and only
        // then does the loop stop.
        if (last) break;
        if (p.NextStep())
            last = true;
        else
            player.MoveDelay(static_cast<uint32_t>(std::max(p.move_speed, 0)));
        player.WaitStep();
    }
    image->snapshot.reset();
    // saved_area is copied again from p, which NextStep has advanced by now.
    if (p.restore_after_hide) image->saved_area.CopyFrom(p);
    return true;
}

bool CHide::Execute(DeviceContext& dc, int&, CSceneThread& player) {
    CImageText* image = GetImage();
    // A target that is not shown is left as it is.
    if (!image || !image->IsShown()) return true;
    if (!image->RestoreAfterHide()) {
        image->EraseImage(dc, player);
        return true;
    }
    // What was saved goes back as it was saved: at the output size of the Show or Move.
    image->RestoreBackground(dc);
    image->ReleaseBackground();
    image->shown = false;
    return true;
}

}  // namespace skenvara
