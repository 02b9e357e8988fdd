#pragma once
// How much the process's peak resident memory grew during a piece of a test. The kernel's peak (VmHWM)
// is set back to what is resident now when "5" is written to /proc/self/clear_refs, so a test measures
// its own work even when earlier tests of the same process took more.
#include <cstdint>
#include <fstream>
#include <string>

namespace skenvara::test {

// Sanitizers keep shadow memory beside what the program touches (the thread sanitizer four times as much
// as the program, and its metadata and allocator on top): a bound on the growth is multiplied by this.
#if defined(__SANITIZE_THREAD__)
constexpr uint64_t kShadowFactor = 5;
#elif defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kShadowFactor = 2;
#else
constexpr uint64_t kShadowFactor = 1;
#endif

class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = Read("VmRSS:");
    }
    // Bytes by which the peak passed what was resident at construction; 0 when /proc cannot be read.
    uint64_t GrowthBytes() const {
        const uint64_t peak = Read("VmHWM:");
        return peak > start_ ? peak - start_ : 0;
    }
    uint64_t GrowthMiB() const { return GrowthBytes() >> 20; }

private:
    static uint64_t Read(const char* field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::string(field).size())) * 1024;
        return 0;
    }
    uint64_t start_ = 0;
};

}  // namespace skenvara::test
