#pragma once
// The entries of the web hosts module, by the names the loader looks up: the start, called once on the
// GUI thread right after loading; the hosts of a window, which the caller owns; a Flash control.
#include "web/make_web_hosts.h"

extern "C" void skenvara_web_module_start();
extern "C" skenvara::WebHosts* skenvara_web_module_make_hosts(QWidget* window,
                                                              const skenvara::WebHostOptions* options);
extern "C" skenvara::FlashControl* skenvara_web_module_make_flash_control();

namespace skenvara {
inline constexpr const char* kWebModuleStart = "skenvara_web_module_start";
inline constexpr const char* kWebModuleEntry = "skenvara_web_module_make_hosts";
inline constexpr const char* kWebModuleFlashEntry = "skenvara_web_module_make_flash_control";
using WebModuleStart = decltype(&skenvara_web_module_start);
using WebModuleEntry = decltype(&skenvara_web_module_make_hosts);
using WebModuleFlashEntry = decltype(&skenvara_web_module_make_flash_control);
}  // namespace skenvara
