// The builder's way of filling a Media: a sound, video or Flash file read whole.
#include "engine/base/notifier.h"
#include "engine/commands/media.h"
#include "engine/media/mp3_stream.h"
#include "platform/audio/sound_output.h"
#include "platform/util/data_files.h"
#include "platform/util/path_util.h"
#include "resources/string_ids.h"

namespace skenvara {

bool CMedia::LoadFile(const std::string& path, bool show_messages) {
    FreeMedia();
    ReadWholeFileResult file = ReadWholeFile(path);
    if (!file.ok) {
        if (show_messages) ShowStopMessage(file.message);
        return false;
    }
    const std::optional<MediaKind> content = MediaKindOfContent(file.bytes);
    if (!content) {
        if (show_messages)
            ShowStopMessage(path + std::string(LoadString(strings::builder::kMediaNotPlayable)));
        return false;
    }
    data = std::move(file.bytes);
    // Linux file managers show a file by its whole name, extension included.
    display_name = GetFileNamePart(path);
    kind = *content;
    if (kind != kMediaMp3) return true;
    CMp3Stream stream(&SoundOutput::Process());
    const int test = stream.TestDecode(data);
    if (test == 1) return true;
    FreeMedia();
    if (show_messages) {
        const auto id = !IsMp3CodecInstalled() ? strings::builder::kMp3CodecMissing
                        : test == -1           ? strings::builder::kSoundDeviceBusy
                                               : strings::builder::kMp3DecodeFailed;
        GetNotifier().MessageBox(LoadString(id), MessageIcon::None, MessageButtons::Ok);
    }
    return false;
}

}  // namespace skenvara
