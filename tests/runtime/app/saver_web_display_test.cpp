// A made screen saver ("/s") under Xvfb that shows pages and Flash movies over its scene: an http page
// from lighttpd and an embedded page at their solved rectangles, HideHTML putting the saved pixels back or
// keeping the page's last picture, a hostile page that gets at nothing (no local file, window, download or
// WebSocket, which the page from the network may open), and test-made movies that end by
// their frame count, or with a play time of 0 only on Stop; then a presentation saver whose page takes a
// click, whose movie without a readable size shows at Ruffle's, and whose looping movie ends at its play
// time. Each saver process runs a whole scene, so that the web engine starts once for many checks.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "tests/runtime/app/saver_display_fixture.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/app/saver_scene_builder.h"
#include "tests/support/swf_writer.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

using namespace std::chrono;

constexpr char kRuffle[] = "/usr/local/share/skenvara/ruffle/node_modules/@ruffle-rs/ruffle/ruffle.js";

// Colours as the screen shows them (0xRRGGBB).
constexpr uint32_t kBlue = 0x2040C0, kGreen = 0x00C000, kRed = 0xE00000, kMagenta = 0xC000C0,
                   kCyan = 0x00C0C0, kYellow = 0xE0E000, kWhite = 0xFFFFFF;

// Every file under `folder` whose name ends in `suffix`.
std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied))
        if (entry.is_regular_file() && entry.path().string().ends_with(suffix)) found.push_back(entry.path());
    return found;
}

int TopLevelWindows(Display* display) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    int mapped = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) ++mapped;
    }
    if (children) XFree(children);
    return mapped;
}

class SaverWebDisplayTest : public SaverWithPagesOnXvfbTest {
protected:
    void SetUp() override {
        SaverWithPagesOnXvfbTest::SetUp();
        if (HasFatalFailure()) return;
        StartLighttpd();
    }
    void StartLighttpd() {
        const std::string lighttpd = FindProgram("lighttpd");
        ASSERT_FALSE(lighttpd.empty());
        std::filesystem::create_directories(dir_ / "www");
        WriteFile(dir_ / "htpasswd", "");
        port_ = FreePort();
        const std::string extra =
            "server.modules = (\"mod_auth\", \"mod_authn_file\")\n"
            "mimetype.assign = ( \".html\" => \"text/html\" )\n";
        WriteFile(dir_ / "lighttpd.conf",
                  LighttpdConfig(dir_ / "www", port_, dir_.path(), dir_ / "htpasswd", extra));
        http_.emplace(std::vector<std::string>{lighttpd, "-D", "-f", dir_ / "lighttpd.conf"},
                      dir_ / "lighttpd.out");
        std::string why;
        ASSERT_TRUE(http_->WaitForPort(port_, &why)) << why;
    }
    uint32_t At(int x, int y) { return ScreenPixel(display_, DefaultRootWindow(display_), x, y); }
    // Runs xdotool with `args` (a mouse move or click on the test's display) to its end.
    void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xdotool");
        const pid_t tool = Spawn(args, env_);
        int status = -1;
        ASSERT_TRUE(skenvara::test::WaitFor(tool, 5000, &status));
    }
    bool WaitFor(const std::vector<PixelCheck>& points, int timeout_ms = 30000) {
        return WaitForPixels(display_, DefaultRootWindow(display_), points, timeout_ms);
    }

    std::optional<ChildProcess> http_;
    int port_ = 0;
};

// A TCP port on 127.0.0.1 that only counts who connects: a WebSocket connection shows here as one.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~Listener() {
        for (int c : accepted_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }
    // Takes the connections that came, waiting up to `timeout_ms` for the first; how many there were.
    int Take(int timeout_ms) {
        pollfd p{fd_, POLLIN, 0};
        int n = 0;
        while (::poll(&p, 1, n == 0 ? timeout_ms : 0) > 0) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) break;
            accepted_.push_back(c);
            ++n;
        }
        return n;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> accepted_;
};

