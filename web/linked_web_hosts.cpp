// The hosts for programs that link the web engine (the builder, the tests).
#include "web/make_web_hosts.h"
#include "web/window_web_hosts.h"

namespace skenvara {

std::unique_ptr<WebHosts> MakeWindowWebHosts(QWidget* window, const WebHostOptions& options) {
    return std::make_unique<WindowWebHosts>(window, options);
}

std::string WebModuleError() {
    return "";
}

}  // namespace skenvara
