#include "builder/profile/builder_services.h"

#include "builder/profile/builder_profile.h"

namespace skenvara {
namespace {

// The one place the services are reached from: set only by ScopedBuilderServices, on the GUI thread.
BuilderServices* g_installed = nullptr;

}  // namespace

BuilderServices::BuilderServices(QString config_root) : settings_(std::move(config_root)) {}

BuilderServices& Services() {
    if (g_installed) return *g_installed;
    static BuilderServices defaults(BuilderConfigRoot());
    return defaults;
}

ScopedBuilderServices::ScopedBuilderServices(BuilderServices& services) : previous_(g_installed) {
    g_installed = &services;
}

ScopedBuilderServices::~ScopedBuilderServices() {
    g_installed = previous_;
}

}  // namespace skenvara
