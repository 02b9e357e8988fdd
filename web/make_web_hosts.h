#pragma once
// How a program gets the page and Flash hosts of a player window. The builder links the web engine and
// makes them directly; the screen saver carries them as a module that it loads only when a scene shows a
// page or a movie, so that its settings dialog, preview and scenes without pages start without the web
// engine's libraries.
#include <memory>
#include <string>

#include "engine/pages/web_hosts.h"

class QWidget;

namespace skenvara {

struct WebHostOptions {
    // The builder's preview: pages and movies never take input, and the page is silent.
    bool builder = false;
    // The presentation player type: pages and movies take the mouse and keys (else the window does).
    bool interactive = false;
    bool muted = false;
};

// GUI thread. The hosts of `window`, or null when the web engine cannot be had (why is logged); the
// scene then goes on without its pages and movies.
std::unique_ptr<WebHosts> MakeWindowWebHosts(QWidget* window, const WebHostOptions& options);

// Whether the web engine's libraries can be had here: "" when they can, else why not (the missing library
// by its file name). Maps them without starting the web engine, so no window system is needed.
std::string WebModuleError();

}  // namespace skenvara
