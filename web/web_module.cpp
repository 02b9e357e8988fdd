// The entry of the web hosts module that the screen saver loads (web_module_loader.cpp). The module's
// other references to the engine are met by the program that loads it.
#include "web/web_module.h"

#include "web/window_web_hosts.h"

extern "C" __attribute__((visibility("default"))) skenvara::WebHosts* skenvara_web_module_make_hosts(
    QWidget* window, const skenvara::WebHostOptions* options) {
    return new skenvara::WindowWebHosts(window, *options);
}
