#pragma once
// What the runtime's engine reaches outside itself: the screen and clocks of this machine, with the
// runtime's rules. The application object owns one and keeps it installed for its whole lifetime; parts
// it does not set (message boxes, the dialogs of the builder) stay as they were.
#include "engine/base/engine_services.h"
#include "engine/base/environment.h"

namespace skenvara {

class RuntimeServices {
public:
    RuntimeServices();
    RuntimeServices(const RuntimeServices&) = delete;
    RuntimeServices& operator=(const RuntimeServices&) = delete;

    // The screen size and calibration count are set as the run finds them out.
    SystemEnvironment& environment() { return env_; }

private:
    SystemEnvironment env_;
    ScopedEngineServices installed_;
};

}  // namespace skenvara
