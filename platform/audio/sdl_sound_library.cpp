// The sound libraries behind SoundLibrary: SDL2's device and wave reader, FFmpeg's resampler.
#include <SDL.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <atomic>
#include <optional>
#include <vector>

#include "platform/audio/sound_library.h"

namespace skenvara {

namespace {

class SdlDevice : public SoundDevice {
public:
    SdlDevice(SoundLibrary::Fill fill, void* user) : fill_(fill), user_(user) {}
    ~SdlDevice() override {
        Close();
        if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool Open(SoundFormat format, int frames) {
        // Audio brings up SDL's events, which would take SIGINT and SIGTERM for a quit event that nobody
        // here reads: the program would then outlive a logout or a kill. Ending on a signal is the
        // program's own business.
        SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
        audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!audio_) return false;
        SDL_AudioSpec want{};
        want.freq = format.rate;
        want.format = format.type == SampleType::U8 ? AUDIO_U8 : AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = static_cast<Uint16>(frames);
        want.callback = [](void* self, Uint8* stream, int len) {
            auto* device = static_cast<SdlDevice*>(self);
            device->fill_(device->user_, stream, len);
        };
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the device needs, and voices mix in one format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void Close() override {
        if (device_ != 0 && !closed_.exchange(true)) SDL_CloseAudioDevice(device_);
    }

private:
    SoundLibrary::Fill fill_;
    void* user_;
    bool audio_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::atomic<bool> closed_{false};
};

AVSampleFormat AvType(SampleType type) {
    switch (type) {
        case SampleType::U8:
            return AV_SAMPLE_FMT_U8;
        case SampleType::S16:
            return AV_SAMPLE_FMT_S16;
        case SampleType::S32:
            return AV_SAMPLE_FMT_S32;
        case SampleType::F32:
            break;
    }
    return AV_SAMPLE_FMT_FLT;
}

class SwrResampler : public PcmResampler {
public:
    explicit SwrResampler(SwrContext* context) : context_(context) {}
    ~SwrResampler() override { swr_free(&context_); }
    int OutRoom(int frames) override { return swr_get_out_samples(context_, frames); }
    int Convert(uint8_t* out, int room, const uint8_t* in, int frames) override {
        uint8_t* planes[1] = {out};
        const uint8_t* sources[1] = {in};
        return swr_convert(context_, planes, room, in ? sources : nullptr, frames);
    }

private:
    SwrContext* context_;
};

std::optional<SoundFormat> FormatOf(const SDL_AudioSpec& spec) {
    SoundFormat format;
    format.rate = spec.freq;
    format.channels = spec.channels;
    switch (spec.format) {
        case AUDIO_U8:
            format.type = SampleType::U8;
            break;
        case AUDIO_S16SYS:
            format.type = SampleType::S16;
            break;
        case AUDIO_S32SYS:  // 24-bit samples too: SDL's reader widens them
            format.type = SampleType::S32;
            break;
        case AUDIO_F32SYS:
            format.type = SampleType::F32;
            break;
        default:
            return std::nullopt;  // SDL's reader yields only these on this machine's byte order
    }
    return format;
}

class SdlSoundLibrary : public SoundLibrary {
public:
    std::unique_ptr<SoundDevice> OpenDevice(SoundFormat format, int frames, Fill fill, void* user) override {
        auto device = std::make_unique<SdlDevice>(fill, user);
        if (!device->Open(format, frames)) return nullptr;
        return device;
    }

    bool ReadWave(std::span<const uint8_t> wave, SoundFormat& format,
                  std::vector<uint8_t>& samples) override {
        SDL_RWops* rw = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
        if (!rw) return false;
        SDL_AudioSpec spec{};
        Uint8* data = nullptr;
        Uint32 length = 0;
        const bool loaded = SDL_LoadWAV_RW(rw, 1, &spec, &data, &length) != nullptr;
        // SDL keeps the reader's error text in storage of the calling thread, which it frees only for
        // threads that it started itself: every scene player that met a bad wave would leak it when it
        // ended.
        SDL_TLSCleanup();
        if (!loaded) return false;
        const std::optional<SoundFormat> read = FormatOf(spec);
        if (read) {
            format = *read;
            samples.assign(data, data + length);
        }
        SDL_FreeWAV(data);
        return read.has_value();
    }

    std::unique_ptr<PcmResampler> MakeResampler(SoundFormat from, SoundFormat to) override {
        AVChannelLayout in_layout{}, out_layout{};
        av_channel_layout_default(&in_layout, from.channels);
        av_channel_layout_default(&out_layout, to.channels);
        SwrContext* context = nullptr;
        bool made = swr_alloc_set_opts2(&context, &out_layout, AvType(to.type), to.rate, &in_layout,
                                        AvType(from.type), from.rate, 0, nullptr) == 0;
        if (made && from.channels == 1) {
            // Mono plays at its own level on every channel, as a wave device plays it; the resampler's own
            // mix would lower it by 3 dB.
            const std::vector<double> matrix(size_t(to.channels), 1.0);
            made = swr_set_matrix(context, matrix.data(), 1) == 0;
        }
        av_channel_layout_uninit(&in_layout);
        av_channel_layout_uninit(&out_layout);
        if (!made || swr_init(context) < 0) {
            swr_free(&context);
            return nullptr;
        }
        return std::make_unique<SwrResampler>(context);
    }
};

}  // namespace

}  // namespace skenvara

extern "C" skenvara::SoundLibrary* skenvara_sound_module() {
    static skenvara::SdlSoundLibrary library;
    return &library;
}
