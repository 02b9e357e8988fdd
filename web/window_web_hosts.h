#pragma once
// The page and Flash hosts of one player window, for the engine's player. Made and destroyed on the GUI
// thread, which must outlive every player given it; the player's calls only queue work there, so a GUI
// thread that joins the player never waits on it.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>

#include "engine/pages/web_hosts.h"
#include "web/make_web_hosts.h"

namespace skenvara {

class CHtmlThread;
class CFlashPlayerThread;

class WindowWebHosts : public WebHosts {
public:
    WindowWebHosts(QWidget* window, WebHostOptions options);
    // Closes whatever is still open.
    ~WindowWebHosts() override;

    bool CanShow() const override;
    bool IsFlashInstalled() const override;
    std::unique_ptr<HtmlPage> ShowPage(const Rect& rect, const std::string& url,
                                       const std::string& file) override;
    std::unique_ptr<FlashMovie> PlayFlash(const FlashStart& start,
                                          std::shared_ptr<ManualResetEvent> ended) override;

    // GUI thread: how many page and movie hosts are open (for tests).
    int open_hosts() const;

    // GUI thread only: the hosts by the ids their handles hold. A host that has ended is a null pointer
    // here and is never touched again.
    struct Registry {
        std::map<uint64_t, QPointer<CHtmlThread>> pages;
        std::map<uint64_t, QPointer<CFlashPlayerThread>> movies;
    };

private:
    QPointer<QWidget> window_;
    const WebHostOptions options_;
    std::unique_ptr<QObject> context_;  // GUI thread: the target of the player's queued calls
    std::shared_ptr<Registry> registry_;
};

}  // namespace skenvara
