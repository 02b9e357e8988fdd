#include "runtime/saver/scr_payload.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace skenvara {

namespace {

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

uint64_t ReadLe(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The ELF fields this reader needs, at their offsets for the 32-bit and 64-bit classes.
struct ElfLayout {
    int word;  // 4 or 8: size of addresses and offsets
    size_t ehsize, phoff, shoff, phentsize, phnum, shentsize, shnum;
    size_t p_offset, p_filesz;
    size_t sh_type, sh_offset, sh_size;
};

constexpr ElfLayout kElf32{4, 52, 28, 32, 42, 44, 46, 48, 4, 16, 4, 16, 20};
constexpr ElfLayout kElf64{8, 64, 32, 40, 54, 56, 58, 60, 8, 32, 4, 24, 32};
constexpr uint32_t kShtNobits = 8;

// The player type that downloads its scene, the one whose file carries no reserved word and scene.
constexpr int32_t kWebOnlyPlayerType = 1;

}  // namespace

std::optional<uint64_t> ElfImageLength(std::span<const uint8_t> file, std::string* error) {
    const uint64_t size = file.size();
    if (size < 16 || std::memcmp(file.data(),
                                 "\x7f"
                                 "ELF",
                                 4) != 0) {
        SetError(error, "not an ELF program");
        return std::nullopt;
    }
    if (file[5] != 1) {  // big-endian images are not ours to run
        SetError(error, "not a little-endian ELF program");
        return std::nullopt;
    }
    const ElfLayout* l = file[4] == 1 ? &kElf32 : file[4] == 2 ? &kElf64 : nullptr;
    if (!l || size < l->ehsize) {
        SetError(error, "truncated ELF header");
        return std::nullopt;
    }
    const uint8_t* h = file.data();
    const uint64_t phoff = ReadLe(h + l->phoff, l->word);
    const uint64_t shoff = ReadLe(h + l->shoff, l->word);
    const uint64_t phentsize = ReadLe(h + l->phentsize, 2);
    const uint64_t phnum = ReadLe(h + l->phnum, 2);
    const uint64_t shentsize = ReadLe(h + l->shentsize, 2);
    uint64_t shnum = ReadLe(h + l->shnum, 2);

    // A table is inside the file when it starts and ends there; sizes are at most 65535 x 65535, so the
    // products cannot overflow.
    auto table_fits = [&](uint64_t off, uint64_t entsize, uint64_t count, size_t min_entsize) {
        return count == 0 || (entsize >= min_entsize && off <= size && entsize * count <= size - off);
    };
    const size_t min_ph = l->p_filesz + l->word, min_sh = l->sh_size + l->word;
    if (!table_fits(phoff, phentsize, phnum, min_ph)) {
        SetError(error, "ELF program headers lie outside the file");
        return std::nullopt;
    }
    // With 65280 or more sections the count moves into the first section header's size field.
    if (shnum == 0 && shoff != 0) {
        if (!table_fits(shoff, shentsize, 1, min_sh)) {
            SetError(error, "ELF section headers lie outside the file");
            return std::nullopt;
        }
        shnum = ReadLe(h + shoff + l->sh_size, l->word);
        if (shnum > size) {
            SetError(error, "ELF section count is out of range");
            return std::nullopt;
        }
    }
    if (!table_fits(shoff, shentsize, shnum, min_sh)) {
        SetError(error, "ELF section headers lie outside the file");
        return std::nullopt;
    }

    uint64_t end = l->ehsize;
    if (phnum) end = std::max(end, phoff + phentsize * phnum);
    if (shnum) end = std::max(end, shoff + shentsize * shnum);
    auto extend = [&](uint64_t off, uint64_t len) {
        if (off > size || len > size - off) return false;
        end = std::max(end, off + len);
        return true;
    };
    for (uint64_t i = 0; i < phnum; ++i) {
        const uint8_t* ph = h + phoff + i * phentsize;
        if (!extend(ReadLe(ph + l->p_offset, l->word), ReadLe(ph + l->p_filesz, l->word))) {
            SetError(error, "an ELF segment lies outside the file");
            return std::nullopt;
        }
    }
    for (uint64_t i = 0; i < shnum; ++i) {
        const uint8_t* sh = h + shoff + i * shentsize;
        if (ReadLe(sh + l->sh_type, 4) == kShtNobits) continue;  // .bss and the like take no file bytes
        if (!extend(ReadLe(sh + l->sh_offset, l->word), ReadLe(sh + l->sh_size, l->word))) {
            SetError(error, "an ELF section lies outside the file");
            return std::nullopt;
        }
    }
    return end;
}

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
    payload.block_offset = static_cast<uint32_t>(ReadLe(file.data() + size - 5, 4));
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
