// The wave reader: RIFF chunks, every encoding that it decodes, and the conversion to the output's format.
#include <cstddef>
#include <cstdint>

#include "platform/audio/wave_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skenvara::DecodeWave({data, size});
    return 0;
}
