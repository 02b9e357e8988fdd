/*
 * Sets up a local lighttpd site for the update tests and fills it with web files made by the make
 * code. The SiteServer constructor finds the programs and writes the password file, an optional
 * certificate and the configuration. It also picks a port, and Start launches lighttpd from that
 * configuration. Publish renders a scene from BuildSiteScene into www/<folder> and gives its files
 * a fixed time. TakeAccessLog reads the piped access log a part at a time, keeping track of how
 * far it has read.
 */
#include "tests/runtime/update/update_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/commands/image_text.h"
#include "engine/commands/simple_commands.h"
#include "make/internet_files.h"
#include "tests/support/wait_until.h"

namespace skenvara::test {

namespace fs = std::filesystem;

// The Cls always comes first; the image and text items follow only when the scene asks for them,
// in that order. Each Append result is cast to the concrete type just created so that its fields
// can be set.
void BuildSiteScene(CCommandList& list, const SiteScene& scene) {
    auto* cls = static_cast<CCls*>(list.Append(std::make_unique<CCls>()));
    cls->param.colour = scene.cls_colour;
    if (scene.with_image) {
        auto* image = static_cast<CImageText*>(list.Append(std::make_unique<CImageText>()));
        image->display_name = "sky.bmp";
        const std::string bytes = "BM image bytes of the site \x01\x02\xff";
        image->image = ByteBuffer(bytes.begin(), bytes.end());
        image->url = scene.image_url;
    }
    if (scene.with_text) {
        auto* text = static_cast<CImageText*>(list.Append(std::make_unique<CImageText>()));
        text->kind = 1;
        text->text = scene.text;
        text->text_colour = MakeRgb(255, 255, 255);
    }
}

// Every early return leaves skip_ set and lighttpd_ empty, so a later Start returns false without
// launching anything.
SiteServer::SiteServer(bool tls, const std::string& extra_config, bool start) : tls_(tls) {
    const std::string lighttpd = FindProgram("lighttpd");
    const std::string htpasswd = FindProgram("htpasswd");
    if (lighttpd.empty() || htpasswd.empty()) {
        skip_ = "lighttpd or htpasswd is not installed (scripts/install-deps installs them)";
        return;
    }
    fs::create_directories(dir_ / "www/private");
    const std::string make_passwords =
        htpasswd + " -cbB " + (dir_ / "htpasswd") + " alice s3cret 2>/dev/null";
    if (std::system(make_passwords.c_str()) != 0) {
        skip_ = "htpasswd failed";
        return;
    }
    std::string modules = "\"mod_auth\", \"mod_authn_file\", \"mod_accesslog\", \"mod_setenv\"";
    std::string extra;
    if (tls_) {
        if (!fs::exists("/usr/lib/lighttpd/mod_openssl.so")) {
            skip_ = "lighttpd's mod_openssl is not installed (package lighttpd-mod-openssl)";
            return;
        }
        const std::string make_cert =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
            (dir_ / "key.pem") + " -out " + (dir_ / "cert.pem") + " >/dev/null 2>&1";
        if (std::system(make_cert.c_str()) != 0) {
            skip_ = "openssl could not make a certificate";
            return;
        }
        modules += ", \"mod_openssl\"";
        extra += "ssl.engine = \"enable\"\nssl.pemfile = \"" + (dir_ / "cert.pem") + "\"\nssl.privkey = \"" +
                 (dir_ / "key.pem") + "\"\n";
    }
    // The module list is put in front so that server.modules comes before the ssl settings that
    // need mod_openssl.
    extra = "server.modules = (" + modules + ")\n" + extra;
    // Through a pipe: lighttpd writes piped log lines at once, a log file only every few seconds.
    extra += "accesslog.filename = \"|exec /bin/cat >> '" + (dir_ / "access.log") + "'\"\n";
    extra += "accesslog.format = \"%m %U %s\"\n";
    // Wrong credentials are answered at once, not after lighttpd's usual pause.
    // Files are rewritten within a second by the tests: no cached sizes.
    extra += "server.stat-cache-engine = \"disable\"\n";
    extra += "server.feature-flags = ( \"auth.delay-invalid-creds\" => \"disable\" )\n";
    // The empty suffix matches any other file, so everything but .html is served as
    // application/octet-stream.
    extra += "mimetype.assign = ( \".html\" => \"text/html\", \"\" => \"application/octet-stream\" )\n";
    extra += extra_config;
    // The port is chosen before the configuration is written because the configuration holds it.
    port_ = FreePort();
    WriteFile(dir_ / "lighttpd.conf",
              LighttpdConfig(dir_ / "www", port_, dir_.path(), dir_ / "htpasswd", extra));
    lighttpd_ = lighttpd;
    if (start) Start();
}

bool SiteServer::Start() {
    // After a process has been started, a repeated call only reports whether startup worked; a
    // failed WaitForPort leaves skip_ set.
    if (server_) return skip_.empty();
    if (lighttpd_.empty()) return false;
    server_.emplace(std::vector<std::string>{lighttpd_, "-D", "-f", dir_ / "lighttpd.conf"},
                    dir_ / "lighttpd.out");
    std::string why;
    if (server_->WaitForPort(port_, &why)) return true;
    skip_ = "lighttpd did not start: " + why;
    return false;
}

std::string SiteServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

bool SiteServer::Publish(const std::string& folder, const SiteScene& scene, std::string* error) {
    const std::string local = www(folder);
    fs::create_directories(local);
    CCommandList list;
    BuildSiteScene(list, scene);
    InternetMakeSettings settings;
    settings.url = url("/" + folder + "/promo.html");
    settings.local_folder = local;
    settings.scr_file_name = "/saver/promo.scr";
    settings.interval_type = 0;
    settings.interval_value = 5;
    InternetFilesMaker maker;
    // On failure the maker's error is passed on and no file times are changed.
    if (!maker.GenerateInternetFiles(list, settings, error)) return false;
    // Only regular files directly in the folder are stamped. utimensat takes the access time and
    // then the modification time, both set to kSiteFileTime with zero nanoseconds, and its result
    // is not checked.
    for (const auto& entry : fs::directory_iterator(local)) {
        if (!entry.is_regular_file()) continue;
        const timespec times[2] = {{kSiteFileTime, 0}, {kSiteFileTime, 0}};
        ::utimensat(AT_FDCWD, entry.path().c_str(), times, 0);
    }
    return true;
}

std::vector<std::string> SiteServer::TakeAccessLog(const std::string& last) {
    std::string log;
    // lighttpd writes its log from a periodic timer: a line can take a few seconds.
    WaitUntil(
        [&] {
            log = ReadFile(dir_ / "access.log");
            // Waits for bytes past the last read position and, when last is given, for last to
            // appear in that new part. It gives up after 15 s, checking every 50 ms, and the lines
            // present by then are returned anyway.
            return log.size() > log_offset_ &&
                   (last.empty() || log.find(last, log_offset_) != std::string::npos);
        },
        std::chrono::seconds(15), std::chrono::milliseconds(50));
    std::vector<std::string> lines;
    // Only complete lines are taken, and a trailing part without a newline is left for the next
    // call: "GET /a 200\nGET /b" read from 0 gives one line and sets log_offset_ to 11. std::min
    // keeps start in range if the file has become shorter than the offset.
    size_t start = std::min(log_offset_, log.size());
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) break;
        lines.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    log_offset_ = start;
    return lines;
}

}  // namespace skenvara::test
