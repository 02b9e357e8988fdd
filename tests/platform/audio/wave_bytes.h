#pragma once
// RIFF WAVE files built in memory for the sound tests.
#include <cstdint>
#include <string>
#include <vector>

namespace skenvara::test {

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A canonical wave file: the 16-byte format chunk, then the data chunk.
inline std::vector<uint8_t> MakeWave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                     const std::vector<uint8_t>& data) {
    std::vector<uint8_t> w;
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    for (char c : std::string("RIFF")) w.push_back(static_cast<uint8_t>(c));
    PutLe(w, static_cast<uint32_t>(36 + data.size()), 4);
    for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<uint8_t>(c));
    PutLe(w, 16, 4);
    PutLe(w, tag, 2);
    PutLe(w, channels, 2);
    PutLe(w, rate, 4);
    PutLe(w, rate * align, 4);
    PutLe(w, align, 2);
    PutLe(w, bits, 2);
    for (char c : std::string("data")) w.push_back(static_cast<uint8_t>(c));
    PutLe(w, static_cast<uint32_t>(data.size()), 4);
    w.insert(w.end(), data.begin(), data.end());
    return w;
}

// `frames` frames of 16-bit stereo 44.1 kHz noise that is never silent.
inline std::vector<uint8_t> NoisePcm(size_t frames, uint32_t seed = 1) {
    std::vector<uint8_t> pcm;
    for (size_t i = 0; i < frames * 2; ++i) {
        seed = seed * 1103515245u + 12345u;
        const auto s = static_cast<int16_t>(((seed >> 16) % 20000) + 1000);
        PutLe(pcm, static_cast<uint16_t>(s), 2);
    }
    return pcm;
}

}  // namespace skenvara::test
