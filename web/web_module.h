#pragma once
// The entries of the web hosts module, by the names the loader looks up: the start, called once on the
// GUI thread right after loading, and the hosts of a window, which the caller owns.
#include "web/make_web_hosts.h"

extern "C" void skenvara_web_module_start();
extern "C" skenvara::WebHosts* skenvara_web_module_make_hosts(QWidget* window,
                                                              const skenvara::WebHostOptions* options);

namespace skenvara {
inline constexpr const char* kWebModuleStart = "skenvara_web_module_start";
inline constexpr const char* kWebModuleEntry = "skenvara_web_module_make_hosts";
using WebModuleStart = decltype(&skenvara_web_module_start);
using WebModuleEntry = decltype(&skenvara_web_module_make_hosts);
}  // namespace skenvara
