// The screen saver file's tail and the ELF length that finds it, and the ELF section lookup, on arbitrary
// bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "saver_file/scr_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    const std::span<const uint8_t> file(data, size);
    const auto length = ElfImageLength(file);
    // The section lookup that finds a program's slot reads the same headers.
    if (const auto slot = FindElfSection(file, "skenvara_slot");
        slot && slot->type != kElfSectionNobits && (slot->offset > size || slot->size > size - slot->offset))
        __builtin_trap();
    // Also with a program length that the ELF reader did not vouch for.
    const uint64_t lengths[] = {length.value_or(0), size > 0 ? data[0] : 0u, size / 2};
    for (uint64_t program_length : lengths) {
        ScrPayload payload;
        if (ReadPayloadSettings(file, program_length, &payload)) {
            uint64_t begin = 0, end = 0;
            if (ScenePayloadRange(file, program_length, payload, &begin, &end) && (begin > end || end > size))
                __builtin_trap();
        }
    }
    return 0;
}
