#include "tools/scene/effect_frames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/base/environment.h"
#include "engine/painting/effect_names.h"
#include "engine/painting/transition_painter.h"
#include "platform/imaging/png_writer.h"

namespace skenvara {
namespace {

constexpr int kMaxSide = 8192;

// What was on the screen before: a dark blue field with a grid, so that moving and revealed parts show.
Surface OldPicture(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool line = x % 32 == 0 || y % 32 == 0;
            s.at(x, y) = line ? MakePixel(90, 110, 160) : MakePixel(20, 30, 60 + (y * 60) / h);
        }
    return s;
}

// The item: a warm gradient with diagonal stripes and a white frame, so that direction and edges of
// each copy can be told apart.
Surface NewImage(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto r = static_cast<uint8_t>(200 + (55 * x) / w);
            const auto g = static_cast<uint8_t>(60 + (180 * y) / h);
            const auto b = static_cast<uint8_t>(((x + y) / 16) % 2 ? 40 : 110);
            const bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            s.at(x, y) = frame ? kWhitePixel : MakePixel(r, g, b);
        }
    return s;
}

// Hands the window over at every pause. Dissolve never pauses, so for it the stop polls (one per cell)
// are the frames instead. The clock moves by the sleeps only, so the timed fades show every frame.
class FramePacer : public EffectPacer {
public:
    FramePacer(const Surface& window, const EffectFramesRequest& request,
               const std::function<bool(const Surface&, int)>& frame)
        : window_(window), request_(request), frame_(frame), sample_polls_(request.effect == 5) {}

    void Delay(uint32_t, uint32_t) override { Pause(); }
    void SleepMs(int ms) override {
        clock_ += static_cast<uint32_t>(ms > 0 ? ms : 0);
        Pause();
    }
    uint32_t TickCount() const override { return clock_; }
    bool StopRequested() const override {
        if (sample_polls_) const_cast<FramePacer*>(this)->Pause();
        return stop_;
    }

    // The finished picture, always kept.
    void Final() {
        if (!failed_) Emit();
    }
    int frames() const { return frames_; }
    bool cut() const { return cut_; }
    bool failed() const { return failed_; }

private:
    void Pause() {
        // Once cut, the effect runs on unrecorded: asked to stop, some effects would end unfinished, and
        // the last frame must be the finished picture. The clock is virtual, so this costs no waiting.
        if (stop_ || cut_) return;
        if (pauses_++ % request_.every != 0) return;
        // Keep one slot for the end.
        if (frames_ + 1 >= request_.max_frames) {
            cut_ = true;
            return;
        }
        Emit();
    }
    void Emit() {
        if (!frame_(window_, frames_++)) {
            failed_ = true;
            stop_ = true;
        }
    }

    const Surface& window_;
    const EffectFramesRequest& request_;
    const std::function<bool(const Surface&, int)>& frame_;
    const bool sample_polls_;
    uint32_t clock_ = 0;
    long pauses_ = 0;
    int frames_ = 0;
    bool stop_ = false;
    bool cut_ = false;
    bool failed_ = false;
};

}  // namespace

bool CheckEffectFramesRequest(const EffectFramesRequest& r, std::string* error) {
    const auto fail = [&](const char* text) {
        if (error) *error = text;
        return false;
    };
    if (r.effect < kEffectFadeFromBlack || r.effect > kEffectLast) return fail("the effect must be 4..87");
    if (r.width <= 0 || r.height <= 0 || r.width > kMaxSide || r.height > kMaxSide)
        return fail("the size must be 1x1..8192x8192");
    if (r.item_width < 0 || r.item_height < 0 || r.item_width > kMaxSide || r.item_height > kMaxSide)
        return fail("the item size must be 1x1..8192x8192");
    if (r.at && (r.at->x < -kMaxSide || r.at->x > kMaxSide || r.at->y < -kMaxSide || r.at->y > kMaxSide))
        return fail("the item position must lie within 8192 pixels of the window");
    if (r.every <= 0) return fail("--every must be at least 1");
    if (r.max_frames < 1) return fail("--max-frames must be at least 1");
    return true;
}

bool RecordEffectFrames(const EffectFramesRequest& request,
                        const std::function<bool(const Surface& picture, int index)>& frame,
                        EffectFramesResult* result, std::string* error) {
    if (!CheckEffectFramesRequest(request, error)) return false;
    const int item_w = request.item_width > 0 ? request.item_width : std::max(1, request.width * 3 / 4);
    const int item_h = request.item_height > 0 ? request.item_height : std::max(1, request.height * 3 / 4);
    const Point at = request.at.value_or(Point{(request.width - item_w) / 2, (request.height - item_h) / 2});

    // The window is the whole display that the item is clipped against.
    DefaultSystemEnvironment().SetScreenSize({request.width, request.height},
                                             {request.width, request.height});

    Surface window = OldPicture(request.width, request.height);
    Surface bitmap = NewImage(item_w, item_h);

    // The Image/Text command's preparation: the bitmap fades work on the whole item, every other effect
    // on its part on the screen.
    const int id = request.effect;
    const bool whole_item = id == kEffectFadeFromBlack || id == kEffectFadeToBlack;
    Rect rect{0, 0, item_w, item_h};
    Point source;
    if (!whole_item) ClipImageToScreen(0, 0, item_w, item_h, at.x, at.y, &rect, &source);

    FramePacer pacer(window, request, frame);
    if (!rect.IsEmpty()) {
        Surface work(rect.Width(), rect.Height());
        DeviceContext work_dc(&work), image_dc(&bitmap), window_dc(&window);
        CTransitionPainter painter(id, Size{request.width, request.height});
        painter.SetImage(&rect, ColorRef{0xE0E0E0}, kSrcCopy);
        painter.SetDCs(&work_dc, &image_dc);
        if (whole_item) painter.SetBitmap(&bitmap);
        Point position = at;
        painter.RunTransition(window_dc, &pacer, &position, request.speed, source.x, source.y);
    }
    pacer.Final();
    if (result) *result = EffectFramesResult{pacer.frames(), pacer.cut()};
    if (pacer.failed()) {
        if (error && error->empty()) *error = "a frame could not be written";
        return false;
    }
    return true;
}

bool WriteEffectFrames(const EffectFramesRequest& request, const std::string& dir, EffectFramesResult* result,
                       std::string* error) {
    if (!CheckEffectFramesRequest(request, error)) return false;
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (made || !std::filesystem::is_directory(dir, made)) {
        if (error) *error = "cannot make the folder " + dir + (made ? ": " + made.message() : "");
        return false;
    }
    std::string write_error;
    const bool ok = RecordEffectFrames(
        request,
        [&](const Surface& picture, int index) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%04d.png", index);
            return WritePngFile(dir + name, picture, &write_error);
        },
        result, error);
    if (!ok && error && !write_error.empty()) *error = write_error;
    return ok;
}

}  // namespace skenvara
