/*
 * Copies, saves, loads, checks and describes the settings that Show, Move and Hide share. Only the
 * display and the colour go through the archive; the label is copied but never written here.
 */
#include "engine/commands/image_ref_param.h"

#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

void CImageRefParam::CopyFrom(const CImageRefParam& other) {
    label.CopyFrom(other.label);
    display.CopyFrom(other.display);
    colour.CopyFrom(other.colour);
}

void CImageRefParam::Save(ArchiveWriter& ar) const {
    display.Save(ar);
    colour.Save(ar);
}

void CImageRefParam::Load(ArchiveReader& ar) {
    display.Load(ar);
    colour.Load(ar);
}

bool CImageRefParam::Check() {
    if (!target || target->GetType() != kCmdImageText) {
        ShowStopMessage(LoadString(strings::builder::kChooseImage));
        return false;
    }
    // Both checks run, even when the display fails, before the results are combined.
    const bool display_ok = display.Check();
    const bool colour_ok = colour.Check();
    return display_ok && colour_ok;
}

void CImageRefParam::Describe(std::string& out) const {
    // The cast holds only because the type is checked in the same condition.
    if (target && target->GetType() == kCmdImageText)
        static_cast<const CImageText*>(target)->AppendShortName(out, true);
    else
        out += "?";
    out += ", ";
    display.Describe(out);
}

}  // namespace skenvara
