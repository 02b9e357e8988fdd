#pragma once
// The tail that the make step appends to a copy of the runtime program to make a screen saver file:
//
//   [0, R)          the runtime program (an ELF image; R is found from its own headers)
//   [R, R+4)        reserved word 0            } absent when the saver downloads its scene
//   [R+4, P)        the scene archive          }
//   [P, S-5)        the settings block (archive ints and strings)
//   [S-5, S-1)      P, unsigned 32-bit little-endian, counted from the first byte of the program
//   [S-1, S)        the settings-dialog byte
//
// Both sides live here so that writer and reader cannot drift apart. Everything is read from bytes in
// memory and checked against the bounds above: a foreign or truncated file is an error, never a read
// past the end.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/archive.h"
#include "platform/byte_buffer.h"
#include "platform/elf_image.h"  // ElfImageLength finds where the tail begins

namespace skenvara {

// The settings block, in file order.
struct ScrSettingsBlock {
    int32_t player_type = 0;    // 0 built-in scene + updates, 1 web only, 2 classic, 3 presentation
    int32_t always_check = 0;   // download before playing once the interval has passed
    int32_t reserved = 0;       // written 0, ignored
    int32_t interval_unit = 0;  // 0 minutes, 1 hours, 2 days
    int32_t interval_value = 0;
    std::string base_url;
    std::string script_name;
    std::string user_name;
    std::string password;
    bool operator==(const ScrSettingsBlock&) const = default;
};

struct ScrPayload {
    ScrSettingsBlock block;
    uint8_t settings_dialog_byte = 0;  // nonzero: "/c" shows no settings dialog
    uint32_t block_offset = 0;         // P
};

void WriteScrSettingsBlock(ArchiveWriter& ar, const ScrSettingsBlock& block);

// Reads the settings-dialog byte, P and the settings block from a whole screen saver file whose runtime
// program is `program_length` bytes long. False with a reason when the tail is missing or inconsistent:
// P before the end of the program or inside the reserved word, P at the program's end for a player type
// that plays a scene of its own, a block that runs into the tail or stops short of it, a short string.
bool ReadPayloadSettings(std::span<const uint8_t> file, uint64_t program_length, ScrPayload* out,
                         std::string* error = nullptr);

// Where the scene archive lies: [program_length + 4, block_offset). False when the file carries no scene
// (the web-only type, where P equals R) or the range is not inside the file.
bool ScenePayloadRange(std::span<const uint8_t> file, uint64_t program_length, const ScrPayload& payload,
                       uint64_t* begin, uint64_t* end);

// The update interval in minutes from the block's unit and value (an unknown unit leaves `current`);
// `profile_minutes` above 0 (the user's own choice) wins over both.
int UpdateIntervalMinutes(int unit, int value, int current, int profile_minutes);

}  // namespace skenvara
