#include "platform/audio/wave_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/audio/pcm_converter.h"
#include "platform/audio/sound_library.h"

namespace skenvara {

namespace {

uint32_t Le(std::span<const uint8_t> bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

bool HasId(std::span<const uint8_t> bytes, size_t at, const char* id) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

// The format tag of a "fmt " chunk, the extensible form's sub-format resolved; 0 when unknown.
uint32_t FormatTag(std::span<const uint8_t> fmt) {
    const uint32_t tag = Le(fmt, 0, 2);
    if (tag != 0xFFFE) return tag;
    // The sub-format is a GUID whose first field is the plain tag and whose rest is fixed.
    static constexpr uint8_t kGuidTail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (fmt.size() < 40 || std::memcmp(fmt.data() + 26, kGuidTail, sizeof kGuidTail) != 0) return 0;
    return Le(fmt, 24, 2);
}

// A chunk after the RIFF header: where its header is, the length that it declares and its body, cut to
// what the file holds.
struct Chunk {
    size_t pos;
    uint32_t declared;
    std::span<const uint8_t> body;
};

bool IsRiff(std::span<const uint8_t> wave) {
    return wave.size() >= 12 && HasId(wave, 0, "RIFF") && HasId(wave, 8, "WAVE");
}

// The chunks of a wave file in order, up to the end of its bytes; none when it is not one. SDL's reader
// also takes the chunks without the RIFF header, after a bare "WAVE".
std::vector<Chunk> Chunks(std::span<const uint8_t> wave) {
    std::vector<Chunk> chunks;
    const bool bare = !IsRiff(wave) && wave.size() >= 4 && HasId(wave, 0, "WAVE");
    if (!IsRiff(wave) && !bare) return chunks;
    for (size_t pos = bare ? 4 : 12; pos + 8 <= wave.size();) {
        const uint32_t declared = Le(wave, pos + 4, 4);
        chunks.push_back(
            {pos, declared, wave.subspan(pos + 8, std::min<size_t>(declared, wave.size() - pos - 8))});
        pos += 8 + size_t(declared) + (declared & 1);
    }
    return chunks;
}

// SDL's reader allocates the length that a chunk declares before it reads what is there: a data chunk
// declaring 2 GB in a file of a hundred bytes took 2 GB. Writers that stream leave such lengths in real
// files (0xFFFFFFFF), so the lengths are cut to what the file holds, in a copy for SDL; empty when none
// needs it.
std::vector<uint8_t> CutToFile(std::span<const uint8_t> wave, const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> cut;
    const auto put = [&](size_t at, size_t value) {
        if (cut.empty()) cut.assign(wave.begin(), wave.end());
        for (int i = 0; i < 4; ++i) cut[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    if (IsRiff(wave) && Le(wave, 4, 4) > wave.size() - 8) put(4, wave.size() - 8);
    for (const Chunk& chunk : chunks)
        if (chunk.declared > chunk.body.size()) put(chunk.pos + 4, chunk.body.size());
    return cut;
}

// SDL's reader refuses 64-bit float samples; such a wave is read here (its first "fmt " chunk and the first
// "data" chunk after it) and narrowed to 32-bit float for the converter.
std::optional<std::vector<uint8_t>> DecodeDoubleWave(std::span<const uint8_t> wave,
                                                     const std::vector<Chunk>& chunks, SoundFormat to) {
    std::span<const uint8_t> fmt, data;
    for (const Chunk& chunk : chunks) {
        if (HasId(wave, chunk.pos, "fmt ") && fmt.empty()) fmt = chunk.body;
        if (HasId(wave, chunk.pos, "data") && !fmt.empty()) {
            data = chunk.body;
            break;
        }
    }
    if (fmt.size() < 16 || FormatTag(fmt) != 3 || Le(fmt, 14, 2) != 64) return std::nullopt;
    const uint32_t channels = Le(fmt, 2, 2), rate = Le(fmt, 4, 4);
    if (channels == 0 || Le(fmt, 12, 2) != channels * 8 || rate > uint32_t(kMaxPcmRate)) return std::nullopt;
    const size_t samples = data.size() / (channels * 8) * channels;
    if (samples == 0) return std::nullopt;
    std::vector<float> narrowed(samples);
    for (size_t i = 0; i < samples; ++i) {
        double sample;
        std::memcpy(&sample, data.data() + 8 * i, 8);
        // Past full scale it clips anyway; a NaN becomes silence rather than an undefined conversion.
        narrowed[i] = std::isnan(sample) ? 0.0f : static_cast<float>(std::clamp(sample, -1.0, 1.0));
    }
    std::vector<uint8_t> pcm =
        ConvertPcm({reinterpret_cast<const uint8_t*>(narrowed.data()), samples * sizeof(float)},
                   {int(rate), int(channels), SampleType::F32}, to);
    if (pcm.empty()) return std::nullopt;
    return pcm;
}

}  // namespace

std::optional<std::vector<uint8_t>> DecodeWave(std::span<const uint8_t> wave, SoundFormat to) {
    if (wave.empty() || wave.size() > size_t(std::numeric_limits<int>::max())) return std::nullopt;
    const std::vector<Chunk> chunks = Chunks(wave);
    const std::vector<uint8_t> cut = CutToFile(wave, chunks);
    const std::span<const uint8_t> input = cut.empty() ? wave : std::span<const uint8_t>(cut);
    SoundLibrary* library = SoundLibraryHere();
    if (!library) return std::nullopt;
    SoundFormat from;
    std::vector<uint8_t> samples;
    if (!library->ReadWave(input, from, samples)) return DecodeDoubleWave(wave, chunks, to);
    std::optional<std::vector<uint8_t>> result;
    if (!samples.empty()) {
        std::vector<uint8_t> pcm = ConvertPcm(samples, from, to);
        if (!pcm.empty()) result = std::move(pcm);
    }
    return result;
}

}  // namespace skenvara
