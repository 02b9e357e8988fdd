/*
 * Checks and describes the Play and Stop settings, whose target must be a Media command. AsMedia
 * casts only a kCmdMedia target, and CheckMediaTarget shows a stop message and fails for a null
 * target or any other kind. Describe writes "?" when there is no Media. For a Play it then adds a
 * position part only for AVI and Flash media.
 */
#include "engine/commands/play_param.h"

#include <cstdio>

#include "engine/base/notifier.h"
#include "engine/commands/media.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

const CMedia* AsMedia(const CCommand* c) {
    return c && c->GetType() == kCmdMedia ? static_cast<const CMedia*>(c) : nullptr;
}

bool CheckMediaTarget(const CCommand* target) {
    if (AsMedia(target)) return true;
    ShowStopMessage(LoadString(strings::builder::kChooseMedia));
    return false;
}

}  // namespace

void CPlayParam::CopyFrom(const CPlayParam& other) {
    label.CopyFrom(other.label);
    wait.CopyFrom(other.wait);
}

bool CPlayParam::Check() {
    // The wait settings are checked only once the target is a Media.
    if (!CheckMediaTarget(target)) return false;
    return wait.Check();
}

void CPlayParam::Describe(std::string& out) const {
    const CMedia* media = AsMedia(target);
    if (media)
        media->AppendName(out);
    else
        out += "?";
    out += ", ";
    wait.Describe(out);
    // Without a Media the kind is unknown, so no position part follows.
    if (!media) return;
    char buf[128];
    if (media->kind == kMediaAvi) {
        std::snprintf(buf, sizeof buf, ", Position: (%d, %d)", wait.x, wait.y);
        out += buf;
    } else if (media->kind == kMediaFlash) {
        // A fullscreen Flash always reports (0, 0), whatever x and y hold.
        if (wait.fullscreen) {
            out += ", Position: (0, 0), Fullscreen";
        } else {
            // Only x_mode 5 writes the number; any other mode is written as "Center", and the same
            // holds for y.
            const std::string x = wait.x_mode == 5 ? std::to_string(wait.x) : "Center";
            const std::string y = wait.y_mode == 5 ? std::to_string(wait.y) : "Center";
            std::snprintf(buf, sizeof buf, ", Position: (%s, %s), Size: (%d, %d)", x.c_str(), y.c_str(),
                          wait.width, wait.height);
            out += buf;
        }
    }
}

bool CStopParam::Check() {
    return CheckMediaTarget(target);
}

void CStopParam::Describe(std::string& out) const {
    if (const CMedia* media = AsMedia(target))
        media->AppendName(out);
    else
        out += "?";
}

}  // namespace skenvara
