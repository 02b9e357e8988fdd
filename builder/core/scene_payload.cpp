/*
 * Writes and reads three byte payloads, each opening with an archive version float: command copies
 * with link records, descending line indices for a move, and a drag serial for a link. Readers run
 * inside a try block and turn any ArchiveException, whether from the archive or from
 * ThrowBadSchema, into nullopt. This happens before anything they built reaches the caller. Also
 * decides which command types may link, what a drop does given the drag state, and where moved
 * lines land.
 */
#include "builder/core/scene_payload.h"

#include <cstdio>

#include "engine/model/command_list.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"

namespace skenvara {
namespace {

// The least a command takes in a copy payload: its type code and its link record.
constexpr size_t kMinBytesPerCommand = 12;

// Appends the offending value in parentheses, so ("link flag", 2) gives "link flag (2)"; snprintf
// cuts a longer text to fit the 96-byte buffer.
std::string Reason(const char* what, long long value) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s (%lld)", what, value);
    return buf;
}

// Reads the version every payload starts with and reads the rest in it; refuses a version the builder
// does not open.
void ReadPayloadVersion(ArchiveReader& ar) {
    const float version = ar.ReadFloat();
    if (!IsBuilderVersion(version)) ThrowBadSchema("unsupported payload version");
    ar.set_version(version);
}

}  // namespace

bool TargetFits(int target, int dependent) {
    // A target of any other type accepts no dependent.
    if (target == kCmdImageText)
        return dependent == kCmdShow || dependent == kCmdMove || dependent == kCmdHide;
    if (target == kCmdMedia) return dependent == kCmdPlay || dependent == kCmdStop;
    return false;
}

void WriteScenePayload(ArchiveWriter& ar, const std::vector<CCommand*>& commands) {
    ar.WriteFloat(kCurrentArchiveVersion);
    ar.WriteInt(static_cast<int32_t>(commands.size()));
    for (size_t i = 0; i < commands.size(); ++i) {
        commands[i]->SetIndex(static_cast<int>(i));
        // The type code precedes each record so that the reader can create the right command
        // before calling its Load.
        ar.WriteInt(commands[i]->GetType());
        commands[i]->Save(ar);
    }
    for (const CCommand* command : commands) {
        // The payload's commands were just numbered 0..n-1, so a target among them is the one at its index.
        const CCommand* target = command->GetTarget();
        const int at = target ? target->GetIndex() : -1;
        // Comparing commands[at] with target, not only the range, keeps an outside target that
        // happens to carry a number in 0..n-1 from being taken as inside.
        const bool inside = at >= 0 && static_cast<size_t>(at) < commands.size() && commands[at] == target;
        ar.WriteInt(inside ? 1 : 0);
        ar.WriteInt(command->GetTargetIndex());
    }
}

ByteBuffer ScenePayloadBytes(const std::vector<CCommand*>& commands) {
    ArchiveWriter ar;
    WriteScenePayload(ar, commands);
    return ar.Take();
}

void NumberForCopy(CCommandList& list, const std::vector<size_t>& cut_lines) {
    size_t next_cut = 0;
    int kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // cut_lines is walked in step with i, which needs it ascending: five lines with cut {1,3}
        // are numbered 0, -1, 1, -1, 2.
        if (next_cut < cut_lines.size() && cut_lines[next_cut] == i) {
            list[i]->SetIndex(-1);
            ++next_cut;
        } else {
            list[i]->SetIndex(kept++);
        }
    }
}

