/*
 * Builds the scene-list lines of Show, Move and Hide, the commands that point at an Image/Text.
 * Each starts from the base's type name and label. When the target is an Image/Text, the trailing
 * bracket becomes "Text [" or "Image [". A Show or Hide without one names its object as "?".
 */
#include "engine/object_commands.h"

#include <cstdio>

#include "engine/effect_names.h"
#include "engine/image_text.h"

namespace skenvara {

// Null when there is no target or it is not an Image/Text, so the cast only follows the type
// check.
CImageText* CObjectCommand::GetImage() const {
    CCommand* target = param.target;
    return target && target->GetType() == kCmdImageText ? static_cast<CImageText*>(target) : nullptr;
}

void CObjectCommand::DescribeObjectBase(std::string& out) const {
    DescribeBase(out);
    if (const CImageText* image = GetImage()) {
        // Dropping only the "[" keeps the space, so the line reads "Show", the label, then " Image
        // [".
        out.pop_back();  // the "[" of " ["
        out += image->IsText() ? "Text [" : "Image [";
    }
}

// A new Show centres its object horizontally.
CShow::CShow() : CObjectCommand(kCmdShow) { param.display.start_x_mode = kPosCentre; }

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
    std::snprintf(buf, sizeof buf, "), Effect: %s [%d], ", GetEffectName(d.effect), d.effect_speed);
    out += buf;
    // The letter speed is added only for a text target with letter-by-letter set, e.g. speed 3
    // adds "Letter By Letter Speed: 3".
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

bool CShow::Execute(DeviceContext&, int&, CSceneThread&) { return true; }
bool CMove::Execute(DeviceContext&, int&, CSceneThread&) { return true; }
bool CHide::Execute(DeviceContext&, int&, CSceneThread&) { return true; }

}  // namespace skenvara
