#include "engine/base/engine_services.h"

#include <atomic>

namespace skenvara {
namespace {

// The one place the services are reached from: set only by ScopedEngineServices. Players read it from
// their own threads, so it is published with release and read with acquire.
std::atomic<const EngineServices*> g_installed{nullptr};

template <typename Part>
EngineServices Replaced(EngineServices services, Part* EngineServices::*member, Part* part) {
    services.*member = part;
    return services;
}

}  // namespace

EngineServices EngineServices::With(Notifier* part) const {
    return Replaced(*this, &EngineServices::notifier, part);
}

EngineServices EngineServices::With(EngineEnvironment* part) const {
    return Replaced(*this, &EngineServices::environment, part);
}

EngineServices EngineServices::With(CommandEditor* part) const {
    return Replaced(*this, &EngineServices::command_editor, part);
}

EngineServices EngineServices::With(WallpaperSource* part) const {
    return Replaced(*this, &EngineServices::wallpaper, part);
}

EngineServices EngineServicesInForce() {
    const EngineServices* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : EngineServices{};
}

ScopedEngineServices::ScopedEngineServices(const EngineServices& services)
    : services_(services), previous_(g_installed.load(std::memory_order_acquire)) {
    g_installed.store(&services_, std::memory_order_release);
}

ScopedEngineServices::~ScopedEngineServices() {
    g_installed.store(previous_, std::memory_order_release);
}

}  // namespace skenvara
