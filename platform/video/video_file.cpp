/*
 * VideoFile holds one VideoDecoder from the video library and forwards size, sound, timing, view
 * and stepping to it. Open and OpenMemory both go through OpenFrom, which first closes any open
 * decoder. Without a decoder each query gives its empty value and Next gives Failed.
 */
#include "platform/video/video_file.h"

#include "platform/video/video_library.h"

namespace skenvara {

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

void VideoFile::Close() {
    decoder_.reset();
    // A zero size is what width() and height() report while nothing is open.
    width_ = height_ = 0;
}

bool VideoFile::is_open() const {
    return decoder_ != nullptr;
}

bool VideoFile::has_sound() const {
    return decoder_ && decoder_->has_sound();
}

double VideoFile::frame_seconds() const {
    return decoder_ ? decoder_->frame_seconds() : 0;
}

void VideoFile::set_cancel(CancelCheck cancel) {
    cancel_ = std::move(cancel);
}

bool VideoFile::Open(const std::string& path) {
    return OpenFrom(path, {});
}

bool VideoFile::OpenMemory(std::span<const uint8_t> bytes) {
    return OpenFrom({}, bytes);
}

bool VideoFile::OpenFrom(const std::string& path, std::span<const uint8_t> bytes) {
    Close();
    VideoLibrary* library = VideoLibraryHere();
    if (!library) {
        error_ = kNoVideoLibraries;
        return false;
    }
    // The decoder is given a pointer to cancel_, so that member must not change while a call runs.
    decoder_ = library->OpenVideo(path, bytes, threads_, &cancel_, error_);
    if (!decoder_) return false;
    // A view set before opening also applies to the new decoder.
    decoder_->SetView(view_);
    width_ = decoder_->width();
    height_ = decoder_->height();
    return true;
}

void VideoFile::set_view(const Rect& view) {
    view_ = view;
    if (decoder_) decoder_->SetView(view);
}

VideoFile::Step VideoFile::Next(Surface& picture, Point& origin, double& seconds,
                                std::vector<uint8_t>* sound) {
    // error_ is left as the last open set it.
    if (!decoder_) return Step::Failed;
    return decoder_->Next(picture, origin, seconds, sound, error_);
}

bool VideoFile::Rewind() {
    return decoder_ && decoder_->Rewind();
}

}  // namespace skenvara
