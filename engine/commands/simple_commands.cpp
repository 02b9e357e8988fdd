/*
 * Runs, checks, stores and describes the commands that need no picture target: clearing the window
 * to a colour, waiting, the Repeat/Until loop, drawing a line, comments and the exit URL. Repeat
 * does nothing when run. Until finds its Repeat during Check and keeps the position after it in
 * loop_start_, which Pass then uses to send play back. Each Save writes the base part and then its
 * fields in one order, and the matching Load reads them back in that same order.
 */
#include "engine/commands/simple_commands.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/model/command_dialogs.h"
#include "engine/model/command_list.h"
#include "engine/player/scene_thread.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

void CCls::Describe(std::string& out) const {
    DescribeBase(out);
    out += "Colour: ";
    param.DescribeColour(out);
    out += "]";
}

bool CCls::Execute(DeviceContext&, int&, CSceneThread& player) {
    param.PickRandomColour(player.environment(), player.flavour());
    player.window().SetColour(param.colour, param.GetRasterOp());
    return true;
}

bool CWait::Execute(DeviceContext&, int&, CSceneThread& player) {
    // A random wait draws a new duration on every run, overwriting milliseconds.
    if (param.random) param.PickRandomDuration(player.environment());
    // The runtime sleeps in 100 ms slices and never beeps; the preview takes both from the options.
    const bool runtime = player.flavour() == EngineFlavour::Runtime;
    const uint32_t slice =
        runtime ? 100u : static_cast<uint32_t>(std::max(1, player.settings().wait_slice_ms));
    const uint32_t beep =
        runtime ? 0u : static_cast<uint32_t>(std::max(0, player.settings().beep_interval_ms));
    const uint32_t duration = static_cast<uint32_t>(param.milliseconds);
    const uint32_t slices = duration / slice;
    // beep_every counts slices: a 1000 ms interval in 100 ms slices beeps on slices 0, 10, 20 and
    // so on. An interval shorter than one slice gives 0, which means no beep.
    const uint32_t beep_every = beep / slice;
    for (uint32_t k = 0; k < slices; ++k) {
        // A true result from Sleep ends the wait at once, and the leftover is not slept.
        if (player.Sleep(slice)) return true;
        if (player.step_mode() && beep_every > 0 && k % beep_every == 0) player.window().Beep();
    }
    // For example, 1250 ms in 100 ms slices is twelve slices and then 50 ms.
    if (duration % slice) player.Sleep(duration % slice);
    return true;
}

void CRepeat::Describe(std::string& out) const {
    DescribeBase(out);
    out.resize(out.size() - 2);  // the trailing " ["
}

bool CUntil::Check() {
    // A disabled Until passes without a search and keeps its earlier loop_start_.
    if (IsDisabled()) return true;
    // It is reset first so that a failed search leaves -1, which makes Pass go on after the Until.
    loop_start_ = -1;
    const CCommandList* list = GetList();
    if (list && GetIndex() >= 0) {
        // For example, a Repeat at index 3 gives loop_start_ 4, the command right after it.
        const int repeat = list->OpenRepeatAt(static_cast<size_t>(GetIndex()));
        if (repeat >= 0) loop_start_ = repeat + 1;
    }
    if (loop_start_ < 0) {
        ShowStopMessage(LoadString(strings::builder::kMissingRepeat));
        return false;
    }
    // Both are evaluated before being combined, so the param is checked even when the label fails.
    const bool label_ok = label.Check();
    const bool param_ok = param.Check();
    return label_ok && param_ok;
}

bool CUntil::Pass(int& position) {
    if (!param.infinite) {
        ++param.running;
        // With a count of 3, running goes 1 and 2 (loop back each time), then 3, where it is reset
        // to 0 and play goes on. The comparison is unsigned.
        if (static_cast<uint32_t>(param.running) >= static_cast<uint32_t>(param.count)) {
            param.running = 0;
            return false;
        }
    }
    // Without a matching Repeat there is nowhere to loop to: play goes on after the Until.
    if (loop_start_ <= 0) return false;
    // One less because the player adds one after the command: loop_start_ 4 sets position 3, and
    // play resumes at 4.
    position = loop_start_ - 1;
    return true;
}

bool CUntil::Execute(DeviceContext&, int& position, CSceneThread&) {
    Pass(position);
    // The result of Pass is dropped; only its change to position matters here.
    return false;
}

CLine::CLine() : CCommand(kCmdLine) {
    // New lines get random start and end points on both axes.
    display.start_x_mode = display.start_y_mode = kPosRandom;
    display.end_x_mode = display.end_y_mode = kPosRandom;
}

