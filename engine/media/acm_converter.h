#pragma once
// One MP3-to-PCM conversion stream, fed in source blocks: libmpg123 in feed mode stands in for the
// system's MP3 codec. The target is 8-bit unsigned PCM; a halved rate is libmpg123's 2:1 decoding.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/mp3_file.h"
#include "platform/audio/mp3_library.h"

namespace skenvara {

// Whether MP3 can be decoded at all (the library has a decoder).
bool IsMp3CodecInstalled();

class CAcmConverter {
public:
    static constexpr size_t kSourceBlock = 0x20000;
    enum Mode { kFirst = 0, kMiddle = 1, kLast = 2 };

    CAcmConverter() = default;
    ~CAcmConverter() { Close(); }
    CAcmConverter(const CAcmConverter&) = delete;
    CAcmConverter& operator=(const CAcmConverter&) = delete;

    // Opens a stream from `source` to `target` (8-bit PCM, the source's channels, its rate or half).
    bool Open(const MpegLayer3Format& source, const SoundFormat& target);
    // Makes the source buffer and an estimate of the target size for one block.
    bool Prepare();
    // Converts the first `source_length` bytes of the source buffer; `target` then holds the PCM they
    // gave (possibly none, while a frame is still incomplete) and `source_used` the bytes taken. The last
    // block (mode 2) gives every frame that is left. False on a decoder failure.
    bool Convert(Mode mode);
    void Close();

    std::vector<uint8_t> source;
    size_t source_length = 0;
    size_t source_used = 0;
    std::vector<uint8_t> target;
    size_t target_size = kSourceBlock;
    int last_result = 0;

private:
    std::unique_ptr<Mp3Decoder> decoder_;
    SoundFormat format_;
};

}  // namespace skenvara
