/*
 * Describes a label as " (text)" then " [", leaving out the parentheses when the text is empty,
 * and draws a time-seeded random number.
 */
#include "engine/records/command_param.h"

#include "engine/base/environment.h"
#include "engine/base/random_generator.h"

namespace skenvara {

void CCommandLabel::Describe(std::string& out) const {
    if (!text.empty()) {
        out += " (";
        out += text;
        out += ")";
    }
    out += " [";
}

int TimeSeededRandom() {
    CrtRand rand(static_cast<uint32_t>(Env().Time()));
    return rand.Next();
}

}  // namespace skenvara
