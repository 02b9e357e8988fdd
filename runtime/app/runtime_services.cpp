#include "runtime/app/runtime_services.h"

namespace skenvara {

// Nothing plays before the constructor ends, so the flavour is set in time for every reader.
RuntimeServices::RuntimeServices() : installed_(EngineServicesInForce().With(&env_)) {
    env_.SetFlavour(EngineFlavour::Runtime);
}

}  // namespace skenvara
