// The entries of the web hosts module that the screen saver loads (web_module_loader.cpp). The module's
// other references to the engine are met by the program that loads it.
#include "web/web_module.h"

#include "web/shockwave_flash.h"
#include "web/window_web_hosts.h"

// The web engine's own set-up of the OpenGL context that its pages share with the application's windows,
// meant for programs that load the web engine after making their application object; it is not declared
// in Qt's public headers. Weak: a web engine without it still shows pages, composed in software.
namespace QtWebEngineCore {
__attribute__((weak)) void initialize();
}

// Making the shared context costs about a quarter of a second with a software rasteriser, which scenes
// without pages no longer pay when the saver starts, nor the builder when it opens.
extern "C" __attribute__((visibility("default"))) void skenvara_web_module_start() {
    if (QtWebEngineCore::initialize) QtWebEngineCore::initialize();
}

extern "C" __attribute__((visibility("default"))) skenvara::WebHosts* skenvara_web_module_make_hosts(
    QWidget* window, const skenvara::WebHostOptions* options) {
    return new skenvara::WindowWebHosts(window, *options);
}

extern "C" __attribute__((visibility("default"))) skenvara::FlashControl*
skenvara_web_module_make_flash_control() {
    return new skenvara::CShockwaveFlash;
}
