#pragma once
// Plays a scene on an in-memory window and hands over what the window shows after every step, as the
// preview's step mode would show it: for tests, tools and people who want to look at the frames.
#include <functional>

#include "engine/model/command_list.h"
#include "engine/player/scene_thread.h"

namespace skenvara {

struct HeadlessRun {
    int frames = 0;
    bool finished = false;  // the scene ended by itself (not cut at max_frames)
};

// Calls `frame` with each picture: after every command that reports a step, and once at the end. Stops
// the scene after `max_frames` pictures.
HeadlessRun PlayHeadless(CCommandList& list, int width, int height, const PlayerSettings& settings,
                         int max_frames, const std::function<void(const Surface&, int index)>& frame);

}  // namespace skenvara
