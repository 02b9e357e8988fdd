// The MP3 path that sees outside bytes: the frame-header scan and block-wise decoding to 8-bit PCM.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/media/acm_converter.h"
#include "engine/media/mp3_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    CMp3File file;
    file.Attach({data, size});
    if (!file.FindFrameHeader()) return 0;
    MpegLayer3Format source;
    SoundFormat target;
    file.GetWaveFormats(source, target);
    CAcmConverter converter;
    if (!converter.Open(source, target) || !converter.Prepare()) return 0;
    // Small blocks, so that frames are cut across block boundaries.
    constexpr size_t kBlock = 1000;
    for (size_t consumed = 0; consumed < size;) {
        const size_t length = std::min(kBlock, size - consumed);
        std::memcpy(converter.source.data(), data + consumed, length);
        converter.source_length = length;
        const bool last = consumed + length == size;
        if (!converter.Convert(last ? CAcmConverter::kLast : CAcmConverter::kMiddle)) break;
        if (converter.source_used == 0) break;
        consumed += converter.source_used;
    }
    return 0;
}
