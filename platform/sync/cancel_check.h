#pragma once
// What long work (a decoder's row loop, a resize, a video's frame loop) asks whether to give up. The layers
// that do the work know nothing of the player or the window that waits for them: whoever starts the work
// says what ends it, usually the player's stop event. An empty check never stops the work.
#include <functional>

#include "platform/sync/event.h"

namespace skenvara {

using CancelCheck = std::function<bool()>;

// True when `check` is given and says stop.
inline bool Cancelled(const CancelCheck& check) {
    return check && check();
}

// Stops once `event` is set; the event must outlive the check.
inline CancelCheck CancelOn(const ManualResetEvent& event) {
    return [&event] { return event.IsSet(); };
}

}  // namespace skenvara
