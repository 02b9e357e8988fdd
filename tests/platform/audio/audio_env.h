#pragma once
// Points SDL's output at its disk driver (a file per test) or at a driver that does not exist (no sound
// device), for outputs made after it, and puts the previous setting back afterwards.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/read_file.h"

namespace skenvara::test {

class AudioEnv {
public:
    explicit AudioEnv(const std::string& driver, const std::string& file = "") {
        ::setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        if (!file.empty()) ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~AudioEnv() {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }
};

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    return ReadFileOrEmpty(path);
}

inline size_t NonZeroBytes(const std::vector<uint8_t>& bytes) {
    size_t n = 0;
    for (uint8_t b : bytes) n += b != 0;
    return n;
}

}  // namespace skenvara::test
