/*
 * Mixes every added voice into one 16-bit stereo stream, either in the device's fill callback or
 * on a silent clock thread that runs when no device opens. Open runs once, from the constructor or
 * from the first query, and picks the device or else the clock. Add and Remove change the voice
 * list under the same mutex that Mix holds. Voices that end or are removed are told Stopped and
 * have their finished event set only after that mutex is released. The destructor closes the
 * device, stops and joins the clock, then releases any voices still held.
 */
#include "platform/audio/sound_output.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/sound_library.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"

namespace skenvara {

struct SoundOutput::Impl {
    SoundOutput* owner = nullptr;
    std::unique_ptr<SoundDevice> device;
    // The silent clock that stands in for a device.
    Thread clock;
    ManualResetEvent clock_stop;
    ManualResetEvent clock_named;
    // Set while the clock has voices to play (under `mutex`): without any it sleeps rather than ticking.
    ManualResetEvent clock_has_voices;

    std::mutex mutex;
    std::vector<std::shared_ptr<SoundVoice>> voices;
    // One voice's Fill output, reused from buffer to buffer.
    std::vector<uint8_t> scratch;
    // Running sums per sample in 32 bits, so that several loud voices can add past the 16-bit
    // range before the single clamp at the end.
    std::vector<int32_t> sum;

    std::once_flag opened;
    // Set once Open has run: the device can be closed from another thread from then on.
    std::atomic<bool> open_done{false};

