#pragma once
// Records one transition effect as a series of pictures, so that a person can look at how it unfolds:
// an item is shown with the effect on an in-memory window over a patterned old picture, and the window
// is taken at every pause the effect makes (each pause ends one frame on a real screen), plus once at
// the end.
#include <functional>
#include <optional>
#include <string>

#include "platform/canvas/geometry.h"
#include "platform/canvas/surface.h"

namespace skenvara {

struct EffectFramesRequest {
    int effect = 4;  // 4..87
    int width = 0;   // the window, which is also the display
    int height = 0;
    int item_width = 0;  // 0: three quarters of the window
    int item_height = 0;
    std::optional<Point> at;  // the item's corner; default: centred
    int speed = 1000;         // as the painter takes it: 100 slowest .. 1000 fastest
    int every = 1;            // keep every n-th frame
    int max_frames = 2000;    // then the effect runs on unrecorded and only its finished picture is kept
};

struct EffectFramesResult {
    int frames = 0;
    bool cut = false;  // max_frames was reached
};

// Checks the request; false with a reason in `error` when it cannot be run.
bool CheckEffectFramesRequest(const EffectFramesRequest& request, std::string* error);

// Runs the effect and calls `frame` with each picture (index from 0; the last is the finished picture).
// false when the request is bad or `frame` returns false. The window is the display: the built-in system
// environment's display size is set to it, as the scene renderer does.
bool RecordEffectFrames(const EffectFramesRequest& request,
                        const std::function<bool(const Surface& picture, int index)>& frame,
                        EffectFramesResult* result, std::string* error);

// Writes the frames as DIR/frame-NNNN.png (the folder is made when missing).
bool WriteEffectFrames(const EffectFramesRequest& request, const std::string& dir, EffectFramesResult* result,
                       std::string* error);

}  // namespace skenvara
