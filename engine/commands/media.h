#pragma once
// Media files held in the scene (wave, AVI video, MP3, Flash, MIDI) and the Play and Stop commands that
// drive them.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/commands/play_param.h"
#include "engine/model/command.h"
#include "engine/model/referring_command.h"
#include "platform/canvas/geometry.h"

namespace skenvara {

enum MediaKind : int32_t { kMediaWave = 0, kMediaAvi = 1, kMediaMp3 = 2, kMediaFlash = 3, kMediaMidi = 4 };

// Said, after the media's name and before the reason, when a Play cannot play its media.
constexpr std::string_view kMediaCannotPlayMessage = "This media cannot be played.";

class CMedia : public TargetCommand {
public:
    CMedia() : TargetCommand(kCmdMedia) {}

    void CopyFrom(const CCommand& other) override;
    void Save(ArchiveWriter& ar) const override;
    // Reads the layouts of every archive version.
    void Load(ArchiveReader& ar) override;
    bool Check() override;
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CMedia>(); }

    bool AcceptsDependent(int type) const override { return type == kCmdPlay || type == kCmdStop; }

    // The display name, or "?" when there is none.
    void AppendName(std::string& out) const;
    void FreeMedia();
    // The frame size of a Flash movie in pixels, read from its header (stored or compressed); false when
    // the bytes hold no readable header.
    bool GetFlashFrameSize(int& width, int& height) const;

    // Reads the file at `path` whole, names the media after it and takes its kind from what the file
    // holds (MediaKindOfContent); MP3 data must decode. False, with the media empty and a message when
    // `show_messages`, otherwise.
    bool LoadFile(const std::string& path, bool show_messages);
    // Plays the media by its kind on the player's media; with `wait` it returns when the play has ended
    // or the player is stopped. `rect` (left, top, right, bottom) and `timer_ms` are for the video and
    // Flash kinds. False when nothing plays: with the reason in `failure` when the media cannot be
    // played, with `failure` empty when this player has no device for the kind (no sound output, no
    // video window, no Flash) or the media is empty.
    bool Play(bool wait, bool loop, CSceneThread& player, const Rect& rect, int timer_ms,
              std::string* failure = nullptr);
    // Play for the Play command: a media that cannot be played says so once (kMediaCannotPlayMessage)
    // and is not tried again in the same play of the scene. False when nothing played.
    bool PlayInScene(bool wait, bool loop, CSceneThread& player, const Rect& rect, int timer_ms);
    void Stop(CSceneThread& player);

    ByteBuffer data;
    std::string display_name;
    std::string url;
    int32_t kind = kMediaWave;

private:
    // Not copied: the play of the scene in which the media could not be played (0 for none).
    uint64_t failed_in_ = 0;
};

// The kind of media that `bytes` hold, whatever the file is called: a Flash movie, a MIDI song, a wave
// sound or an MP3 file that starts with a frame by their headers; then, as FFmpeg reads them, a video (a
// moving picture, with or without sound), an MP3 file (bare MPEG audio, for the MP3 player) or any other
// sound, which plays as a wave sound does. nullopt for anything else.
std::optional<MediaKind> MediaKindOfContent(std::span<const uint8_t> bytes);

class CPlay : public ReferringCommand<CPlayParam> {
public:
    CPlay() : ReferringCommand(kCmdPlay) {}
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CPlay>(); }
};

class CStop : public ReferringCommand<CStopParam> {
public:
    CStop() : ReferringCommand(kCmdStop) {}
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CStop>(); }
};

}  // namespace skenvara
