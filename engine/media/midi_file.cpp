#include "engine/media/midi_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace skenvara {

namespace {

// The player keeps at most this many tracks and plays nothing of a file with more.
constexpr uint32_t kMaxTracks = 127;

// Reads one track's bytes; every read that would pass the end fails the track.
class TrackReader {
public:
    explicit TrackReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool at_end() const { return pos_ == bytes_.size(); }
    std::optional<uint8_t> Byte() {
        if (at_end()) return std::nullopt;
        return bytes_[pos_++];
    }
    std::optional<uint8_t> Peek() const {
        if (at_end()) return std::nullopt;
        return bytes_[pos_];
    }
    // A variable-length quantity: at most four bytes, as the player reads it.
    std::optional<uint32_t> Number() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto b = Byte();
            if (!b) return std::nullopt;
            value = value << 7 | (*b & 0x7F);
            if (!(*b & 0x80)) return value;
        }
        return std::nullopt;
    }
    std::optional<std::span<const uint8_t>> Bytes(uint32_t count) {
        if (bytes_.size() - pos_ < count) return std::nullopt;
        pos_ += count;
        return bytes_.subspan(pos_ - count, count);
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

uint32_t Be(std::span<const uint8_t> bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// The length that the player demands of a meta event of `type`, or -1 when any will do.
int FixedMetaLength(uint8_t type) {
    switch (type) {
        case 0x2F:  // end of track
            return 0;
        case 0x51:  // tempo
            return 3;
        case 0x54:  // time code offset
            return 5;
        case 0x58:  // time signature
            return 4;
        case 0x59:  // key signature
            return 2;
        default:
            return -1;
    }
}

// The events of one track, up to its end-of-track event, or up to the end of its bytes when those are all
// that its chunk declares (`cut` clear).
bool IsPlayableTrack(std::span<const uint8_t> bytes, bool cut) {
    TrackReader track(bytes);
    // The last channel status. System exclusive and meta events end it, as the file format has it: the
    // player would take them for the running status and read the next data byte as one of them.
    uint8_t running = 0;
    while (!track.at_end()) {
        if (!track.Number()) return false;  // delta time
        const auto next = track.Peek();
        if (!next) return false;
        uint8_t status = running;
        if (*next & 0x80) status = *track.Byte();
        if (status >= 0x80 && status < 0xF0) {
            const int data = (status & 0xE0) == 0xC0 ? 1 : 2;  // program change and channel pressure: one
            for (int i = 0; i < data; ++i) {
                const auto b = track.Byte();
                if (!b || (*b & 0x80)) return false;
            }
            running = status;
            continue;
        }
        if (status == 0xF0) {
            const auto length = track.Number();
            if (!length || !track.Bytes(*length)) return false;
            running = 0;
            continue;
        }
        if (status != 0xFF) return false;  // no running status, an escape (0xF7) or a real-time byte
        running = 0;
        const auto type = track.Byte();
        const auto length = type ? track.Number() : std::nullopt;
        const auto body = length ? track.Bytes(*length) : std::nullopt;
        if (!body) return false;
        const int fixed = FixedMetaLength(*type);
        if (fixed >= 0 && body->size() != size_t(fixed)) return false;
        if (*type == 0x51 && Be(*body, 0, 3) == 0) return false;  // a tempo of zero
        if (*type == 0x2F) return true;                           // end of track: what follows it is not read
    }
    return !cut;
}

}  // namespace

bool IsPlayableMidiFile(std::span<const uint8_t> song) {
    if (song.size() < 14 || song.size() > kMaxMidiFileBytes || std::memcmp(song.data(), "MThd", 4) != 0 ||
        Be(song, 4, 4) != 6)
        return false;
    const uint32_t format = Be(song, 8, 2), tracks = Be(song, 10, 2), division = Be(song, 12, 2);
    // Time in frames of SMPTE time code (the top bit of the division) is not played.
    if (format > 2 || tracks == 0 || tracks > kMaxTracks || division == 0 || (division & 0x8000))
        return false;
    size_t pos = 14;
    for (uint32_t i = 0; i < tracks; ++i) {
        if (song.size() - pos < 8 || std::memcmp(song.data() + pos, "MTrk", 4) != 0) return false;
        const size_t length = Be(song, pos + 4, 4);
        // A track declared longer than the file is read up to its end-of-track event, which must be there.
        const size_t end = pos + 8 + std::min(length, song.size() - pos - 8);
        if (!IsPlayableTrack(song.subspan(pos + 8, end - pos - 8), end - pos - 8 < length)) return false;
        pos = end;
    }
    return true;
}

}  // namespace skenvara
