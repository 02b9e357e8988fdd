#pragma once
// Waiting in a test on a condition that nothing signals (a file growing, a process's state, another
// program's window): the condition is checked every few milliseconds until it holds or the generous
// deadline passes, so a loaded machine only makes the wait longer, never the test wrong.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace skenvara::test {

// True as soon as `done()` is; false when it still is not after `timeout`.
template <class Done>
bool WaitUntil(Done&& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = std::chrono::milliseconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(poll);
    }
}

// True once the file at `path` holds at least `bytes` bytes (a writer in another thread or process).
inline bool WaitForFileSize(const std::string& path, uintmax_t bytes, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
            std::error_code error;
            const uintmax_t size = std::filesystem::file_size(path, error);
            return !error && size >= bytes;
        },
        timeout, std::chrono::milliseconds(10));
}

}  // namespace skenvara::test
