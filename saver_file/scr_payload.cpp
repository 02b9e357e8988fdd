#include "saver_file/scr_payload.h"

#include <algorithm>
#include <climits>

#include "platform/imaging/byte_reader.h"

namespace skenvara {

namespace {

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

// The player type that downloads its scene, the one whose file carries no reserved word and scene.
constexpr int32_t kWebOnlyPlayerType = 1;

}  // namespace

void WriteScrSettingsBlock(ArchiveWriter& ar, const ScrSettingsBlock& block) {
    ar.WriteInt(block.player_type);
    ar.WriteInt(block.always_check);
    ar.WriteInt(block.reserved);
    ar.WriteInt(block.interval_unit);
    ar.WriteInt(block.interval_value);
    ar.WriteString(block.base_url);
    ar.WriteString(block.script_name);
    ar.WriteString(block.user_name);
    ar.WriteString(block.password);
}

bool ReadPayloadSettings(std::span<const uint8_t> file, uint64_t program_length, ScrPayload* out,
                         std::string* error) {
    const uint64_t size = file.size();
    if (size < program_length + 5 || program_length > size) {
        SetError(error, "the file carries no screen saver settings");
        return false;
    }
    ScrPayload payload;
    payload.settings_dialog_byte = file[size - 1];
    payload.block_offset = imaging_detail::ByteReader(file, size - 5).U32();
    const uint64_t block_end = size - 5;
    if (payload.block_offset < program_length || payload.block_offset >= block_end) {
        SetError(error, "the settings offset lies outside the appended data");
        return false;
    }
    try {
        ArchiveReader ar(file.data() + payload.block_offset, block_end - payload.block_offset);
        ScrSettingsBlock& b = payload.block;
        b.player_type = ar.ReadInt();
        b.always_check = ar.ReadInt();
        b.reserved = ar.ReadInt();
        b.interval_unit = ar.ReadInt();
        b.interval_value = ar.ReadInt();
        b.base_url = ar.ReadString();
        b.script_name = ar.ReadString();
        b.user_name = ar.ReadString();
        b.password = ar.ReadString();
        // The block fills its place: a P that points anywhere but its start reads other bytes as settings.
        if (ar.remaining() != 0) {
            SetError(error, "the settings block does not end where the file's tail begins");
            return false;
        }
    } catch (const ArchiveException& e) {
        if (error) *error = std::string("the settings block is damaged: ") + e.what();
        return false;
    }
    // P at the end of the program belongs to a saver without a scene; every other one carries the
    // reserved word and a scene of at least one byte before its block. A file with a scene whose P points
    // at the program's end reads player type 0 from the reserved word, so it cannot pass for web-only.
    if (payload.block_offset == program_length) {
        if (payload.block.player_type != kWebOnlyPlayerType) {
            SetError(error, "the settings offset leaves no room for the scene");
            return false;
        }
    } else if (payload.block_offset <= program_length + 4) {
        SetError(error, "the settings offset leaves no room for the reserved word and a scene");
        return false;
    }
    *out = std::move(payload);
    return true;
}

bool ScenePayloadRange(std::span<const uint8_t> file, uint64_t program_length, const ScrPayload& payload,
                       uint64_t* begin, uint64_t* end) {
    const uint64_t b = program_length + 4;
    const uint64_t e = payload.block_offset;
    if (e <= b || e > file.size()) return false;
    *begin = b;
    *end = e;
    return true;
}

int UpdateIntervalMinutes(int unit, int value, int current, int profile_minutes) {
    int64_t minutes = current;
    if (unit == 0)
        minutes = value;
    else if (unit == 1)
        minutes = int64_t(value) * 60;
    else if (unit == 2)
        minutes = int64_t(value) * 1440;
    if (profile_minutes > 0) minutes = profile_minutes;
    return static_cast<int>(std::clamp<int64_t>(minutes, INT_MIN, INT_MAX));
}

}  // namespace skenvara
