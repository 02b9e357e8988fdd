#pragma once
// Sound held in memory in any container and codec that FFmpeg reads (Ogg, FLAC, MP4, Matroska, a wave
// with compressed data, ...), decoded in order into the sound output's format, and the voice that plays
// it. The bytes are outside input: data that does not open or holds no sound that decodes fails cleanly.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/sound_voice.h"
#include "platform/video/video_library.h"

namespace skenvara {

class SoundFile {
public:
    SoundFile();
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // `bytes` must outlive this object. False, with error() saying why, when they hold no sound stream.
    bool OpenMemory(std::span<const uint8_t> bytes);
    bool is_open() const { return decoder_ != nullptr; }
    const std::string& error() const { return error_; }

    // Decodes up to the next piece of sound and appends it to `out` (kOutputFormat PCM); false at the end
    // of the data, or where it cannot be read any further.
    bool Next(std::vector<uint8_t>& out);
    // Back to the start, for a repeat.
    bool Rewind();

private:
    std::unique_ptr<SoundDecoder> decoder_;
    std::string error_;
};

// Plays a SoundFile once or looping. It decodes on the output's thread as the output asks for sound, so
// nothing but the piece being played is held. The bytes must outlive the voice.
class SoundFileVoice : public SoundVoice {
public:
    SoundFileVoice(std::span<const uint8_t> bytes, bool loop);
    // False, with error() saying why, when the bytes hold no sound that decodes; such a voice ends at
    // once.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    size_t Fill(uint8_t* out, size_t bytes) override;

private:
    SoundFile file_;
    bool loop_;
    bool ok_ = false;
    std::string error_;
    std::vector<uint8_t> pending_;
    size_t position_ = 0;
    bool sounded_this_round_ = false;
};

}  // namespace skenvara
