/*
 * Stores, checks and describes the Show HTML and Hide HTML commands; running either one draws
 * nothing and only returns true. A Show HTML names either a URL or a file, keeps the file's bytes
 * in data, and places the page with its display settings. A Hide HTML holds only whether the
 * background is restored. Save and Load keep the same field order, and the is_url flag decides
 * whether a byte count and bytes follow.
 */
#include "engine/html_commands.h"

#include "engine/notifier.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

CShowHtml::CShowHtml() : CCommand(kCmdShowHtml) {
    // By default the page is centred, with an absolute end point of 640, 480.
    display.start_x_mode = display.start_y_mode = kPosCentre;
    display.end_x_mode = display.end_y_mode = kPosAbsolute;
    display.end_x = 640;
    display.end_y = 480;
}

void CShowHtml::CopyFrom(const CCommand& other) {
    CCommand::CopyFrom(other);
    const auto& o = static_cast<const CShowHtml&>(other);
    data = o.data;
    name = o.name;
    display.CopyFrom(o.display);
    is_url = o.is_url;
    fullscreen = o.fullscreen;
}

void CShowHtml::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    display.Save(ar);
    ar.WriteInt(fullscreen);
    ar.WriteInt(is_url);
    ar.WriteScrambledString(name);
    // A URL writes no data block, so Load must read is_url before it can tell whether a length and
    // bytes follow.
    if (is_url) return;
    ar.WriteInt(static_cast<int32_t>(data.size()));
    ar.WriteScrambledRaw(data);
}

void CShowHtml::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    display.Load(ar);
    fullscreen = ar.ReadInt();
    is_url = ar.ReadInt();
    name = ar.ReadScrambledString();
    // data is cleared first, so loading a URL over a file command leaves no old bytes behind.
    data.clear();
    if (is_url) return;
    data = ar.ReadScrambledRaw(ar.ReadByteCount());
}

bool CShowHtml::Check() {
    // Only an enabled file command with no bytes fails, with the same message a Play without a
    // Media shows.
    if (IsDisabled() || is_url || !data.empty()) return true;
    ShowStopMessage(LoadString(strings::builder::kChooseMedia));
    return false;
}

void CShowHtml::Describe(std::string& out) const {
    DescribeBase(out);
    out += is_url ? "URL [" : "File [";
    out += name;
    // Two closing brackets, one for this part and one for the base part: "URL [name]]".
    out += "]]";
}

bool CShowHtml::Execute(DeviceContext&, int&, CSceneThread&) {
    return true;
}

void CHideHtml::CopyFrom(const CCommand& other) {
    CCommand::CopyFrom(other);
    restore_background = static_cast<const CHideHtml&>(other).restore_background;
}

void CHideHtml::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    ar.WriteInt(restore_background);
}

void CHideHtml::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    restore_background = ar.ReadInt();
}

void CHideHtml::Describe(std::string& out) const {
    DescribeBase(out);
    // Without the flag, the part inside the brackets stays empty.
    if (restore_background) out += "Restore Background";
    out += "]";
}

bool CHideHtml::Execute(DeviceContext&, int&, CSceneThread&) {
    return true;
}

}  // namespace skenvara
