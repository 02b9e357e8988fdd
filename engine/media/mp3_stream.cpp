#include "engine/media/mp3_stream.h"

#include <algorithm>
#include <cstring>

namespace skenvara {

bool IsSoundDeviceBusy(const SoundOutput* output) {
    return output == nullptr || !output->can_play();
}

void CMp3Stream::SetEvents(ManualResetEvent* started, ManualResetEvent* finished, ManualResetEvent* stop) {
    started_ = started;
    finished_ = finished;
    stop_ = stop;
}

bool CMp3Stream::PlayMemory(std::span<const uint8_t> data) {
    file_.Attach(data);
    if (!file_.FindFrameHeader()) return false;
    return Play();
}

bool CMp3Stream::OpenConverter() {
    consumed_ = 0;
    all_data_read_ = false;
    played_bytes_ = 0;
    pending_ = 0;
    file_.GetWaveFormats(source_format_, target_format_);
    // A failed stream makes the first conversion fail.
    converter_.Open(source_format_, target_format_);
    converter_.Prepare();
    return true;
}

bool CMp3Stream::Play() {
    OpenConverter();
    if (IsSoundDeviceBusy(output_)) return false;
    voice_ = std::make_shared<StreamVoice>(target_format_);
    if (!voice_->ok()) {
        voice_.reset();
        converter_.Close();
        return false;
    }
    output_->Add(voice_);
    auto fail = [&] {
        converter_.Close();
        CloseWaveOut();
        return false;
    };
    if (!QueueNextBuffer()) return fail();
    if (started_) started_->Set();
    for (;;) {
        // Reset before looking, so that a block that ends after the look still wakes the wait.
        buffer_done_.Reset();
        if (!all_data_read_ && pending_ < 2) {
            if (!QueueNextBuffer()) return fail();
            continue;
        }
        if (all_data_read_ && pending_ == 0) break;
        if (WaitForAny({&buffer_done_, stop_}) == 1) break;
    }
    // The converter's last samples follow the last block.
    if (!stop_->IsSet()) {
        voice_->EndOfData();
        WaitForAny({&voice_->finished(), stop_});
    }
    converter_.Close();
    // The worker sets finished once its last pass is over, so that a waited looping play goes on.
    return CloseWaveOut();
}

bool CMp3Stream::ConvertNextBlock() {
    const std::span<const uint8_t> data = file_.data();
    const size_t remaining = data.size() - consumed_;
    CAcmConverter::Mode mode;
    size_t length = CAcmConverter::kSourceBlock;
    if (CAcmConverter::kSourceBlock < remaining) {
        mode = consumed_ == 0 ? CAcmConverter::kFirst : CAcmConverter::kMiddle;
    } else {
        length = remaining;
        mode = CAcmConverter::kLast;
    }
    if (converter_.source.size() < length) return false;
    std::memcpy(converter_.source.data(), data.data() + consumed_, length);
    converter_.source_length = length;
    if (!converter_.Convert(mode)) return false;
    // A block the decoder took nothing from would be offered again for ever.
    if (converter_.source_used == 0 && length != 0) return false;
    consumed_ += converter_.source_used;
    if (consumed_ >= data.size()) all_data_read_ = true;
    return true;
}

bool CMp3Stream::QueueNextBuffer() {
    if (!ConvertNextBlock()) return false;
    played_bytes_ += converter_.target.size();
    ++pending_;
    if (!voice_->Write(converter_.target, [this] { WaveOutProc(); })) {
        --pending_;
        return false;
    }
    return true;
}

void CMp3Stream::WaveOutProc() {
    --pending_;
    buffer_done_.Set();
}

bool CMp3Stream::CloseWaveOut() {
    if (!voice_) return false;
    output_->Remove(voice_);
    // After this the output calls nothing of this stream any more.
    voice_->finished().Wait();
    voice_.reset();
    return true;
}

int CMp3Stream::TestDecode(std::span<const uint8_t> data) {
    file_.Attach(data);
    if (!file_.FindFrameHeader() || !IsMp3CodecInstalled()) return 0;
    if (IsSoundDeviceBusy(output_)) return -1;
    OpenConverter();
    size_t produced = 0;
    for (int block = 0; block < 2 && !all_data_read_; ++block) {
        if (!ConvertNextBlock()) {
            converter_.Close();
            return 0;
        }
        produced += converter_.target.size();
    }
    converter_.Close();
    if (finished_) finished_->Set();
    return produced > 0 ? 1 : 0;
}

}  // namespace skenvara
