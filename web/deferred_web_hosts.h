#pragma once
// Page and Flash hosts that are made only when the player first shows a page or plays a movie. Making the
// real hosts loads and starts the web engine, which costs a scene more time than its first frame and more
// memory than the rest of the saver: a scene that never reaches its page never pays for it.
//
// Made, used by the GUI thread's owner and destroyed on the GUI thread; the player's calls come from its
// own thread and, as the real hosts' do, only queue work on the GUI thread. The real hosts are made there,
// by `make`, on the first call that needs them, and are asked once: a null result (the reason was told)
// leaves pages unshown and movies ended at once.
#include <QObject>
#include <functional>
#include <memory>

#include "engine/pages/web_hosts.h"

namespace skenvara {

class DeferredWebHosts : public WebHosts {
public:
    using Make = std::function<std::unique_ptr<WebHosts>()>;
    explicit DeferredWebHosts(Make make);
    ~DeferredWebHosts() override;

    bool CanShow() const override;
    bool IsFlashInstalled() const override;
    std::unique_ptr<HtmlPage> ShowPage(const Rect& rect, const std::string& url,
                                       const std::string& file) override;
    std::unique_ptr<FlashMovie> PlayFlash(const FlashStart& start,
                                          std::shared_ptr<ManualResetEvent> ended) override;

    // GUI thread: whether the real hosts were asked for.
    bool made() const { return tried_; }

private:
    WebHosts* Hosts();

    Make make_;
    bool tried_ = false;
    std::unique_ptr<WebHosts> hosts_;
    // Last member: destroyed first, and with it every queued call that refers to this object.
    std::unique_ptr<QObject> context_;
};

}  // namespace skenvara
