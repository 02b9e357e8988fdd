/*
 * Gives each object its own CrtRand: the constructor fixes and stirs the seed, SetRange sets the
 * bounds and the scale, and Next maps each raw draw onto them. The two seed functions mix clock
 * values with 32-bit wrapping arithmetic.
 */
#include "engine/base/random_generator.h"

#include "engine/base/environment.h"

namespace skenvara {

// seed_ keeps the given or clock seed, but the generator restarts from that seed shifted up 8 bits
// with its first draw's low byte below. Seed 1 draws 41 first, so it runs from 256 | 41 = 297.
CRandomGenerator::CRandomGenerator(int seed) : seed_(seed) {
    if (seed_ == 0) seed_ = static_cast<int>(Env().Time());
    rand_.Seed(static_cast<uint32_t>(seed_));
    const uint32_t mixed = (static_cast<uint32_t>(seed_) << 8) | static_cast<uint32_t>(rand_.Next() & 0xFF);
    rand_.Seed(mixed);
}

bool CRandomGenerator::SetRange(unsigned low, unsigned high) {
    if (low == 0 && high == 0) {
        low_ = 0;
        high_ = 0x7FFF;
    } else {
        if (low >= high) return false;
        low_ = low;
        high_ = high;
    }
    UpdateScale();
    return true;
}

void CRandomGenerator::UpdateScale() {
    if (low_ < high_) scale_ = (static_cast<double>(high_) + 1.0 - low_) * 0.00003051850947599719;
}

int CRandomGenerator::Next() {
    // The scaled draw is truncated toward zero before low is added.
    return static_cast<int>(low_ + static_cast<unsigned>(static_cast<int>(rand_.Next() * scale_)));
}

// All seed arithmetic wraps in 32 bits: the products overflow by design.
int BuilderRandomSeed(uint32_t tick, int millis, uint32_t times, int rand_value) {
    const uint32_t r = rand_value == 0 ? 2u : static_cast<uint32_t>(rand_value);
    const uint32_t base = ((tick & 0xFFFFu) << 16) | static_cast<uint32_t>(millis);
    return static_cast<int>(base * times / r);
}

int RuntimeRandomSeed(uint32_t tick, int millis, uint32_t times, int rand_value, int second_rand,
                      uint32_t second_tick) {
    // Division comes before adding extra squared. Tick 1, millis 3, second_rand 2, times 1,
    // rand_value 0 and second_tick 5 give 65542 / 2 + 1 * 1 = 32772.
    const uint32_t r = rand_value == 0 ? 2u : static_cast<uint32_t>(rand_value);
    const uint32_t mixed = (static_cast<uint32_t>(second_rand) * static_cast<uint32_t>(millis)) & 0xFFFFu;
    const uint32_t base = (tick << 16) | mixed;
    const uint32_t extra = second_tick % r;
    return static_cast<int>(base * times / r + extra * extra);
}

}  // namespace skenvara
