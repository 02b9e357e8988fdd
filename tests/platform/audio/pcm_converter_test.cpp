/*
 * Checks that PcmConverter, fed a constant signal at many rates, channel counts and sample types
 * and in blocks of several sizes, yields exactly the frame count the rate ratio gives and still
 * sounds at its last frame.
 */
#include "platform/audio/pcm_converter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace skenvara {
namespace {

// A constant, never silent signal of `frames` frames in `format`.
std::vector<uint8_t> Constant(SoundFormat format, size_t frames) {
    // Each sample sits well away from silence: 0xC0 for unsigned 8-bit, whose midpoint is 0x80;
    // high byte 0x40 for signed integers, 16384 for 16-bit; 0.5 for float.
    std::vector<uint8_t> pcm(frames * size_t(format.bytes_per_frame()));
    for (size_t i = 0; i < pcm.size(); i += size_t(format.bytes_per_sample())) {
        switch (format.type) {
            case SampleType::U8:
                pcm[i] = 0xC0;
                break;
            case SampleType::S16:
                pcm[i + 1] = 0x40;
                break;
            case SampleType::S32:
                pcm[i + 3] = 0x40;
                break;
            case SampleType::F32: {
                const float half = 0.5f;
                std::memcpy(&pcm[i], &half, 4);
                break;
            }
        }
    }
    return pcm;
}

// Whatever the rates and however the input is cut into blocks, the output has the length the rates give
// and sounds to its end.
TEST(PcmConverterTest, OutputHasTheLengthTheRatesGiveAndSoundsToItsEnd) {
    const SoundFormat inputs[] = {
        {8000, 1, SampleType::U8},   {11025, 2, SampleType::S16}, {22050, 1, SampleType::S32},
        {32000, 2, SampleType::F32}, {44100, 1, SampleType::S16}, {48000, 2, SampleType::S16},
        {96000, 6, SampleType::S32},
    };
    for (const SoundFormat& from : inputs) {
        for (size_t block : {size_t(0), size_t(1000), size_t(4096)}) {
            SCOPED_TRACE(std::to_string(from.rate) + " Hz, blocks of " + std::to_string(block) + " frames");
            constexpr size_t kFrames = 20000;
            const std::vector<uint8_t> in = Constant(from, kFrames);
            std::vector<uint8_t> out;
            PcmConverter converter(from, kOutputFormat);
            ASSERT_TRUE(converter.ok());
            // Block 0 hands the whole input to one Put; other sizes cut it at frame boundaries,
            // with a shorter last block.
            const size_t step = block == 0 ? in.size() : block * size_t(from.bytes_per_frame());
            for (size_t at = 0; at < in.size(); at += step)
                ASSERT_TRUE(converter.Put({in.data() + at, std::min(step, in.size() - at)}, out));
            ASSERT_TRUE(converter.Flush(out));
            // The output is taken as 44100 Hz at four bytes a frame, rounded up: 20000 frames at
            // 96000 Hz give 9187.5, so 9188 frames or 36752 bytes.
            const size_t expected = (kFrames * 44100 + size_t(from.rate) - 1) / size_t(from.rate);
            EXPECT_EQ(out.size(), expected * 4);
            int16_t last = 0;
            // The last frame's first 16-bit sample shows whether the converter let the signal fade
            // at the end.
            if (out.size() >= 4) std::memcpy(&last, &out[out.size() - 4], 2);
            EXPECT_GT(last, 4000) << "the end is silent";
        }
    }
}

}  // namespace
}  // namespace skenvara
