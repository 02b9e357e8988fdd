#pragma once
// RIFF WAVE files built in memory for the sound tests.
#include <algorithm>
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

// `wave` with its "fmt " chunk in the other layout: a plain one becomes WAVE_FORMAT_EXTENSIBLE (its tag
// moved into the sub-format GUID) and an extensible one plain. Empty when there is no "fmt " chunk.
inline std::vector<uint8_t> SwapFormatLayout(const std::vector<uint8_t>& wave) {
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | wave[at + size_t(i)];
        return v;
    };
    std::vector<uint8_t> out(wave.begin(), wave.begin() + 12);
    bool found = false;
    for (size_t pos = 12; pos + 8 <= wave.size();) {
        const uint32_t length = le(pos + 4, 4);
        const size_t next = std::min(wave.size(), pos + 8 + length + (length & 1));
        if (std::string(wave.begin() + long(pos), wave.begin() + long(pos) + 4) != "fmt ") {
            out.insert(out.end(), wave.begin() + long(pos), wave.begin() + long(next));
            pos = next;
            continue;
        }
        found = true;
        const uint32_t tag = le(pos + 8, 2), channels = le(pos + 10, 2), bits = le(pos + 22, 2);
        const bool extensible = tag == 0xFFFE;
        for (char c : std::string("fmt ")) out.push_back(static_cast<uint8_t>(c));
        PutLe(out, extensible ? 18 : 40, 4);
        PutLe(out, extensible ? le(pos + 32, 2) : 0xFFFE, 2);
        out.insert(out.end(), wave.begin() + long(pos) + 10, wave.begin() + long(pos) + 24);
        if (extensible) {
            PutLe(out, 0, 2);  // no extra bytes
        } else {
            PutLe(out, 22, 2);
            PutLe(out, bits, 2);                   // all bits valid
            PutLe(out, channels == 1 ? 4 : 3, 4);  // centre, or left and right
            PutLe(out, tag, 4);
            for (uint8_t b : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
                out.push_back(b);
        }
        pos = next;
    }
    if (!found) return {};
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + size_t(i)] = static_cast<uint8_t>(riff >> (8 * i));
    return out;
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
