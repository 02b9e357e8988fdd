// The entry point of the replay's own check: an input that begins with "abort" aborts, as a fuzzer's
// check does when it meets a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 5 && std::memcmp(data, "abort", 5) == 0) std::abort();
    return 0;
}
