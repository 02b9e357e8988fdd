/*
 * Reads the system environment's clocks through the standard library and chooses the environment
 * that Env() returns.
 */
#include "engine/base/environment.h"

#include <chrono>
#include <ctime>

#include "engine/base/engine_services.h"

namespace skenvara {

uint32_t SystemEnvironment::TickCount() const {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int SystemEnvironment::SystemMilliseconds() const {
    using namespace std::chrono;
    // The remainder by 1000 of the epoch milliseconds gives the current second's part; for
    // example, 5123 gives 123.
    return static_cast<int>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() %
                            1000);
}

int64_t SystemEnvironment::Time() const {
    return static_cast<int64_t>(std::time(nullptr));
}

SystemEnvironment& DefaultSystemEnvironment() {
    // A function-local static made on first use, so the fallback exists even when no environment
    // was installed.
    static SystemEnvironment env;
    return env;
}

EngineEnvironment& Env() {
    EngineEnvironment* env = EngineServicesInForce().environment;
    return env ? *env : DefaultSystemEnvironment();
}

}  // namespace skenvara
