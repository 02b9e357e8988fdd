/*
 * Plays the command list on a SurfaceWindow in step mode and hands `frame` the composed window
 * after each pause the scene thread reports, then once more when the scene ends. A run stops
 * early, killing the player, once `max_frames` pictures have been handed over.
 */
#include "tools/scene/headless_player.h"

#include "engine/painting/back_buffer_window.h"

namespace skenvara {

HeadlessRun PlayHeadless(CCommandList& list, int width, int height, const PlayerSettings& settings,
                         int max_frames, const std::function<void(const Surface&, int)>& frame) {
    HeadlessRun run;
    SurfaceWindow window(width, height);
    CSceneThread player(window, list, settings);
    player.SetStepMode(true);
    if (!player.Start()) return run;
    uint64_t seen = 0;
    for (;;) {
        if (run.frames >= max_frames) {
            player.Kill();
            return run;
        }
        const uint64_t pauses = player.WaitForNextPause(seen);
        // An unchanged pause count means the scene ended rather than paused again.
        if (pauses == seen) break;  // finished
        seen = pauses;
        frame(window.ComposedSnapshot(), run.frames++);
        player.Continue();
    }
    if (run.frames < max_frames) frame(window.ComposedSnapshot(), run.frames++);
    run.finished = true;
    return run;
}

}  // namespace skenvara
