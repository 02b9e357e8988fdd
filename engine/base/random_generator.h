#pragma once
// Random numbers for effects, random colours, positions and durations. Each object owns its generator
// state, so that two players (or a player and a dialog) never disturb each other's sequences.
#include <cstdint>

namespace skenvara {

// The classic C library generator: a 32-bit linear congruential state, 15-bit results 0..32767.
class CrtRand {
public:
    static constexpr int kMax = 0x7FFF;
    explicit CrtRand(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_;
};

// Draws integers low..high+1 from a CrtRand: Next() maps 0..32767 onto the range by scaling, so high + 1
// comes out only for the largest raw value; callers handle that one value.
class CRandomGenerator {
public:
    // A seed of 0 takes the current time instead.
    explicit CRandomGenerator(int seed);
    virtual ~CRandomGenerator() = default;

    // Both 0: the full range 0..0x7FFF. Otherwise low must be below high (unsigned comparison), or nothing
    // changes and the result is false.
    bool SetRange(unsigned low, unsigned high);
    int Next();

    unsigned low() const { return low_; }
    unsigned high() const { return high_; }
    double scale() const { return scale_; }
    int seed() const { return seed_; }

private:
    void UpdateScale();
    unsigned low_ = 0;
    unsigned high_ = 0x7FFF;
    int seed_;
    double scale_ = 1.0;
    CrtRand rand_;
};

// Seeds for random picks, built from the clocks and the calibration count so that screen savers started
// at the same moment on different machines differ. `rand_value` is the first draw after seeding the C
// generator with the object's own seed field (0 counts as 2).
int BuilderRandomSeed(uint32_t tick, int millis, uint32_t times, int rand_value);
int RuntimeRandomSeed(uint32_t tick, int millis, uint32_t times, int rand_value, int second_rand,
                      uint32_t second_tick);

}  // namespace skenvara
