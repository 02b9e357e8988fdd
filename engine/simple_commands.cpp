/*
 * Implements the simple scene commands through the CCommand hooks: copying, Save/Load after the
 * base fields, Check, Describe and Edit. Of these commands, only Until moves play. Its Check finds
 * the matching Repeat and stores the loop start, and its Pass, which Execute calls, counts passes
 * and rewrites the position. The Execute methods of Cls, Wait, Line and Url here just return true.
 * Each Load reads fields in the order its Save writes them, so the two must change together.
 */
#include "engine/simple_commands.h"

#include <cstdio>

#include "engine/command_dialogs.h"
#include "engine/command_list.h"
#include "engine/notifier.h"
#include "platform/string_table.h"

namespace skenvara {

void CCls::Describe(std::string& out) const {
    DescribeBase(out);
    out += "Colour: ";
    param.DescribeColour(out);
    out += "]";
}

bool CCls::Execute(DeviceContext&, int&, CSceneThread&) { return true; }

bool CWait::Execute(DeviceContext&, int&, CSceneThread&) { return true; }

// Repeat keeps only the base description, without the bracket that other commands fill with
// fields.
void CRepeat::Describe(std::string& out) const {
    DescribeBase(out);
    out.resize(out.size() - 2);  // the trailing " ["
}

// Walks back with depth 1: each Until raises it, each Repeat lowers it, and the Repeat that
// reaches 0 is the match. For Repeat, Repeat, Until, Until, the last Until gets loop_start_ 1. A
// disabled Until skips the search.
bool CUntil::Check() {
    if (IsDisabled()) return true;
    loop_start_ = -1;
    const CCommandList* list = GetList();
    int depth = 1;
    if (list && GetIndex() >= 0) {
        // Back from the command before this one; nested Until/Repeat pairs cancel out.
        for (int i = GetIndex() - 1; i >= 0 && i < static_cast<int>(list->size()); --i) {
            const int type = (*list)[i]->GetType();
            if (type == kCmdUntil) ++depth;
            if (type == kCmdRepeat && --depth == 0) {
                loop_start_ = i + 1;
                break;
            }
        }
    }
    if (loop_start_ < 0) {
        ShowStopMessage(LoadString(33902));
        return false;
    }
    // Both checks run before combining, so a failing label does not skip the param check.
    const bool label_ok = label.Check();
    const bool param_ok = param.Check();
    return label_ok && param_ok;
}

// With count 3, the first two passes loop back and the third resets running to 0 and ends the
// loop. The unsigned compare makes a negative count act as a very large one.
bool CUntil::Pass(int& position) {
    if (!param.infinite) {
        ++param.running;
        if (static_cast<uint32_t>(param.running) >= static_cast<uint32_t>(param.count)) {
            param.running = 0;
            return false;
        }
    }
    // Without a matching Repeat there is nowhere to loop to: play goes on after the Until.
    if (loop_start_ <= 0) return false;
    // loop_start_ - 1 is the matching Repeat's index.
    position = loop_start_ - 1;
    return true;
}

bool CUntil::Execute(DeviceContext&, int& position, CSceneThread&) {
    // The jump is carried only through position; the result of Pass is dropped and Execute returns
    // false either way.
    Pass(position);
    return false;
}

// A new line starts and ends at random positions on both axes.
CLine::CLine() : CCommand(kCmdLine) {
    display.start_x_mode = display.start_y_mode = kPosRandom;
    display.end_x_mode = display.end_y_mode = kPosRandom;
}

void CLine::CopyFrom(const CCommand& other) {
    CCommand::CopyFrom(other);
    // Requires that other is a CLine.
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
    // Every part is checked even after one fails.
    const bool label_ok = label.Check();
    const bool colour_ok = colour.Check();
    const bool display_ok = display.Check();
    return label_ok && colour_ok && display_ok;
}

const char* PenStyleName(int32_t style) {
    switch (style) {
        case kPenSolid: return "Solid";
        case kPenDash: return "Dash";
        case kPenDot: return "Dot";
        case kPenDashDot: return "DashDot";
        // Any unknown style number reads as DashDotDot.
        default: return "DashDotDot";
    }
}

void CLine::Describe(std::string& out) const {
    DescribeBase(out);
    char buf[96];
    // The fixed style names and one int fit in 96 bytes, and snprintf would cut off anything
    // longer.
    std::snprintf(buf, sizeof buf, "Width: %d, Style: %s, ", width, PenStyleName(pen_style));
    out += buf;
    display.DescribePositions(out);
    out += ", ";
    colour.Describe(out);
    out += "]";
}

bool CLine::Execute(DeviceContext&, int&, CSceneThread&) { return true; }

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
        case kUrlKeyEnter: return "Enter";
        case kUrlKeyF12: return "F12";
        case kUrlKeySpace: return "Space";
        case kUrlKeyAny: return "Enter, F12 or Space";
        // An unknown mode shows an empty key list.
        default: return "";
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
    // With monitoring off, the location and keys are not shown.
    if (monitoring_off) {
        out += "All URL monitoring disabled ]";
        return;
    }
    out += "Location:" + url + ", Keys:" + UrlKeyText(key_mode) + " ]";
}

int CUrl::Edit(DialogParent parent) {
    CommandEditor* editor = GetCommandEditor();
    if (!editor) return IDCANCEL;
    // The dialog works on a copy, so a cancelled or refused edit leaves this command unchanged.
    std::unique_ptr<CCommand> copy = MakeEditCopy();
    const int result = editor->EditCommand(*copy, parent);
    const std::string& edited_url = static_cast<const CUrl&>(*copy).url;
    if (result != IDOK || edited_url.empty() || edited_url == "http://") return IDCANCEL;
    ApplyEdit(*copy);
    return IDOK;
}

bool CUrl::Execute(DeviceContext&, int&, CSceneThread&) { return true; }

}  // namespace skenvara