    void Open();
    void Mix(uint8_t* out, size_t bytes);
    void RunClock();
};

namespace {
// The process's output once made; cleared as it goes.
std::atomic<SoundOutput*> g_process_output{nullptr};

void ReleaseVoices(std::vector<std::shared_ptr<SoundVoice>>& ended) {
    for (auto& voice : ended) {
        voice->Stopped();
        voice->finished().Set();
    }
    ended.clear();
}
}  // namespace

void SoundOutput::Impl::Mix(uint8_t* out, size_t bytes) {
    std::vector<std::shared_ptr<SoundVoice>> ended;
    {
        std::lock_guard lock(mutex);
        // Each S16 sample is 2 bytes: a 4096-byte buffer holds 2048 samples, which is 1024 stereo
        // frames.
        const size_t samples = bytes / 2;
        sum.assign(samples, 0);
        scratch.resize(bytes);
        for (auto it = voices.begin(); it != voices.end();) {
            // Rounding down drops an odd trailing byte. If a voice returns 4095 of 4096 bytes, got
            // becomes 4094, which is less than asked, so the voice counts as ended.
            const size_t got = (*it)->Fill(scratch.data(), bytes) / 2 * 2;
            for (size_t i = 0; i < got / 2; ++i) {
                int16_t s;
                std::memcpy(&s, scratch.data() + 2 * i, 2);
                sum[i] += s;
            }
            if (got < bytes) {
                ended.push_back(std::move(*it));
                it = voices.erase(it);
            } else {
                ++it;
            }
        }
        const bool silent = owner->muted();
        for (size_t i = 0; i < samples; ++i) {
            // Clamping keeps the sum in range: two voices at 30000 each sum to 60000, which is
            // written as 32767. Muted output still consumes every voice but writes zeros.
            const auto s = static_cast<int16_t>(silent ? 0 : std::clamp(sum[i], -32768, 32767));
            std::memcpy(out + 2 * i, &s, 2);
        }
    }
    // Released outside the lock because Stopped may run done calls that take this same
    // non-recursive mutex again through Add or Remove.
    ReleaseVoices(ended);
}

void SoundOutput::Impl::RunClock() {
    using namespace std::chrono;
    // It lives as long as the process: a name tells it from the program's own threads.
    ::pthread_setname_np(::pthread_self(), "skenvara-sound");
    // Open waits on this event, so the thread is already named when Open returns.
    clock_named.Set();
    // 1024 frames times 4 bytes gives 4096 bytes, and the period is 1000 × 1024 / 44100, about
    // 23.2 ms.
    const size_t bytes = size_t(kBufferFrames) * kOutputFormat.bytes_per_frame();
    std::vector<uint8_t> buffer(bytes);
    const auto period = duration_cast<steady_clock::duration>(duration<double, std::milli>(buffer_ms()));
    auto next = steady_clock::now();
    while (!clock_stop.IsSet()) {
        {
            std::lock_guard lock(mutex);
            // Resetting under the mutex pairs with Add, which sets the event under the same mutex,
            // so a voice added right after this check still wakes the clock.
            if (voices.empty()) clock_has_voices.Reset();
        }
        if (!clock_has_voices.IsSet()) {
            // A saver mostly plays no sound: the clock waits for the next voice and times it from then.
            ManualResetEvent* wake[] = {&clock_stop, &clock_has_voices};
            WaitForAny(wake);
            next = steady_clock::now();
            continue;
        }
        Mix(buffer.data(), bytes);
        // The deadline advances by a fixed period rather than from now, so the time spent mixing
        // does not add up as drift. Setting clock_stop cuts the wait short.
        next += period;
        clock_stop.WaitFor(next - steady_clock::now());
    }
}

SoundOutput::SoundOutput(Opening opening) : impl_(std::make_unique<Impl>()) {
    // Mix reads the mute flag through this pointer.
    impl_->owner = this;
    if (opening == Opening::kNow) Open();
}

void SoundOutput::Open() const {
    // call_once makes concurrent first callers wait until a single Open has finished.
    std::call_once(impl_->opened, [this] { impl_->Open(); });
}

void SoundOutput::Impl::Open() {
    if (SoundLibrary* library = SoundLibraryHere()) {
        // A lambda with no captures converts to the plain Fill function pointer. The Impl travels
        // to it as the user pointer.
        const auto fill = [](void* impl, uint8_t* out, int bytes) {
            static_cast<Impl*>(impl)->Mix(out, static_cast<size_t>(bytes));
        };
        device = library->OpenDevice(kOutputFormat, kBufferFrames, fill, this);
    }
    if (device) {
        open_done.store(true, std::memory_order_release);
        return;
    }
    if (clock.Start([this] { RunClock(); }))
        clock_named.Wait();
    else
        std::fputs("skenvara: no sound output and no clock thread; sounds end at once\n", stderr);
    // Set even when nothing plays, so that CloseDevice sees a finished Open.
    open_done.store(true, std::memory_order_release);
}

SoundOutput::~SoundOutput() {
    SoundOutput* self = this;
    // Clears the process pointer only if it still points at this output.
    g_process_output.compare_exchange_strong(self, nullptr);
    // Closing the device first stops its callback, and joining the clock stops the other caller of
    // Mix. Only then are the remaining voices taken without the mutex.
    CloseDevice();
    impl_->clock_stop.Set();
    if (impl_->clock.joinable()) impl_->clock.Join();
    impl_->device.reset();
    std::vector<std::shared_ptr<SoundVoice>> left;
    left.swap(impl_->voices);
    ReleaseVoices(left);
}

SoundOutput& SoundOutput::Process() {
    // Made once. kFirstUse keeps the sound libraries unloaded until a sound is played or asked
    // about.
    static SoundOutput output(Opening::kFirstUse);
    g_process_output.store(&output);
    return output;
}

SoundOutput* SoundOutput::ProcessIfOpen() {
    return g_process_output.load();
}

void SoundOutput::CloseDevice() {
    // The acquire load pairs with the release store in Open, so device is read only after Open has
    // written it. Before that the call does nothing.
    if (impl_->open_done.load(std::memory_order_acquire) && impl_->device) impl_->device->Close();
}

bool SoundOutput::has_device() const {
    Open();
    return impl_->device != nullptr;
}

bool SoundOutput::can_play() const {
    Open();
    // A joinable clock means the fallback thread started.
    return impl_->device != nullptr || impl_->clock.joinable();
}

void SoundOutput::Add(std::shared_ptr<SoundVoice> voice) {
    if (!voice) return;
    // With nothing to play into, the voice is released at once, so a player that waits on it
    // returns immediately.
    if (!can_play()) {
        std::vector<std::shared_ptr<SoundVoice>> ended{std::move(voice)};
        ReleaseVoices(ended);
        return;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->voices.push_back(std::move(voice));
    // Wakes a clock that sleeps for lack of voices.
    impl_->clock_has_voices.Set();
}

void SoundOutput::Remove(const std::shared_ptr<SoundVoice>& voice) {
    std::vector<std::shared_ptr<SoundVoice>> ended;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = std::find(impl_->voices.begin(), impl_->voices.end(), voice);
        // A voice that Mix has already released is no longer in the list, so Stopped is never told
        // twice.
        if (it == impl_->voices.end()) return;
        ended.push_back(std::move(*it));
        impl_->voices.erase(it);
    }
    ReleaseVoices(ended);
}

}  // namespace skenvara
