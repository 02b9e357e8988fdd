#pragma once
// Whether this process may start the web engine. As root the engine's sandbox refuses to start, and the
// engine then ends the whole process (the builder with its unsaved scene, the screen saver with exit code
// 1): pages and movies are not shown there. An explicit opt-out by the environment, the web engine's own
// QTWEBENGINE_DISABLE_SANDBOX or "--no-sandbox" in QTWEBENGINE_CHROMIUM_FLAGS, is the caller's choice to
// run without the sandbox, and the engine then starts; for everyone else the sandbox stays on.
namespace skenvara {

// The rule: `root` for a process running as root; the two variables as the environment has them (null
// when unset).
bool WebEngineRefused(bool root, const char* disable_sandbox, const char* chromium_flags);
// The rule for this process.
bool WebEngineRefusedHere();

}  // namespace skenvara
