#include "engine/records/wait_param.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/environment.h"
#include "engine/base/random_generator.h"

namespace skenvara {

void CWaitParam::CopyFrom(const CWaitParam& other) {
    label.CopyFrom(other.label);
    CopyFields(*this, other, Fields());
}

void CWaitParam::Save(ArchiveWriter& ar) const {
    SaveFields(ar, *this, Fields());
}

void CWaitParam::Load(ArchiveReader& ar) {
    LoadFields(ar, *this, Fields());
}

void CWaitParam::Describe(std::string& out) const {
    if (random) {
        out += "Random";
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "Duration: %.11g sec", milliseconds * 0.001);
    out += buf;
}

void CWaitParam::PickRandomDuration(const EngineEnvironment& env) {
    CrtRand rand(static_cast<uint32_t>(env.Time()));
    const int64_t before = milliseconds;
    int64_t value = before;
    // Each step moves by a 15-bit draw, so a value 150 away comes within a few steps; the bound only
    // guards against a degenerate generator.
    for (int i = 0; i < 100000; ++i) {
        value = (rand.Next() + value) % kRandomRange;
        if (std::llabs(value - before) >= 150) break;
    }
    milliseconds = static_cast<int32_t>(value);
}

}  // namespace skenvara
