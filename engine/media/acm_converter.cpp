#include "engine/media/acm_converter.h"

#include <algorithm>

#include "platform/audio/mp3_library.h"

namespace skenvara {

bool IsMp3CodecInstalled() {
    Mp3Library* library = Mp3LibraryHere();
    return library && library->has_decoder();
}

bool CAcmConverter::Open(const MpegLayer3Format& source_format, const SoundFormat& target_format) {
    Close();
    Mp3Library* library = Mp3LibraryHere();
    if (!library) return false;
    format_ = target_format;
    const bool halved = int(source_format.samples_per_sec) == target_format.rate * 2;
    decoder_ = library->Open(target_format.rate, target_format.channels, halved, last_result);
    return decoder_ != nullptr;
}

bool CAcmConverter::Prepare() {
    source.assign(kSourceBlock, 0);
    // 8-bit PCM of the lowest bit rates is about 44 times larger than the MP3; the vector grows past this
    // when a block gives more.
    target_size = kSourceBlock * 4;
    target.reserve(target_size);
    return decoder_ != nullptr;
}

bool CAcmConverter::Convert(Mode mode) {
    target.clear();
    source_used = 0;
    if (!decoder_) return false;
    const size_t length = std::min(source_length, source.size());
    // The decoder keeps what it was fed, so every byte counts as used.
    source_used = length;
    if (!decoder_->Decode({source.data(), length}, target, last_result)) return false;
    // The feed decoder needs no start or end mark: it holds an incomplete frame until more comes, and
    // after the last block nothing is left that could complete one.
    (void)mode;
    return true;
}

void CAcmConverter::Close() {
    decoder_.reset();
    source.clear();
    source.shrink_to_fit();
    target.clear();
    target.shrink_to_fit();
    source_length = source_used = 0;
}

}  // namespace skenvara