std::optional<ScenePayload> ReadScenePayload(std::span<const uint8_t> bytes, const CCommandRegistry& registry,
                                             std::string* error) {
    ScenePayload payload;
    try {
        ArchiveReader ar(bytes);
        ReadPayloadVersion(ar);
        const int32_t count = ar.ReadInt();
        // A count the remaining bytes cannot hold at kMinBytesPerCommand each is refused before
        // reserve allocates for it; 100 bytes left admit at most 8 commands.
        if (count < 0 || static_cast<size_t>(count) > ar.remaining() / kMinBytesPerCommand)
            ThrowBadSchema(Reason("command count beyond the payload", count));
        payload.commands.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const int32_t type = ar.ReadInt();
            std::unique_ptr<CCommand> command = registry.CreateCommand(type);
            // An unknown type refuses the whole payload, since the records after it cannot be
            // found without that command's Load.
            if (!command) ThrowBadSchema(Reason("unknown command type", type));
            command->Load(ar);
            payload.commands.push_back(std::move(command));
        }
        payload.links.resize(payload.commands.size());
        for (size_t i = 0; i < payload.links.size(); ++i) {
            PayloadLink& link = payload.links[i];
            link.in_payload = ar.ReadInt();
            link.index = ar.ReadInt();
            if (link.in_payload != 0 && link.in_payload != 1)
                ThrowBadSchema(Reason("link flag", link.in_payload));
            // Flag-0 links are not checked here; PasteFrom matches them against the scene at paste
            // time.
            if (link.in_payload == 1) {
                if (link.index < 0 || static_cast<size_t>(link.index) >= payload.commands.size())
                    ThrowBadSchema(Reason("link outside the payload", link.index));
                const int target = payload.commands[static_cast<size_t>(link.index)]->GetType();
                if (!TargetFits(target, payload.commands[i]->GetType()))
                    ThrowBadSchema(Reason("link to a command of the wrong type", target));
            }
        }
    } catch (const ArchiveException& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return payload;
}

ByteBuffer MovePayloadBytes(const std::vector<size_t>& lines_ascending) {
    ArchiveWriter ar;
    ar.WriteFloat(kCurrentArchiveVersion);
    ar.WriteInt(static_cast<int32_t>(lines_ascending.size()));
    // Written highest first, which is the order ReadMovePayload demands.
    for (auto it = lines_ascending.rbegin(); it != lines_ascending.rend(); ++it)
        ar.WriteInt(static_cast<int32_t>(*it));
    return ar.Take();
}

std::optional<std::vector<size_t>> ReadMovePayload(std::span<const uint8_t> bytes, size_t line_count) {
    try {
        ArchiveReader ar(bytes);
        ReadPayloadVersion(ar);
        const int32_t count = ar.ReadInt();
        // Each index is a four-byte int, so the count is bounded by what remains.
        if (count < 0 || static_cast<size_t>(count) > ar.remaining() / 4) return std::nullopt;
        std::vector<size_t> lines;
        lines.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const int32_t line = ar.ReadInt();
            if (line < 0 || static_cast<size_t>(line) >= line_count) return std::nullopt;
            // Strictly falling also refuses repeats: 5, 3, 3 is rejected.
            if (!lines.empty() && static_cast<size_t>(line) >= lines.back()) return std::nullopt;
            lines.push_back(static_cast<size_t>(line));
        }
        return lines;
    } catch (const ArchiveException&) {
        return std::nullopt;
    }
}

ByteBuffer LinkPayloadBytes(uint32_t drag_serial) {
    ArchiveWriter ar;
    ar.WriteFloat(kCurrentArchiveVersion);
    ar.WriteInt(static_cast<int32_t>(drag_serial));
    return ar.Take();
}

std::optional<uint32_t> ReadLinkPayload(std::span<const uint8_t> bytes) {
    try {
        ArchiveReader ar(bytes);
        ReadPayloadVersion(ar);
        return static_cast<uint32_t>(ar.ReadInt());
    } catch (const ArchiveException&) {
        return std::nullopt;
    }
}

DropEffect GetDropEffect(const DropState& s) {
    // A drag without its image, or one from another list, copies, and so does a drop below the
    // last line.
    if (!s.drag_image || !s.from_this_list) return DropEffect::Copy;
    if (s.target_line < 0) return DropEffect::Copy;
    // A drop onto a line that was selected does nothing.
    if (s.target_was_selected) return DropEffect::None;
    // A single line with both modifiers or neither links when it fits the target line, and moves
    // otherwise; one Image/Text dragged onto a Show line links.
    if (s.dragged_count == 1 && s.ctrl == s.shift)
        return TargetFits(s.dragged_type, s.target_type) ? DropEffect::Link : DropEffect::Move;
    // Ctrl alone copies. Shift alone, or several lines without Ctrl alone, moves.
    if (s.ctrl && !s.shift) return DropEffect::Copy;
    return DropEffect::Move;
}

size_t MoveInsertPosition(const std::vector<size_t>& moved_descending, size_t position, int pressed_line,
                          int target_line) {
    for (size_t line : moved_descending)
        if (line < position) --position;
    if (pressed_line >= 0 && pressed_line < target_line) ++position;
    return position;
}

}  // namespace skenvara
