/*
 * Holds loop and repeat counts for Until and Play commands, with a Play's waiting, looping,
 * placement and timing stacked on top. CPlayWaitParam copies, saves and loads its base part first
 * and then its own Fields(), so in the archive its members follow count and infinite.
 */
#include "engine/records/until_param.h"

#include <cstdio>

namespace skenvara {

void CUntilParam::CopyFrom(const CUntilParam& other) {
    label.CopyFrom(other.label);
    CopyFields(*this, other, Fields());
}

void CUntilParam::Save(ArchiveWriter& ar) const {
    SaveFields(ar, *this, Fields());
}

void CUntilParam::Load(ArchiveReader& ar) {
    LoadFields(ar, *this, Fields());
}

bool CUntilParam::Check() {
    // running counts passes at play time and is not stored, so each check sets it back to 0 and
    // always succeeds.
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
    CopyFields(*this, other, Fields());
}

void CPlayWaitParam::Save(ArchiveWriter& ar) const {
    CUntilParam::Save(ar);
    SaveFields(ar, *this, Fields());
}

void CPlayWaitParam::Load(ArchiveReader& ar) {
    CUntilParam::Load(ar);
    const float v = ar.version();
    // Wait and loop; then the position; then the size, the modes and full screen; then the timing.
    const size_t stored = v < 2.1f ? 2 : v < 24.0f ? 4 : v < 24.8f ? 9 : 11;
    // A version 24.5 archive reads 9 members, wait through fullscreen; timed and
    // timed_milliseconds keep whatever values the object already held.
    LoadFields(ar, *this, Fields(), 0, stored);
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
