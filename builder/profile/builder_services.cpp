/*
 * Constructs the services and passes the configuration root on to their settings.
 */
#include "builder/profile/builder_services.h"

namespace skenvara {

BuilderServices::BuilderServices(QString config_root) : settings_(std::move(config_root)) {}

}  // namespace skenvara
