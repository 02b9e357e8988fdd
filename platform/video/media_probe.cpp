#include "platform/video/media_probe.h"

#include <string_view>

#include "platform/video/av_input.h"
#include "platform/video/sound_file.h"
#include "platform/video/video_file.h"

namespace skenvara {

namespace {

// The readers of single picture files (PNG, JPEG, ...): they give one picture, not a video.
bool IsStillPictureReader(std::string_view name) {
    return name == "image2" || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

bool IsMovingPicture(const AVStream* stream) {
    const AVCodecParameters* p = stream->codecpar;
    return p->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
           avcodec_find_decoder(p->codec_id) != nullptr && p->width > 0 && p->height > 0 &&
           p->width <= VideoFile::kMaxSide && p->height <= VideoFile::kMaxSide;
}

}  // namespace

std::optional<MediaContent> ProbeMedia(std::span<const uint8_t> bytes) {
    AvInput input;
    std::string error;
    if (!input.OpenMemory(bytes, error)) return std::nullopt;
    const AVFormatContext* format = input.format();
    MediaContent content;
    const std::string_view reader = format->iformat->name;
    if (!IsStillPictureReader(reader))
        for (unsigned i = 0; i < format->nb_streams && !content.moving_picture; ++i)
            content.moving_picture = IsMovingPicture(format->streams[i]);
    SoundFile sound;
    std::vector<uint8_t> pcm;
    content.sound = sound.OpenMemory(bytes) && sound.Next(pcm);
    content.mpeg_audio = reader == "mp3";
    return content;
}

}  // namespace skenvara
