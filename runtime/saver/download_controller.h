#pragma once
// What the saver window asks of the update run: start one run for a base URL, or stop it. The update
// run itself is built elsewhere; until it is installed, CNoDownloadController refuses every start, so
// that the web player types play their cached or built-in scene.
#include <string>

namespace skenvara {

class CDownloadController {
public:
    virtual ~CDownloadController() = default;
    // False when no run can start now (one is active, the session is busy, or there is no updater).
    virtual bool Start(const std::string& base_url) = 0;
    // Stops a run; `force` waits until its thread has ended.
    virtual void Stop(bool force) = 0;
};

class CNoDownloadController : public CDownloadController {
public:
    bool Start(const std::string&) override { return false; }
    void Stop(bool) override {}
};

}  // namespace skenvara
