#pragma once
// Points SDL's output at its disk driver (a file per test) or at a driver that does not exist (no sound
// device), for outputs made after it, and puts the previous setting back afterwards; reads what the disk
// driver wrote.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/sound_output.h"
#include "tests/support/read_file.h"
#include "tests/support/wait_until.h"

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

// Once a waited sound has ended the output has read it whole, but its last buffer may still be on the way
// to the disk driver's file. The driver writes through a buffered stream (up to two buffers behind): four
// buffers more in the file mean that the sound's last one was handed over. False when the file stopped
// growing.
inline bool WaitForOutputToMoveOn(const std::string& device_file) {
    std::error_code error;
    const uintmax_t now = std::filesystem::file_size(device_file, error);
    if (error) return false;
    const uintmax_t more = 4 * SoundOutput::kBufferFrames * kOutputFormat.bytes_per_frame();
    return WaitForFileSize(device_file, now + more, std::chrono::seconds(10));
}

inline size_t NonZeroBytes(const std::vector<uint8_t>& bytes) {
    size_t n = 0;
    for (uint8_t b : bytes) n += b != 0;
    return n;
}

}  // namespace skenvara::test
