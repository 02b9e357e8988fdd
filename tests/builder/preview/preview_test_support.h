#pragma once
// What the preview tests share: the scene they play, and waits that keep the event loop running.
#include <QString>
#include <functional>
#include <memory>

#include "engine/scene/command_registry.h"
#include "platform/canvas/colour.h"

namespace skenvara {
class CClientTestWnd;
}

namespace skenvara::test {

inline const QString kExitUrl = QStringLiteral("http://example.com/after-preview");
// The colour the scene's Cls paints (red).
constexpr ColorRef kClsColour = 0x0000FF;

// Cls (red), Wait `wait_ms` and a Url armed for `key_mode` (1: F12).
std::unique_ptr<CCommandRegistry> MakeScene(int wait_ms = 50, int key_mode = 1);

// Runs the event loop until `done` or `timeout_ms`; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 5000);

// Threads of this process that the toolkit did not name (the main thread and the players).
int UnnamedThreadCount();

// The preview's back buffer at x, y, read under its guard.
Pixel PixelAt(CClientTestWnd& w, int x, int y);

// How many page and movie hosts are open over the preview (the tests link the web engine, so its hosts are
// the linked ones).
int OpenHosts(CClientTestWnd& w);

}  // namespace skenvara::test
