#pragma once
// Shared by the update run's tests: a site of web files written by the make code and served by lighttpd
// on 127.0.0.1 (with an access log and a password-protected folder). CannedServer gives the answers
// lighttpd does not give simply (a fixed status, a stall).
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/command_list.h"
#include "engine/records/item_colour.h"
#include "tests/support/canned_server.h"
#include "tests/support/local_server.h"

namespace skenvara::test {

// 2021-03-04 05:06:07 UTC: the time the site's files carry.
constexpr std::time_t kSiteFileTime = 1614834367;

// What the site's scene holds.
struct SiteScene {
    ColorRef cls_colour = MakeRgb(10, 20, 30);
    bool with_image = true;
    std::string image_url;  // the image's own URL; "" to serve it from the site
    bool with_text = true;
    std::string text = "Hello from the web";
};

// A scene of a Cls, an image and a text item.
void BuildSiteScene(CCommandList& list, const SiteScene& scene);

// lighttpd serving `root` (www/) of a scratch folder, with "/private/" behind alice:s3cret, an access
// log ("METHOD URI STATUS" per line), and optionally TLS with a self-signed certificate. `extra_config`
// is appended to lighttpd's configuration (mod_setenv is loaded for it). With `start` false the port is
// chosen and the files may be published, but nothing answers until Start (a server that comes up after
// its client).
class SiteServer {
public:
    explicit SiteServer(bool tls = false, const std::string& extra_config = {}, bool start = true);
    // Starts lighttpd unless it runs; false, with skip_reason() saying why, when it does not come up.
    bool Start();
    // Empty when the server is up; otherwise why the test must be skipped.
    const std::string& skip_reason() const { return skip_; }
    std::string url(const std::string& path) const;
    std::string www(const std::string& path) const { return dir_ / ("www/" + path); }
    const ScratchDir& dir() const { return dir_; }
    // Writes the web files of `scene` into www/`folder` as the make step does for `page_url`, every file
    // with kSiteFileTime; false with a reason on failure.
    bool Publish(const std::string& folder, const SiteScene& scene, std::string* error = nullptr);
    // Lines of the access log written since the last call, once a line holding `last` is there (or any
    // line, or after 4 seconds).
    std::vector<std::string> TakeAccessLog(const std::string& last = {});

private:
    ScratchDir dir_{"skenvara-update"};
    std::string skip_;
    bool tls_ = false;
    int port_ = 0;
    std::string lighttpd_;  // the program, once the configuration is written
    size_t log_offset_ = 0;
    std::optional<ChildProcess> server_;
};

}  // namespace skenvara::test
