#pragma once
// The byte payloads that carry scene lines between lists: copies of commands ("CopyScene1.0"), the
// positions of lines a drag moves ("MoveScene1.0") and the serial of the drag whose first line becomes a
// link target ("LinkScene1.0"). Readers check everything before anything is applied, so that a damaged or
// foreign payload is refused whole and no list ever holds half of it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/command.h"
#include "platform/archive.h"

namespace skenvara {

class CCommandRegistry;
class CCommandList;

inline constexpr char kCopySceneFormat[] = "CopyScene1.0";
inline constexpr char kMoveSceneFormat[] = "MoveScene1.0";
inline constexpr char kLinkSceneFormat[] = "LinkScene1.0";

// Writes the version, the count, each command's type code and record, then one link record per command:
// flag 1 and the payload position when its target is among `commands`, else flag 0 and the target's list
// index as the caller numbered it (-1 without a target). Numbers `commands` 0..n-1 on the way.
void WriteScenePayload(ArchiveWriter& ar, const std::vector<CCommand*>& commands);
ByteBuffer ScenePayloadBytes(const std::vector<CCommand*>& commands);

// Numbers the lines of `list` before a copy: each line its position, or, for a cut (`cut_lines` sorted
// ascending), each remaining line the position it will have once the cut lines are gone, so that a line
// pasted back links to the object that now has that index. Cut lines get -1.
void NumberForCopy(CCommandList& list, const std::vector<size_t>& cut_lines);

// One link record of a payload as read.
struct PayloadLink {
    int32_t in_payload = 0;
    int32_t index = -1;
};

// A copy payload read and checked whole: the new commands and their link records, not yet linked.
struct ScenePayload {
    std::vector<std::unique_ptr<CCommand>> commands;
    std::vector<PayloadLink> links;
};

// Reads a whole "CopyScene1.0" payload: the version (one the builder opens), then the count, the records
// and the link records in that version. Refuses (nullopt, a reason in `error`) a type code outside 0..15,
// a count the bytes left cannot hold, a flag other than 0 or 1, and a flag-1 link that names no payload
// command or one that cannot be the linking command's target.
std::optional<ScenePayload> ReadScenePayload(std::span<const uint8_t> bytes, const CCommandRegistry& registry,
                                             std::string* error = nullptr);

// True when a command of type `dependent` may take a command of type `target` as its target: Show,
// Move, Hide onto an Image/Text, Play and Stop onto a Multimedia/Flash.
bool TargetFits(int target, int dependent);

// "MoveScene1.0": the version, the count and the dragged lines' indices from the highest to the lowest.
ByteBuffer MovePayloadBytes(const std::vector<size_t>& lines_ascending);
// The indices, highest first, when the payload is whole, each below `line_count`, strictly falling.
std::optional<std::vector<size_t>> ReadMovePayload(std::span<const uint8_t> bytes, size_t line_count);

// "LinkScene1.0": the version and the serial of the drag that offers it.
ByteBuffer LinkPayloadBytes(uint32_t drag_serial);
std::optional<uint32_t> ReadLinkPayload(std::span<const uint8_t> bytes);

// What a drop does.
enum class DropEffect { None, Copy, Move, Link };

// What the drop side knows when it decides the effect.
struct DropState {
    bool drag_image = false;      // a drag with its image is over the list
    bool from_this_list = false;  // the drag started in this list
    int target_line = -1;         // the line under the cursor, -1 below the last line
    bool target_was_selected = false;
    size_t dragged_count = 0;
    int dragged_type = -1;  // the type of the first dragged command
    int target_type = -1;   // the type of the drop-target line's command
    bool ctrl = false;
    bool shift = false;
};
DropEffect GetDropEffect(const DropState& state);

// Where moved lines land: `position` (the drop-target line, or the line count) lowered by each moved line
// above it, plus one when the pressed line lay above the target, so that lines dragged down land after
// the target line and lines dragged up before it.
size_t MoveInsertPosition(const std::vector<size_t>& moved_descending, size_t position, int pressed_line,
                          int target_line);

}  // namespace skenvara
