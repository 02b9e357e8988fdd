#include "engine/media/acm_converter.h"

#include <mpg123.h>

#include <algorithm>
#include <mutex>

namespace skenvara {

namespace {
bool LibraryReady() {
    // Needed only by libraries before 1.27; harmless after.
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}
}  // namespace

bool IsMp3CodecInstalled() {
    if (!LibraryReady()) return false;
    const char** decoders = mpg123_supported_decoders();
    return decoders && decoders[0];
}

bool CAcmConverter::Open(const MpegLayer3Format& source_format, const SoundFormat& target_format) {
    Close();
    if (!LibraryReady()) return false;
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (!handle_) {
        last_result = error;
        return false;
    }
    format_ = target_format;
    const bool halved = int(source_format.samples_per_sec) == target_format.rate * 2;
    const int channels = target_format.channels == 1 ? MPG123_MONO : MPG123_STEREO;
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if ((halved && mpg123_param(handle_, MPG123_DOWN_SAMPLE, 1, 0) != MPG123_OK) ||
        mpg123_format_none(handle_) != MPG123_OK ||
        mpg123_format(handle_, target_format.rate, channels, MPG123_ENC_UNSIGNED_8) != MPG123_OK ||
        mpg123_open_feed(handle_) != MPG123_OK) {
        last_result = mpg123_errcode(handle_);
        Close();
        return false;
    }
    return true;
}

bool CAcmConverter::Prepare() {
    source.assign(kSourceBlock, 0);
    // 8-bit PCM of the lowest bit rates is about 44 times larger than the MP3; the vector grows past this
    // when a block gives more.
    target_size = kSourceBlock * 4;
    target.reserve(target_size);
    return handle_ != nullptr;
}

bool CAcmConverter::Convert(Mode mode) {
    target.clear();
    source_used = 0;
    if (!handle_) return false;
    const size_t length = std::min(source_length, source.size());
    if (mpg123_feed(handle_, source.data(), length) != MPG123_OK) {
        last_result = mpg123_errcode(handle_);
        return false;
    }
    // The decoder keeps what it was fed, so every byte counts as used.
    source_used = length;
    unsigned char chunk[16384];
    for (;;) {
        size_t got = 0;
        const int result = mpg123_read(handle_, chunk, sizeof chunk, &got);
        target.insert(target.end(), chunk, chunk + got);
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) continue;
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
        last_result = result;
        return false;
    }
    // The feed decoder needs no start or end mark: it holds an incomplete frame until more comes, and
    // after the last block nothing is left that could complete one.
    (void)mode;
    return true;
}

void CAcmConverter::Close() {
    if (handle_) {
        mpg123_delete(handle_);
        handle_ = nullptr;
    }
    source.clear();
    source.shrink_to_fit();
    target.clear();
    target.shrink_to_fit();
    source_length = source_used = 0;
}

}  // namespace skenvara
