#pragma once
// How a program gets the page and Flash hosts of a player window and the builder's Flash control. The
// tests link the web engine and make them directly (linked_web_hosts.cpp); the two programs carry them as
// a module that they load only when a page or a movie is first shown (web_module_loader.cpp), so that
// they start without the web engine's libraries, and without the OpenGL context that the web engine makes
// as soon as an application object exists.
#include <memory>
#include <string>

#include "engine/pages/web_hosts.h"

class QWidget;

namespace skenvara {

class FlashControl;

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

// GUI thread. A new Flash control, owned by the caller (through its widget()) until Create gives it a
// parent; null when the web engine cannot be had (why is logged).
FlashControl* MakeFlashControl();

// Whether the web engine's libraries can be had here: "" when they can, else why not (the missing library
// by its file name). Maps them without starting the web engine, so no window system is needed.
std::string WebModuleError();

}  // namespace skenvara
