/*
 * SoundFile holds one SoundDecoder from the video library and forwards Next and Rewind to it,
 * giving false when none is open. SoundFileVoice opens its file when built and decodes the first
 * piece at once, so undecodable data fails there. Fill then copies pieces out, decoding more and
 * rewinding for a loop as needed.
 */
#include "platform/video/sound_file.h"

#include <algorithm>
#include <cstring>

namespace skenvara {

SoundFile::SoundFile() = default;
SoundFile::~SoundFile() = default;

bool SoundFile::OpenMemory(std::span<const uint8_t> bytes) {
    // Drops the previous decoder first, so a failed open leaves is_open false.
    decoder_.reset();
    VideoLibrary* library = VideoLibraryHere();
    if (!library) {
        error_ = kNoVideoLibraries;
        return false;
    }
    decoder_ = library->OpenSound(bytes, error_);
    return decoder_ != nullptr;
}

bool SoundFile::Next(std::vector<uint8_t>& out) {
    return decoder_ && decoder_->Next(out);
}

bool SoundFile::Rewind() {
    return decoder_ && decoder_->Rewind();
}

SoundFileVoice::SoundFileVoice(std::span<const uint8_t> bytes, bool loop) : loop_(loop) {
    ok_ = file_.OpenMemory(bytes);
    // Sound that opens but never decodes would only show as silence.
    if (ok_) {
        ok_ = file_.Next(pending_);
        if (!ok_) error_ = "no sound that can be decoded";
    } else {
        error_ = file_.error();
    }
    // The first piece counts as sound of the first round, so a looping voice may rewind after it.
    sounded_this_round_ = ok_;
}

size_t SoundFileVoice::Fill(uint8_t* out, size_t bytes) {
    if (!ok_) return 0;
    size_t written = 0;
    while (written < bytes) {
        if (position_ == pending_.size()) {
            pending_.clear();
            position_ = 0;
            if (file_.Next(pending_)) {
                sounded_this_round_ = true;
                continue;
            }
            // A round without sound would repeat for ever without a sound.
            if (!loop_ || !sounded_this_round_ || !file_.Rewind()) break;
            sounded_this_round_ = false;
            continue;
        }
        // Takes what is left of the piece, up to the room left: asked 4096, piece of 3000 at
        // position 2000, so 1000 are copied.
        const size_t n = std::min(bytes - written, pending_.size() - position_);
        std::memcpy(out + written, pending_.data() + position_, n);
        written += n;
        position_ += n;
    }
    return written;
}

}  // namespace skenvara
