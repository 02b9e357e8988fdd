/*
 * Supplies the engine's clocks through one process-wide environment pointer: Env() returns the
 * environment last given to SetEnvironment, or a lazily built SystemEnvironment while none is set
 * or after null is stored.
 */
#include "engine/player/environment.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace skenvara {
namespace {
std::atomic<EngineEnvironment*> g_env{nullptr};
}

uint32_t SystemEnvironment::TickCount() const {
    using namespace std::chrono;
    // Milliseconds of the monotonic clock, cut to 32 bits, so the count wraps after about 49.7
    // days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int SystemEnvironment::SystemMilliseconds() const {
    using namespace std::chrono;
    return static_cast<int>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() %
                            1000);
}

int64_t SystemEnvironment::Time() const {
    return static_cast<int64_t>(std::time(nullptr));
}

SystemEnvironment& DefaultSystemEnvironment() {
    static SystemEnvironment env;
    return env;
}

EngineEnvironment& Env() {
    EngineEnvironment* env = g_env.load(std::memory_order_acquire);
    return env ? *env : DefaultSystemEnvironment();
}

void SetEnvironment(EngineEnvironment* env) {
    g_env.store(env, std::memory_order_release);
}

}  // namespace skenvara