TEST_F(SaverWebDisplayTest, PagesAndMoviesShowAtTheirPlacesAndGetAtNothingLocal) {
    if (::access(kRuffle, R_OK) != 0) GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    Listener sockets;
    ASSERT_GT(sockets.port(), 0);
    const std::string socket_url = "ws://127.0.0.1:" + std::to_string(sockets.port()) + "/";
    const std::string body = "<!doctype html><html><body style='margin:0;background:";
    // A page from the network may reach the network, WebSockets included.
    WriteFile(dir_ / "www/page.html",
              body + Css(kGreen) + "'><script>new WebSocket('" + socket_url + "');</script></body></html>");
    WriteFile(dir_ / "secret.txt", "secret");
    // Each way out of the page turns it black when it works.
    const std::string secret = "file://" + (dir_ / "secret.txt");
    const std::string hostile =
        body + Css(kRed) +
        "'><a id=d href='data:text/plain,leaked' download='leaked.txt' style='display:none'>d</a>"
        "<a id=b href='http://127.0.0.1:" +
        std::to_string(port_) +
        "/page.html' target='_blank' "
        "style='display:none'>b</a><script>"
        "function bad(){document.body.style.background='#000000';}"
        "fetch('" +
        secret +
        "').then(r=>r.text()).then(t=>{if(t.includes('secret'))bad();}).catch(()=>{});"
        "const x=new XMLHttpRequest();x.onload=()=>{if(x.responseText.includes('secret'))bad();};"
        "try{x.open('GET','" +
        secret +
        "');x.send();}catch(e){}"
        "const f=document.createElement('iframe');f.style.display='none';f.onload=()=>{try{"
        "if(f.contentDocument.body.innerText.includes('secret'))bad();}catch(e){}};f.src='" +
        secret +
        "';"
        "document.body.appendChild(f);"
        "const i=new Image();i.onload=bad;i.src='file:///usr/share/pixmaps/debian-logo.png';"
        "try{const w=new WebSocket('" +
        socket_url +
        "');w.onopen=bad;}catch(e){}"
        "if(window.open('http://127.0.0.1:" +
        std::to_string(port_) +
        "/page.html'))bad();"
        "document.getElementById('b').click();document.getElementById('d').click();"
        "alert('x');confirm('y');"
        "</script></body></html>";

    SceneBuilder scene;
    scene.Cls(kBlue);
    // An http page without its scheme: the runtime adds "http://". Centred: (220, 190) to (420, 290).
    CShowHtml* http = scene.Page(-1, -1, 200, 100);
    http->is_url = 1;
    http->name = "127.0.0.1:" + std::to_string(port_) + "/page.html";
    // The first page starts the web engine: long enough for a slow machine and the sanitizer build.
    scene.Wait(12000);
    scene.Hide(true);
    CShowHtml* evil = scene.Page(20, 20, 160, 120);
    evil->name = "evil.html";
    evil->data.assign(hostile.begin(), hostile.end());
    // Long enough for the test to see the page and give its scripts time before the movie comes.
    scene.Wait(10000);
    scene.Hide(false);
    // 30 frames at 10 a second: three seconds.
    CMedia* movie = scene.Movie(MakeSwf(SwfSpec{.width = 160,
                                                .height = 120,
                                                .frame_rate = 10,
                                                .frames = 30,
                                                .background = kMagenta,
                                                .packing = SwfPacking::Zlib}));
    CPlayWaitParam& waited = scene.Play(movie);
    waited.x = 400;
    waited.y = 300;
    scene.Cls(kYellow);
    CMedia* endless = scene.Movie(MakeSwf(SwfSpec{.frames = 5, .background = kCyan}));
    CPlayWaitParam& timed = scene.Play(endless);
    timed.wait = 0;
    timed.timed = 1;
    timed.timed_milliseconds = 0;
    timed.x = 400;
    timed.y = 300;
    timed.width = 160;
    timed.height = 120;
    // Long enough for the movie to load, however slowly, and pass its half second well.
    scene.Wait(25000);
    scene.Stop(endless);
    scene.Cls(kWhite);
    // Last, a page over the whole screen: the mouse moves over it still reach the saver, which ends.
    CShowHtml* cover = scene.Page(-1, -1, 0, 0);
    cover->fullscreen = 1;
    cover->name = "cover.html";
    const std::string green = body + Css(kGreen) + "'></body></html>";
    cover->data.assign(green.begin(), green.end());
    scene.Wait(60000);
    const std::string project = dir_ / "web.vdq";
    scene.Save(project);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir_.path(), "Web");
    ASSERT_FALSE(scr.empty());
    saver_ = Spawn({scr, "/s"}, env_);
    ASSERT_GT(saver_, 0);

    // The http page at its rectangle, the scene around it.
    ASSERT_TRUE(WaitFor({{220, 190, kGreen}, {419, 289, kGreen}, {219, 190, kBlue}, {420, 289, kBlue}}))
        << std::hex << At(220, 190) << " " << At(219, 190);
    EXPECT_GT(sockets.Take(10000), 0) << "the page from the network reached no WebSocket";
    const int windows = TopLevelWindows(display_);
    // Hidden with restore: the saved pixels are back.
    ASSERT_TRUE(WaitFor({{220, 190, kBlue}, {320, 240, kBlue}, {419, 289, kBlue}}))
        << std::hex << At(320, 240);

    // The hostile page keeps its colour, opens no window and downloads nothing.
    ASSERT_TRUE(WaitFor({{20, 20, kRed}, {179, 139, kRed}, {180, 140, kBlue}})) << std::hex << At(20, 20);
    // Nothing to wait on: what is checked is that nothing happens in a while.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(At(100, 100), kRed);
    EXPECT_EQ(TopLevelWindows(display_), windows);
    EXPECT_TRUE(FilesEndingIn(dir_.path(), "leaked.txt").empty());
    EXPECT_EQ(sockets.Take(0), 0) << "the embedded page opened a WebSocket";

    // The waited movie shows its colour at its own size for its thirty frames; its page's last picture
    // stays where it was.
    // The first movie compiles Ruffle, which a loaded machine takes its time over.
    ASSERT_TRUE(WaitFor({{400, 300, kMagenta}, {559, 419, kMagenta}, {560, 420, kBlue}}, 60000))
        << std::hex << At(400, 300);
    const auto shown = steady_clock::now();
    EXPECT_EQ(At(100, 100), kRed);
    ASSERT_TRUE(WaitFor({{10, 10, kYellow}}, 20000));
    const auto lasted = duration_cast<milliseconds>(steady_clock::now() - shown).count();
    // Loose bounds: the clock starts when Ruffle has read the movie, a moment before it paints.
    EXPECT_GT(lasted, 1500);
    EXPECT_LT(lasted, 8000);

    // A play time of 0: the movie runs past its last frame (five frames, half a second) until the Stop.
    ASSERT_TRUE(WaitFor({{480, 360, kCyan}}, 60000)) << std::hex << At(480, 360);
    // Well past the movie's half second: it must still be on show.
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(At(480, 360), kCyan);
    ASSERT_TRUE(WaitFor({{480, 360, kWhite}, {10, 10, kWhite}}, 40000)) << std::hex << At(480, 360);
    // Every movie's file has gone, and the pages' but the one on screen.
    EXPECT_TRUE(FilesEndingIn(dir_.path(), ".swf").empty());
    ASSERT_TRUE(WaitFor({{10, 10, kGreen}, {630, 470, kGreen}})) << std::hex << At(10, 10);
    EXPECT_EQ(FilesEndingIn(dir_.path(), ".html").size(), 2u);  // the server's own page and the cover

    // The page's web view made the window anew: moves reach the saver once it holds the pointer again.
    EXPECT_TRUE(WaitForGrab(display_, SaverGrab::kPointer, 15000));
    EXPECT_TRUE(EndsOnMouseMove(std::exchange(saver_, -1), env_, 10000));
}

