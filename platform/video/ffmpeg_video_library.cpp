// FFmpeg behind VideoLibrary: the video and sound decoders and the probe of a media file's content.
#include <string_view>

#include "platform/video/av_input.h"
#include "platform/video/ffmpeg_decoders.h"
#include "platform/video/video_file.h"

namespace skenvara {

namespace {

// The readers of single picture files (PNG, JPEG, ...): they give one picture, not a video.
bool IsStillPictureReader(std::string_view name) {
    return name == "image2" || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

// A bare stream's size is known only to a decoder (0 here): its pictures are judged when they play.
bool IsMovingPicture(const AVStream* stream) {
    const AVCodecParameters* p = stream->codecpar;
    return p->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
           avcodec_find_decoder(p->codec_id) != nullptr && p->width >= 0 && p->height >= 0 &&
           p->width <= VideoFile::kMaxSide && p->height <= VideoFile::kMaxSide;
}

std::optional<MediaContent> Probe(std::span<const uint8_t> bytes) {
    AvInput input;
    std::string error;
    if (!input.OpenMemory(bytes, error)) return std::nullopt;
    const AVFormatContext* format = input.format();
    MediaContent content;
    const std::string_view reader = format->iformat->name;
    if (!IsStillPictureReader(reader))
        for (unsigned i = 0; i < format->nb_streams && !content.moving_picture; ++i)
            content.moving_picture = IsMovingPicture(format->streams[i]);
    std::vector<uint8_t> pcm;
    std::unique_ptr<SoundDecoder> sound = OpenFfmpegSound(bytes, error);
    content.sound = sound && sound->Next(pcm);
    content.mpeg_audio = reader == "mp3";
    return content;
}

class FfmpegVideoLibrary : public VideoLibrary {
public:
    std::unique_ptr<VideoDecoder> OpenVideo(const std::string& path, std::span<const uint8_t> bytes,
                                            int threads, const CancelCheck* cancel,
                                            std::string& error) override {
        return OpenFfmpegVideo(path, bytes, threads, cancel, error);
    }
    std::unique_ptr<SoundDecoder> OpenSound(std::span<const uint8_t> bytes, std::string& error) override {
        return OpenFfmpegSound(bytes, error);
    }
    std::optional<MediaContent> Probe(std::span<const uint8_t> bytes) override {
        return skenvara::Probe(bytes);
    }
};

}  // namespace

}  // namespace skenvara

extern "C" skenvara::VideoLibrary* skenvara_video_module() {
    static skenvara::FfmpegVideoLibrary library;
    return &library;
}
