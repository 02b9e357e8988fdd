#pragma once
// What the saver window asks of the update run: start one run for a base URL, or stop it. The window
// knows only this; the program installs the real controller (runtime/update/download_controller.h).
#include <string>

namespace skenvara {

class UpdateStarter {
public:
    virtual ~UpdateStarter() = default;
    // False when no run starts now (one is active or blocked, or the session is marked failed).
    virtual bool Start(const std::string& base_url) = 0;
    // Cleans up a finished run; `force` also stops one that is active and waits until its thread ended.
    virtual void Stop(bool force) = 0;
};

// For programs and tests that never update.
class NoDownloadController : public UpdateStarter {
public:
    bool Start(const std::string&) override { return false; }
    void Stop(bool) override {}
};

}  // namespace skenvara
