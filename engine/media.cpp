#include "engine/media.h"

#include <cctype>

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
    // The frame rectangle starts at byte 8: a 5-bit field width n, then Xmin, Xmax, Ymin, Ymax of n bits
    // each, most significant bit first, in twips.
    if (data.size() < 9) return false;
    const unsigned n = data[8] >> 3;
    const size_t bits_needed = 5 + 4 * size_t(n);
    if (data.size() < 8 + (bits_needed + 7) / 8) return false;
    size_t bit = 8 * 8 + 5;
    auto read = [&](unsigned count) {
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++bit)
            value = (value << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1u);
        return value;
    };
    const uint32_t x_min = read(n), x_max = read(n), y_min = read(n), y_max = read(n);
    width = static_cast<int>((int64_t(x_max) - x_min) / 20);
    height = static_cast<int>((int64_t(y_max) - y_min) / 20);
    return true;
}

MediaKind MediaKindFromExtension(const std::string& extension) {
    std::string e;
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
