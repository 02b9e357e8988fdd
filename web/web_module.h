#pragma once
// The one entry of the web hosts module, by the name the loader looks up. The caller owns the hosts.
#include "web/make_web_hosts.h"

extern "C" skenvara::WebHosts* skenvara_web_module_make_hosts(QWidget* window,
                                                              const skenvara::WebHostOptions* options);

namespace skenvara {
inline constexpr const char* kWebModuleEntry = "skenvara_web_module_make_hosts";
using WebModuleEntry = decltype(&skenvara_web_module_make_hosts);
}  // namespace skenvara
