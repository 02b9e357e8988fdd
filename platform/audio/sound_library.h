#pragma once
// What the sound output and the wave reader need of the sound libraries (SDL2 for the device and the wave
// reader, FFmpeg's resampler for conversions). The screen saver loads them as a module only when a scene
// plays a sound, and the builder in the same way; the tests link them.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/sound_format.h"

namespace skenvara {

// An open sound device that pulls its buffers through the callback given to OpenDevice.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // From any thread; the callback is not called any more once this returns.
    virtual void Close() = 0;
};

// One conversion between two PCM formats, in pieces.
class PcmResampler {
public:
    virtual ~PcmResampler() = default;
    // Room in frames that converting `frames` more (0 to flush) may need.
    virtual int OutRoom(int frames) = 0;
    // Converts `frames` frames at `in` (null to flush) into at most `room` frames at `out`; the frames
    // written, negative on a failure.
    virtual int Convert(uint8_t* out, int room, const uint8_t* in, int frames) = 0;
};

class SoundLibrary {
public:
    using Fill = void (*)(void* user, uint8_t* out, int bytes);

    virtual ~SoundLibrary() = default;
    // The device that SDL_AUDIODRIVER picks, playing `format` in buffers of `frames` and filled by `fill`;
    // null when none opens.
    virtual std::unique_ptr<SoundDevice> OpenDevice(SoundFormat format, int frames, Fill fill,
                                                    void* user) = 0;
    // A wave file's samples as the library's reader gives them; false when it refuses the file.
    virtual bool ReadWave(std::span<const uint8_t> wave, SoundFormat& format,
                          std::vector<uint8_t>& samples) = 0;
    // Null when the formats are outside what the resampler takes.
    virtual std::unique_ptr<PcmResampler> MakeResampler(SoundFormat from, SoundFormat to) = 0;
};

// The sound libraries, loaded on the first call; null (and said once on stderr) when they cannot be had.
SoundLibrary* SoundLibraryHere();

}  // namespace skenvara

extern "C" skenvara::SoundLibrary* skenvara_sound_module();
