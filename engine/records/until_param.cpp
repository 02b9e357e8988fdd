#include "engine/records/until_param.h"

#include <cstdio>

namespace skenvara {

void CUntilParam::CopyFrom(const CUntilParam& other) {
    label.CopyFrom(other.label);
    count = other.count;
    infinite = other.infinite;
}

void CUntilParam::Save(ArchiveWriter& ar) const {
    ar.WriteInt(count);
    ar.WriteInt(infinite);
}

void CUntilParam::Load(ArchiveReader& ar) {
    count = ar.ReadInt();
    infinite = ar.ReadInt();
}

bool CUntilParam::Check() {
    running = 0;
    return true;
}

void CUntilParam::Describe(std::string& out) const {
    if (infinite) {
        out += "Infinite";
        return;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d time%s", count, static_cast<uint32_t>(count) > 1 ? "s" : "");
    out += buf;
}

void CPlayWaitParam::CopyFrom(const CPlayWaitParam& other) {
    CUntilParam::CopyFrom(other);
    timed = other.timed;
    timed_milliseconds = other.timed_milliseconds;
    wait = other.wait;
    loop = other.loop;
    fullscreen = other.fullscreen;
    x = other.x;
    y = other.y;
    x_mode = other.x_mode;
    y_mode = other.y_mode;
    width = other.width;
    height = other.height;
}

void CPlayWaitParam::Save(ArchiveWriter& ar) const {
    CUntilParam::Save(ar);
    for (int32_t v : {wait, loop, x, y, width, height, x_mode, y_mode, fullscreen, timed, timed_milliseconds})
        ar.WriteInt(v);
}

void CPlayWaitParam::Load(ArchiveReader& ar) {
    CUntilParam::Load(ar);
    const float v = ar.version();
    wait = ar.ReadInt();
    loop = ar.ReadInt();
    if (v < 2.1f) return;
    x = ar.ReadInt();
    y = ar.ReadInt();
    if (v < 24.0f) return;
    width = ar.ReadInt();
    height = ar.ReadInt();
    x_mode = ar.ReadInt();
    y_mode = ar.ReadInt();
    fullscreen = ar.ReadInt();
    if (v < 24.8f) return;
    timed = ar.ReadInt();
    timed_milliseconds = ar.ReadInt();
}

void CPlayWaitParam::Describe(std::string& out) const {
    if (timed) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Timed Flash (%.2f sec) - %s", timed_milliseconds * 0.001,
                      wait ? "Wait" : "No Wait");
        out += buf;
    } else if (loop || !wait) {
        out += "No wait - ";
        out += loop ? "Infinite" : "1 time";
    } else {
        out += "Wait - ";
        CUntilParam::Describe(out);
    }
}

}  // namespace skenvara