void CLine::CopyFrom(const CCommand& other) {
    CCommand::CopyFrom(other);
    // other must be a CLine, since static_cast does not check the type.
    const auto& o = static_cast<const CLine&>(other);
    colour.CopyFrom(o.colour);
    display.CopyFrom(o.display);
    pen_style = o.pen_style;
    width = o.width;
}

void CLine::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    colour.Save(ar);
    display.Save(ar);
    ar.WriteInt(pen_style);
    ar.WriteInt(width);
}

void CLine::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    colour.Load(ar);
    display.Load(ar);
    pen_style = ar.ReadInt();
    width = ar.ReadInt();
}

bool CLine::Check() {
    if (IsDisabled()) return true;
    const bool label_ok = label.Check();
    const bool colour_ok = colour.Check();
    // All three checks run before being combined, so each part is checked even when an earlier one
    // fails.
    const bool display_ok = display.Check();
    return label_ok && colour_ok && display_ok;
}

const char* PenStyleName(int32_t style) {
    switch (style) {
        case kPenSolid:
            return "Solid";
        case kPenDash:
            return "Dash";
        case kPenDot:
            return "Dot";
        case kPenDashDot:
            return "DashDot";
        default:
            // Any value outside 0 to 3 reads as DashDotDot.
            return "DashDotDot";
    }
}

void CLine::Describe(std::string& out) const {
    DescribeBase(out);
    char buf[96];
    std::snprintf(buf, sizeof buf, "Width: %d, Style: %s, ", width, PenStyleName(pen_style));
    out += buf;
    display.DescribePositions(out);
    out += ", ";
    colour.Describe(out);
    out += "]";
}

bool CLine::Execute(DeviceContext& dc, int&, CSceneThread& player) {
    // A line has no box of its own, so Solve gets a zero width and height.
    display.Solve(0, 0, player.environment(), player.flavour());
    colour.PickRandomColour(player.environment(), player.flavour());
    const Pen previous = dc.SelectPen(Pen{static_cast<PenStyle>(pen_style), width, colour.colour});
    dc.MoveTo(display.start_x, display.start_y);
    dc.LineTo(display.end_x, display.end_y);
    // The earlier pen is selected back, so this pen does not stay on dc.
    dc.SelectPen(previous);
    return true;
}

void CComment::CopyFrom(const CCommand& other) {
    CCommand::CopyFrom(other);
    text = static_cast<const CComment&>(other).text;
}

void CComment::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    ar.WriteScrambledString(text);
}

void CComment::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    text = ar.ReadScrambledString();
}

const char* UrlKeyText(int32_t key_mode) {
    switch (key_mode) {
        case kUrlKeyEnter:
            return "Enter";
        case kUrlKeyF12:
            return "F12";
        case kUrlKeySpace:
            return "Space";
        case kUrlKeyAny:
            return "Enter, F12 or Space";
        default:
            // kUrlKeyNone and any unknown mode give an empty key text.
            return "";
    }
}

void CUrl::CopyFrom(const CCommand& other) {
    CCommand::CopyFrom(other);
    const auto& o = static_cast<const CUrl&>(other);
    monitoring_off = o.monitoring_off;
    key_mode = o.key_mode;
    url = o.url;
}

void CUrl::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    ar.WriteInt(monitoring_off);
    ar.WriteInt(key_mode);
    ar.WriteScrambledString(url);
}

void CUrl::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    monitoring_off = ar.ReadInt();
    key_mode = ar.ReadInt();
    url = ar.ReadScrambledString();
}

void CUrl::Describe(std::string& out) const {
    DescribeBase(out);
    if (monitoring_off) {
        // With monitoring off, the URL and the keys are left out.
        out += "All URL monitoring disabled ]";
        return;
    }
    out += "Location:" + url + ", Keys:" + UrlKeyText(key_mode) + " ]";
}

int CUrl::Edit(DialogParent parent) {
    CommandEditor* editor = GetCommandEditor();
    if (!editor) return IDCANCEL;
    std::unique_ptr<CCommand> copy = MakeEditCopy();
    const int result = editor->EditCommand(*copy, parent);
    const std::string& edited_url = static_cast<const CUrl&>(*copy).url;
    if (result != IDOK || edited_url.empty() || edited_url == "http://") return IDCANCEL;
    ApplyEdit(*copy);
    return IDOK;
}

bool CUrl::Execute(DeviceContext&, int&, CSceneThread& player) {
    if (monitoring_off)
        player.ClearExitUrl();
    else
        player.SetExitUrl(url, key_mode);
    return true;
}

}  // namespace skenvara
