#pragma once
// MP3 bytes held in memory (the caller's, not copied) and what the scan for the first MPEG audio frame
// header found in them.
#include <cstdint>
#include <span>

#include "platform/audio/sound_format.h"

namespace skenvara {

// The MPEG layer-3 source format as a wave format describes it.
struct MpegLayer3Format {
    uint16_t format_tag = 0x55;
    uint16_t channels = 2;
    uint32_t samples_per_sec = 0;
    uint32_t avg_bytes_per_sec = 0;
    uint16_t block_align = 1;
    uint16_t bits_per_sample = 0;
    uint16_t extra_size = 12;
    uint16_t id = 1;     // MPEG
    uint32_t flags = 2;  // padding off
    uint16_t block_size = 182;
    uint16_t frames_per_block = 1;
    uint16_t codec_delay = 1393;
};

class CMp3File {
public:
    // Headers are looked for at these first offsets only.
    static constexpr int kScanLength = 10240;

    // Attaches the bytes without copying; they must outlive the use. Forgets an earlier scan.
    void Attach(std::span<const uint8_t> data);
    std::span<const uint8_t> data() const { return data_; }

    // Looks for the first valid frame header at offsets 0 to 10,239 whose four bytes lie within the data;
    // true when one was found, and the fields below are set from it.
    bool FindFrameHeader();
    // The source format of the frames and the 8-bit PCM they are decoded to (32, 44.1 and 48 kHz halved).
    void GetWaveFormats(MpegLayer3Format& source, SoundFormat& target) const;

    float version = 0;     // 1, 2 or 2.5
    int layer = 0;         // 1, 2 or 3
    uint16_t bitrate = 0;  // kbit/s
    int sample_rate = 0;
    int channel_mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int64_t frame_offset = -1;
    bool found = false;

private:
    std::span<const uint8_t> data_;
};

}  // namespace skenvara
