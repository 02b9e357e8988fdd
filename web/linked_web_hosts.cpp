// The hosts for programs that link the web engine (the tests and benches).
#include "web/make_web_hosts.h"
#include "web/shockwave_flash.h"
#include "web/window_web_hosts.h"

namespace skenvara {

std::unique_ptr<WebHosts> MakeWindowWebHosts(QWidget* window, const WebHostOptions& options) {
    return std::make_unique<WindowWebHosts>(window, options);
}

FlashControl* MakeFlashControl() {
    return new CShockwaveFlash;
}

std::string WebModuleError() {
    return "";
}

}  // namespace skenvara