// The presentation type: its page takes a click, and movies show at the size Ruffle reads when their header
// gives none, and end at their play time however often they loop.
TEST_F(SaverWebDisplayTest, PresentationPageTakesClicksAndMoviesKeepTheirSizeAndTime) {
    if (::access(kRuffle, R_OK) != 0) GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    SceneBuilder scene;
    scene.Cls(kBlue);
    CShowHtml* page = scene.Page(300, 20, 200, 100);
    page->name = "click.html";
    const std::string clickable =
        "<!doctype html><html><body style='margin:0;height:100vh;background:" + Css(kRed) +
        "' onclick=\"document.body.style.background='" + Css(kGreen) + "'\"></body></html>";
    page->data.assign(clickable.begin(), clickable.end());
    // The header declares a dictionary larger than the header reader allows, so the command learns no
    // size; Ruffle plays it at its 100 x 80.
    CMedia* unsized = scene.Movie(MakeSwf(SwfSpec{.width = 100,
                                                  .height = 80,
                                                  .background = kMagenta,
                                                  .packing = SwfPacking::Lzma,
                                                  .lzma_dictionary = 1u << 30}));
    CPlayWaitParam& own_size = scene.Play(unsized);
    own_size.wait = 0;
    own_size.loop = 1;
    own_size.x = 20;
    own_size.y = 20;
    own_size.width = own_size.height = 0;
    // The first movie compiles Ruffle: time for a loaded machine, and for the test to click the page.
    scene.Wait(40000);
    // Five frames at ten a second, looping, with a play time of three seconds.
    CMedia* looping =
        scene.Movie(MakeSwf(SwfSpec{.width = 160, .height = 120, .frames = 5, .background = kCyan}));
    CPlayWaitParam& timed = scene.Play(looping);
    timed.wait = 0;
    timed.loop = 1;
    timed.timed = 1;
    timed.timed_milliseconds = 3000;
    timed.x = 20;
    timed.y = 300;
    scene.Wait(60000);
    const std::string project = dir_ / "presentation.vdq";
    scene.Save(project);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir_.path(), "Show", 3);
    ASSERT_FALSE(scr.empty());
    saver_ = Spawn({scr, "/s"}, env_);
    ASSERT_GT(saver_, 0);

    // The web engine's first page: under the sanitizer at load 30 it had not drawn after 30 s.
    ASSERT_TRUE(WaitFor({{300, 20, kRed}, {499, 119, kRed}, {500, 120, kBlue}}, 90000))
        << std::hex << At(300, 20);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "400", "70"}));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
    EXPECT_TRUE(WaitFor({{400, 70, kGreen}}, 10000)) << "the page took no click: " << std::hex << At(400, 70);

    ASSERT_TRUE(
        WaitFor({{20, 20, kMagenta}, {119, 99, kMagenta}, {120, 100, kBlue}, {20, 100, kBlue}}, 40000))
        << std::hex << At(20, 20) << " " << At(120, 100);

    // The scene's 40 s wait runs first, then the second movie is read: on a loaded machine its first frame
    // came 62 s after the first movie's.
    ASSERT_TRUE(WaitFor({{100, 360, kCyan}}, 120000)) << std::hex << At(100, 360);
    const auto shown = steady_clock::now();
    ASSERT_TRUE(WaitFor({{100, 360, kBlue}}, 20000)) << std::hex << At(100, 360);
    const auto lasted = duration_cast<milliseconds>(steady_clock::now() - shown).count();
    // Loose bounds: the play time runs from when Ruffle has read the movie, a moment before it paints;
    // the movie's own length is half a second.
    EXPECT_GT(lasted, 1500);
    EXPECT_LT(lasted, 8000);

    // The presentation's Exit button (80 x 20 at the top right) ends it.
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "600", "10"}));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
    int status = -1;
    ASSERT_TRUE(skenvara::test::WaitFor(saver_, 10000, &status)) << "the saver did not end";
    saver_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace skenvara::test
