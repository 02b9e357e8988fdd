/*
 * Constructs env_ first, then installs it as engine services while this object lives.
 */
#include "runtime/app/runtime_services.h"

namespace skenvara {

RuntimeServices::RuntimeServices() : installed_(EngineServicesInForce().With(&env_)) {}

}  // namespace skenvara
