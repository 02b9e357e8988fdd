// libmpg123 behind Mp3Library, in feed mode.
#include <mpg123.h>

#include "platform/audio/mp3_library.h"

namespace skenvara {

namespace {

// Owns the feed handle and deletes it at destruction.
class Mpg123Decoder : public Mp3Decoder {
public:
    explicit Mpg123Decoder(mpg123_handle* handle) : handle_(handle) {}
    ~Mpg123Decoder() override { mpg123_delete(handle_); }

    // Feeds the bytes, then drains every sample they complete before returning.
    bool Decode(std::span<const uint8_t> data, std::vector<uint8_t>& out, int& error) override {
        if (mpg123_feed(handle_, data.data(), data.size()) != MPG123_OK) {
            error = mpg123_errcode(handle_);
            return false;
        }
        unsigned char chunk[16384];
        for (;;) {
            size_t got = 0;
            const int result = mpg123_read(handle_, chunk, sizeof chunk, &got);
            // The bytes of each read are kept even when the result ends the loop.
            out.insert(out.end(), chunk, chunk + got);
            // NEW_FORMAT only reports that the stream's format is known, so reading goes on.
            if (result == MPG123_OK || result == MPG123_NEW_FORMAT) continue;
            if (result == MPG123_NEED_MORE || result == MPG123_DONE) return true;
            error = result;
            return false;
        }
    }

private:
    mpg123_handle* handle_;
};

class Mpg123Library : public Mp3Library {
public:
    // Needed only by libraries before 1.27; harmless after.
    Mpg123Library() : ready_(mpg123_init() == MPG123_OK) {}

    // The library's list of decoders ends with a null entry, so the first entry tells whether
    // there is one.
    bool has_decoder() override {
        if (!ready_) return false;
        const char** decoders = mpg123_supported_decoders();
        return decoders && decoders[0];
    }

    std::unique_ptr<Mp3Decoder> Open(int rate, int channels, bool halved, int& error) override {
        if (!ready_) return nullptr;
        error = MPG123_OK;
        mpg123_handle* handle = mpg123_new(nullptr, &error);
        if (!handle) return nullptr;
        // The handle is wrapped before it is configured, so every failing return below still
        // deletes it.
        auto decoder = std::make_unique<Mpg123Decoder>(handle);
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // format_none clears every accepted output format, and then only the requested rate and
        // channels in unsigned 8-bit are allowed. This fixes what Decode produces whatever the
        // source holds.
        if ((halved && mpg123_param(handle, MPG123_DOWN_SAMPLE, 1, 0) != MPG123_OK) ||
            mpg123_format_none(handle) != MPG123_OK ||
            mpg123_format(handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_UNSIGNED_8) !=
                MPG123_OK ||
            mpg123_open_feed(handle) != MPG123_OK) {
            error = mpg123_errcode(handle);
            return nullptr;
        }
        return decoder;
    }

private:
    bool ready_;
};

}  // namespace

}  // namespace skenvara

// The one library object is made on the first call, running mpg123_init once, and lives until the
// process ends.
extern "C" skenvara::Mp3Library* skenvara_mp3_module() {
    static skenvara::Mpg123Library library;
    return &library;
}
