#pragma once
// The clocks of this machine with a 1920 x 1080 screen, installed for the life of the object.
#include "engine/base/engine_services.h"
#include "engine/base/environment.h"

namespace skenvara {

class BenchEnvironment : public SystemEnvironment {
public:
    BenchEnvironment() { SetScreenSize({1920, 1080}, {1920, 1080}); }

private:
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

}  // namespace skenvara
