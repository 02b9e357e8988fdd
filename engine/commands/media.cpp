#include "engine/commands/media.h"

#include <cstring>

#include "engine/base/notifier.h"
#include "engine/pages/flash_header.h"
#include "platform/string_table.h"
#include "platform/video/media_probe.h"
#include "resources/string_ids.h"

namespace skenvara {
void CMedia::CopyFrom(const CCommand& other_command) {
    CCommand::CopyFrom(other_command);
    const auto& o = static_cast<const CMedia&>(other_command);
    data = o.data;
    display_name = o.display_name;
    kind = o.kind;
    url = o.url;
}

void CMedia::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    ar.WriteInt(static_cast<int32_t>(data.size()));
    if (data.empty()) return;
    ar.WriteScrambledString(display_name);
    ar.WriteInt(kind);
    ar.WriteScrambledRaw(data);
    ar.WriteScrambledString(url);
}

void CMedia::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    FreeMedia();
    const float v = ar.version();
    const size_t n = ar.ReadByteCount();
    if (n == 0) return;
    display_name = ar.ReadScrambledString();
    if (v < 2.0f) {
        data = ar.ReadScrambledRaw(n);
        return;
    }
    kind = ar.ReadInt();
    data = ar.ReadScrambledRaw(n);
    if (v > 23.5f) url = ar.ReadScrambledString();
}

bool CMedia::Check() {
    if (AllDisabled()) return true;
    if (data.empty()) {
        ShowStopMessage(LoadString(strings::builder::kChooseMedia));
        return false;
    }
    return true;
}

void CMedia::AppendName(std::string& out) const {
    out += display_name.empty() ? "?" : display_name;
}

void CMedia::Describe(std::string& out) const {
    DescribeBase(out);
    AppendName(out);
    out += "]";
    switch (kind) {
        case kMediaAvi:
            out += " - Video";
            break;
        case kMediaFlash:
            out += " - Flash";
            break;
        case kMediaWave:
        case kMediaMp3:
        case kMediaMidi:
            out += " - Audio";
            break;
        default:
            break;
    }
}

void CMedia::FreeMedia() {
    if (data.empty()) return;
    data.clear();
    data.shrink_to_fit();
    display_name.clear();
    url.clear();
    kind = kMediaWave;
}

bool CMedia::GetFlashFrameSize(int& width, int& height) const {
    const std::optional<FlashFrameSize> size = ReadFlashFrameSize(data);
    if (!size) return false;
    width = size->width;
    height = size->height;
    return true;
}

namespace {
// An MPEG audio frame header at the start: eleven sync bits, then a version and a layer that exist and a
// bit rate and a sample rate that are not the forbidden ones (an AAC stream's header has layer 0).
bool StartsWithMpegAudioFrame(std::span<const uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
    const int version = (b[1] >> 3) & 3, layer = (b[1] >> 1) & 3;
    const int bit_rate = b[2] >> 4, sample_rate = (b[2] >> 2) & 3;
    return version != 1 && layer != 0 && bit_rate != 15 && sample_rate != 3;
}
}  // namespace

std::optional<MediaKind> MediaKindOfContent(std::span<const uint8_t> bytes) {
    auto starts_with = [&](std::string_view magic, size_t at) {
        return bytes.size() >= at + magic.size() &&
               std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
    };
    if (IsFlashMovie(bytes)) return kMediaFlash;
    if (starts_with("MThd", 0)) return kMediaMidi;
    if (starts_with("RIFF", 0) && starts_with("WAVE", 8)) return kMediaWave;
    // Whether it decodes is the MP3 check's to say, with its own messages.
    if (StartsWithMpegAudioFrame(bytes)) return kMediaMp3;
    const std::optional<MediaContent> content = ProbeMedia(bytes);
    if (!content) return std::nullopt;
    if (content->moving_picture) return kMediaAvi;
    if (!content->sound) return std::nullopt;
    // The MP3 player reads bare MPEG audio only; the wave player hands whatever is no wave sound to FFmpeg.
    return content->mpeg_audio ? kMediaMp3 : kMediaWave;
}

bool CMedia::Execute(DeviceContext&, int&, CSceneThread&) {
    return false;
}

}  // namespace skenvara
