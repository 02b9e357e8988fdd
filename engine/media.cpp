/*
 * CMedia keeps one media file's bytes in memory with a display name, a kind and a URL, and copies,
 * saves and loads them through the archive. Save writes the byte count first and nothing else when
 * it is zero, and Load reads the same layout back, using the archive version to pick between older
 * layouts. Check only asks for a chosen file, Describe appends the kind as Video, Flash or Audio,
 * and Execute does nothing and returns false.
 */
#include "engine/media.h"

#include <cctype>

#include "engine/flash_header.h"
#include "engine/notifier.h"
#include "platform/string_table.h"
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
    // The byte count comes first, so a record of a media command with no file is just that zero.
    ar.WriteInt(static_cast<int32_t>(data.size()));
    if (data.empty()) return;
    ar.WriteScrambledString(display_name);
    ar.WriteInt(kind);
    ar.WriteScrambledRaw(data);
    ar.WriteScrambledString(url);
}

void CMedia::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    // Cleared first so that a record holding no file does not keep the previous media's bytes.
    FreeMedia();
    const float v = ar.version();
    const size_t n = ar.ReadByteCount();
    if (n == 0) return;
    display_name = ar.ReadScrambledString();
    // Archives older than 2.0 store no kind, so kind is not read and keeps the value it had before
    // this load.
    if (v < 2.0f) {
        data = ar.ReadScrambledRaw(n);
        return;
    }
    kind = ar.ReadInt();
    data = ar.ReadScrambledRaw(n);
    // Only versions above 23.5 carry the URL; a 23.5 archive ends after the bytes.
    if (v > 23.5f) url = ar.ReadScrambledString();
}

bool CMedia::Check() {
    // When AllDisabled holds, the check passes without looking at whether a file was chosen.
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
    // Width and height are left untouched when no frame size can be read from the bytes.
    if (!size) return false;
    width = size->width;
    height = size->height;
    return true;
}

MediaKind MediaKindFromExtension(const std::string& extension) {
    std::string e;
    // Lower-cased so that "MP3" and "mp3" both match; any other extension, "wav" or unknown, falls
    // to kMediaWave.
    for (char c : extension) e += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e == "avi") return kMediaAvi;
    if (e == "mp3") return kMediaMp3;
    if (e == "swf") return kMediaFlash;
    if (e == "mid") return kMediaMidi;
    return kMediaWave;
}

bool CMedia::Execute(DeviceContext&, int&, CSceneThread&) {
    return false;
}

}  // namespace skenvara
