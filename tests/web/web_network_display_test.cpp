// Pages on a private Xvfb that try every way to the network a page has, each towards a server of the test
// on 127.0.0.1 that counts the datagrams and connections it gets: an embedded page and a Flash movie's page
// reach nothing, and the same page served over HTTP (a URL page, which may use the network) reaches its
// server the same way, which shows that the way works and gives the offline page's try its time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/util/ruffle_location.h"
#include "tests/support/local_server.h"
#include "tests/support/swf_writer.h"
#include "web/html_thread.h"
#include "web/shockwave_flash.h"

namespace skenvara {
namespace {

using test::ScratchDir;

constexpr int kLoadMs = 60000;

// A UDP socket and a TCP listener on one port of 127.0.0.1 that count what comes: STUN sends datagrams,
// TURN over TCP and the HTTP ways connect, WebTransport sends QUIC datagrams.
class Sink {
public:
    Sink() {
        for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
            Close();
            tcp_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in address = test::Loopback(0);
            socklen_t length = sizeof address;
            if (::bind(tcp_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(tcp_, 16) != 0 ||
                ::getsockname(tcp_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                continue;
            if (::bind(udp_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                port_ = ntohs(address.sin_port);
        }
    }
    ~Sink() { Close(); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    int port() const { return port_; }
    // Takes what has come so far; how much that was in all.
    int Arrived() {
        for (int c; (c = ::accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            accepted_.push_back(c);  // kept open: a page that is answered by a reset might try again
            ++connections_;
        }
        char datagram[2048];
        while (::recv(udp_, datagram, sizeof datagram, 0) >= 0) ++datagrams_;
        return connections_ + datagrams_;
    }
    std::string What() {
        Arrived();
        return std::to_string(datagrams_) + " datagrams, " + std::to_string(connections_) + " connections";
    }

private:
    void Close() {
        for (int c : accepted_) ::close(c);
        accepted_.clear();
        if (tcp_ >= 0) ::close(tcp_);
        if (udp_ >= 0) ::close(udp_);
        tcp_ = udp_ = -1;
    }

    int tcp_ = -1, udp_ = -1, port_ = 0;
    int datagrams_ = 0, connections_ = 0;
    std::vector<int> accepted_;
};

// The code a document of its own runs to make an offer through a STUN server: it gathers candidates and
// sends the server a binding request. Percent-encoded where it is used, so that it fits a javascript:
// address and a string alike.
std::string StunCode(int port) {
    const std::string code =
        "(()=>{const pc=new RTCPeerConnection({iceServers:[{urls:'stun:127.0.0.1:" + std::to_string(port) +
        "'}]});pc.createDataChannel('d');pc.createOffer().then(o=>pc.setLocalDescription(o));})()";
    return QUrl::toPercentEncoding(QString::fromStdString(code)).toStdString();
}

// A way to the network: markup for the page's body, and a script that tries the way towards the test's
// server at `port` (`http` is its address, `stun` and `turn` its ICE servers, `stunCode` StunCode's text).
// In the markup STUN_CODE stands for StunCode's encoding and PORT for the port.
struct Way {
    const char* name;
    const char* markup;
    const char* script;
};

const Way kWays[] = {
    {"STUN over UDP", "", "attempt(() => offer(window, stun));"},
    {"TURN over TCP", "", "attempt(() => offer(window, turn));"},
    {"STUN with the prefixed constructor", "",
     "attempt(() => offer({RTCPeerConnection: window.webkitRTCPeerConnection}, stun));"},
    // The first document of a frame is empty and never loaded: the offline script has not run there.
    {"STUN from a frame's first document", "", "attempt(() => offer(frame().contentWindow, stun));"},
    {"STUN from a document written into a frame", "",
     "const d = frame().contentDocument; d.write('<script>' + stunCode + '</' + 'script>'); d.close();"},
    {"STUN from a frame's srcdoc", "",
     "frame(f => { f.srcdoc = '<script>' + stunCode + '</' + 'script>'; });"},
    // A javascript: address runs in the frame's first document, and the text it gives becomes a document
    // of its own, both before any script of ours could run there.
    {"STUN from a frame's javascript: address", "",
     "frame(f => { f.src = ' JavaScript:' + encodeURIComponent(stunCode); });"},
    {"STUN from the document a frame's javascript: address makes", "",
     "frame(f => { f.src = 'javascript:' + encodeURIComponent(JSON.stringify('<script>' + stunCode + '</' + "
     "'script>')); });"},
    {"STUN from a javascript: address in the markup",
     "<iframe src=\"&#106;ava&#9;script:STUN_CODE\"></iframe>", ""},
    {"STUN from a javascript: address in a closed shadow root", "",
     "const h = document.createElement('div'); document.body.appendChild(h);"
     "h.attachShadow({mode: 'closed'}).innerHTML = "
     "'<iframe src=\"javascript:' + encodeURIComponent(stunCode) + '\"></iframe>';"},
    {"WebTransport", "", "new WebTransport(http.replace('http', 'https')).ready.catch(() => {});"},
    {"WebTransport from a worker", "",
     "inWorker(\"new WebTransport('\" + http.replace('http', 'https') + \"').ready.catch(() => {})\");"},
    {"WebSocket", "", "new WebSocket(http.replace('http', 'ws'));"},
    {"WebSocket from a worker", "", "inWorker(\"new WebSocket('\" + http.replace('http', 'ws') + \"')\");"},
    {"fetch", "", "fetch(http).catch(() => {});"},
    {"fetch from a worker", "", "inWorker(\"fetch('\" + http + \"').catch(() => {})\");"},
    {"XMLHttpRequest", "", "const x = new XMLHttpRequest(); x.open('GET', http); x.send();"},
    {"image", "", "new Image().src = http;"},
    {"EventSource", "", "new EventSource(http);"},
    {"sendBeacon", "", "navigator.sendBeacon(http, 'x');"},
    {"prefetch link", "<link rel=prefetch href=\"http://127.0.0.1:PORT/\">", ""},
    {"frame from the server", "<iframe src=\"http://127.0.0.1:PORT/\"></iframe>", ""},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A page that runs `scripts` (each with the port of the same index) after `markup` and then turns green.
std::string Page(const std::string& markup, const std::vector<std::string>& scripts,
                 const std::vector<int>& ports) {
    std::string page = "<!doctype html><html><body style='margin:0'>" + markup + R"js(<script>
        function shown() { document.documentElement.style.background = '#00c000'; }
        // An offer through `server`, made with the peer connection of the window `w`.
        function offer(w, server) {
          const pc = new w.RTCPeerConnection({iceServers: [server]});
          pc.createDataChannel('d');
          return pc.createOffer().then(o => pc.setLocalDescription(o));
        }
        function attempt(f) { Promise.resolve(f()).catch(() => {}); }
        // A new frame in the body, set up by `before` before it is inserted.
        function frame(before) {
          const f = document.createElement('iframe');
          if (before) before(f);
          document.body.appendChild(f);
          return f;
        }
        function inWorker(code) { new Worker(URL.createObjectURL(new Blob([code], {type: 'text/javascript'}))); }
        )js";
    for (size_t i = 0; i < scripts.size(); ++i) {
        // A way that the page refuses throws; the others still get their turn.
        page += Replace(Replace(R"js(
            try {
              const port = PORT, http = 'http://127.0.0.1:PORT/', stun = {urls: 'stun:127.0.0.1:PORT'};
              const turn = {urls: 'turn:127.0.0.1:PORT?transport=tcp', username: 'u', credential: 'p'};
              const stunCode = decodeURIComponent('STUN_CODE');
              )js",
                                "STUN_CODE", StunCode(ports[i])),
                        "PORT", std::to_string(ports[i])) +
                scripts[i] + "} catch (e) {}";
    }
    return page + "shown();</script></body></html>";
}

class WebNetworkDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Chromium refuses to run as root with its sandbox; for anyone else it stays on.
        if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        const std::string lighttpd = test::FindProgram("lighttpd");
        ASSERT_FALSE(lighttpd.empty());
        std::filesystem::create_directories(dir_ / "www");
        test::WriteFile(dir_ / "htpasswd", "");
        http_port_ = test::FreePort();
        test::WriteFile(dir_ / "lighttpd.conf",
                        test::LighttpdConfig(dir_ / "www", http_port_, dir_.path(), dir_ / "htpasswd",
                                             "mimetype.assign = ( \".html\" => \"text/html\" )\n"));
        http_.emplace(std::vector<std::string>{lighttpd, "-D", "-f", dir_ / "lighttpd.conf"},
                      dir_ / "lighttpd.out");
        std::string why;
        ASSERT_TRUE(http_->WaitForPort(http_port_, &why)) << why;
        window_.resize(640, 480);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    void TearDown() override {
        for (CHtmlThread* host : hosts_) host->Kill();
    }

    // A page at `place` as the saver shows it: an embedded page from its file, a URL page from the server.
    CHtmlThread* Show(const QRect& place, const QUrl& url) {
        auto* host = new CHtmlThread(place, &window_, url, false, false, true);
        host->InitInstance();
        hosts_.push_back(host);
        return host;
    }
    CHtmlThread* ShowEmbedded(const QRect& place, const std::string& name, const std::string& page) {
        test::WriteFile(dir_ / name, page);
        return Show(place, QUrl::fromLocalFile(QString::fromStdString(dir_ / name)));
    }
    CHtmlThread* ShowFromServer(const QRect& place, const std::string& name, const std::string& page) {
        test::WriteFile(dir_ / ("www/" + name), page);
        return Show(place, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(http_port_) +
                                QString::fromStdString(name)));
    }
    // Whether the page has turned green: its script has run to its end.
    static bool Green(CHtmlThread* host) {
        if (!host->window()) return false;
        const QImage shot = host->window()->grab().toImage();
        return !shot.isNull() && (shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF) == 0x00C000;
    }
    void CloseAll() {
        for (CHtmlThread* host : hosts_) host->Kill();
        hosts_.clear();
    }

    ScratchDir dir_;
    int http_port_ = 0;
    std::optional<test::ChildProcess> http_;
    QWidget window_;
    std::vector<CHtmlThread*> hosts_;
};

// Every way at once, each towards servers of its own: the embedded page tries first, then the URL page;
// once the URL page's try of a way has reached its server, the embedded page's, made earlier, would have
// reached its own.
TEST_F(WebNetworkDisplayTest, EmbeddedPageReachesNothingWhereTheUrlPageReachesItsServer) {
    constexpr size_t kCount = std::size(kWays);
    std::vector<Sink> offline(kCount), online(kCount);
    std::vector<int> offline_ports, online_ports;
    std::string offline_markup, online_markup;
    std::vector<std::string> scripts;
    for (size_t i = 0; i < kCount; ++i) {
        ASSERT_GT(offline[i].port(), 0);
        ASSERT_GT(online[i].port(), 0);
        offline_ports.push_back(offline[i].port());
        online_ports.push_back(online[i].port());
        const auto markup = [&](int port) {
            return Replace(Replace(kWays[i].markup, "STUN_CODE", StunCode(port)), "PORT",
                           std::to_string(port));
        };
        offline_markup += markup(offline[i].port());
        online_markup += markup(online[i].port());
        scripts.push_back(kWays[i].script);
    }
    CHtmlThread* embedded =
        ShowEmbedded({0, 0, 160, 120}, "ways.html", Page(offline_markup, scripts, offline_ports));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Green(embedded); }, kLoadMs)) << "the embedded page never ran";
    ShowFromServer({200, 0, 160, 120}, "ways.html", Page(online_markup, scripts, online_ports));
    // Failures name the ways that did not arrive.
    const bool all_arrived = QTest::qWaitFor(
        [&] { return std::all_of(online.begin(), online.end(), [](Sink& s) { return s.Arrived() > 0; }); },
        kLoadMs);

    std::string failures;
    for (size_t i = 0; i < kCount; ++i) {
        if (online[i].Arrived() == 0)
            failures += std::string(kWays[i].name) + ": the URL page reached nothing either\n";
        if (offline[i].Arrived() > 0)
            failures += std::string(kWays[i].name) + ": the embedded page reached its server (" +
                        offline[i].What() + ")\n";
    }
    EXPECT_TRUE(all_arrived && failures.empty()) << failures;
}

// A page may replace itself by the document a javascript: address makes, which the web engine makes and
// runs before any script of ours could run in it.
TEST_F(WebNetworkDisplayTest, EmbeddedPageThatReplacesItselfReachesNothing) {
    Sink offline, online;
    ASSERT_GT(offline.port(), 0);
    ASSERT_GT(online.port(), 0);
    // Green first, so that the test sees it ran, then the replacement once that is on the screen.
    const std::string replace =
        "requestAnimationFrame(() => requestAnimationFrame(() => { location.href = 'javascript:' +"
        " encodeURIComponent(JSON.stringify('<script>' + stunCode + '</' + 'script>')); }));";
    CHtmlThread* embedded =
        ShowEmbedded({0, 0, 160, 120}, "replace.html", Page("", {replace}, {offline.port()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Green(embedded); }, kLoadMs)) << "the embedded page never ran";
    ShowFromServer({200, 0, 160, 120}, "replace.html", Page("", {replace}, {online.port()}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return online.Arrived() > 0; }, kLoadMs))
        << "the URL page reached nothing";
    EXPECT_EQ(offline.Arrived(), 0) << "the embedded page reached its server (" << offline.What() << ")";
}

// A movie's page runs no script but Ruffle's; were anything in it to try, it would find no peer connection
// and no WebTransport.
TEST_F(WebNetworkDisplayTest, FlashMoviePageReachesNothing) {
    if (!IsRuffleThere()) GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    Sink offline, online;
    ASSERT_GT(offline.port(), 0);
    ASSERT_GT(online.port(), 0);
    const std::string movie = dir_ / "movie.swf";
    const ByteBuffer bytes = test::MakeSwf(test::SwfSpec{.width = 160, .height = 120});
    test::WriteFile(movie, std::string(bytes.begin(), bytes.end()));
    // Owned by the window once made.
    auto* flash = new CShockwaveFlash;
    ASSERT_TRUE(flash->Create(QRect(0, 200, 160, 120), &window_));
    flash->SetMovie(QString::fromStdString(movie));
    flash->Play();
    flash->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flash->drawn(); }, kLoadMs)) << "the movie never showed";

    // STUN, TURN over TCP and WebTransport, each refused or tried.
    const auto tries = [](int port) {
        return Replace(R"js(
            [() => new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:PORT'}]}),
             () => new RTCPeerConnection({iceServers: [{urls: 'turn:127.0.0.1:PORT?transport=tcp',
                                                         username: 'u', credential: 'p'}]}),
             () => new WebTransport('https://127.0.0.1:PORT/')].map(make => {
              try {
                const made = make();
                if (made.ready) made.ready.catch(() => {});
                else { made.createDataChannel('d'); made.createOffer().then(o => made.setLocalDescription(o)); }
                return 'tried';
              } catch (e) { return 'refused'; }
            }).join())js",
                       "PORT", std::to_string(port));
    };
    QString result;
    flash->page()->runJavaScript(QString::fromStdString(tries(offline.port())),
                                 [&](const QVariant& value) { result = value.toString(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !result.isEmpty(); }, kLoadMs));
    EXPECT_EQ(result, "refused,refused,refused");

    ShowFromServer({200, 0, 160, 120}, "control.html",
                   "<!doctype html><html><body><script>" + tries(online.port()) + "</script></body></html>");
    EXPECT_TRUE(QTest::qWaitFor([&] { return online.Arrived() > 0; }, kLoadMs))
        << "the URL page reached nothing";
    EXPECT_EQ(offline.Arrived(), 0) << "the movie's page reached its server (" << offline.What() << ")";
}

}  // namespace
}  // namespace skenvara
