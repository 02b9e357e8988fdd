/*
 * Finds the first MPEG audio frame header in attached bytes and describes the frames from it. The
 * check and the table lookups decode the header's bit fields: version, layer, bitrate, sample rate
 * and channel mode. GetWaveFormats then turns them into a source format and an 8-bit PCM target.
 * Attach comes first, since it clears an earlier scan. GetWaveFormats reads only what the last
 * FindFrameHeader set.
 */
#include "engine/media/mp3_file.h"

#include <algorithm>

namespace skenvara {

namespace {
// kbit/s by [MPEG-1 or not][layer - 1][index] (ISO/IEC 11172-3, and 13818-3 for versions 2 and 2.5).
constexpr uint16_t kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
constexpr int kRates[3] = {44100, 48000, 32000};  // MPEG-1; halved for 2, quartered for 2.5

// Requires all 11 sync bits set, and rejects the reserved version (01), the reserved layer (00),
// the free (0) and bad (15) bitrate indexes, the reserved rate index (3) and the reserved emphasis
// (2).
bool ValidHeader(uint32_t h) {
    return ((h >> 21) & 0x7FF) == 0x7FF && ((h >> 19) & 3) != 1 && ((h >> 17) & 3) != 0 &&
           ((h >> 12) & 15) != 0 && ((h >> 12) & 15) != 15 && ((h >> 10) & 3) != 3 && (h & 3) != 2;
}
}  // namespace

void CMp3File::Attach(std::span<const uint8_t> data) {
    *this = CMp3File{};
    data_ = data;
}

bool CMp3File::FindFrameHeader() {
    found = false;
    frame_offset = -1;
    if (data_.size() < 4) return false;
    // Only offsets up to size - 4 are tried, so p[3] stays in range; with 10 bytes, offsets 0 to
    // 6.
    const size_t last = std::min<size_t>(kScanLength, data_.size() - 3);
    for (size_t offset = 0; offset < last; ++offset) {
        const uint8_t* p = data_.data() + offset;
        const uint32_t h = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        if (!ValidHeader(h)) continue;
        const unsigned version_bits = (h >> 19) & 3;
        const unsigned layer_bits = (h >> 17) & 3;
        version = version_bits == 0 ? 2.5f : version_bits == 2 ? 2.0f : 1.0f;
        // Layer bits 3, 2, 1 give layers 1, 2, 3, so layer - 1 below is a valid index.
        layer = 4 - static_cast<int>(layer_bits);
        bitrate = kBitrates[version_bits == 3 ? 0 : 1][layer - 1][(h >> 12) & 15];
        // For example, rate index 0 under version 2.5 (bits 0) gives 44100 / 4 = 11025 Hz.
        const int divisor = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 4;
        sample_rate = kRates[(h >> 10) & 3] / divisor;
        channel_mode = static_cast<int>((h >> 6) & 3);
        frame_offset = static_cast<int64_t>(offset);
        found = true;
        return true;
    }
    return false;
}

void CMp3File::GetWaveFormats(MpegLayer3Format& source, SoundFormat& target) const {
    source = MpegLayer3Format{};
    source.channels = channel_mode == 3 ? 1 : 2;
    source.samples_per_sec = static_cast<uint32_t>(sample_rate);
    // Converts kbit/s to bytes per second: 128 kbit/s gives 16000.
    source.avg_bytes_per_sec = uint32_t(bitrate) * 1000 / 8;
    target.type = SampleType::U8;
    target.channels = source.channels;
    // Only the MPEG-1 rates are halved: a 44100 Hz source plays at 22050, while a 22050 Hz source
    // stays 22050.
    const bool halved = sample_rate == 32000 || sample_rate == 44100 || sample_rate == 48000;
    target.rate = halved ? sample_rate / 2 : sample_rate;
}

}  // namespace skenvara
