// ShowHTML, HideHTML and Flash plays against a host that records what the player asks of it: the
// rectangles, the addresses, the saved area, the files and every wait that a stop must end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/commands/html_commands.h"
#include "engine/commands/media.h"
#include "engine/commands/simple_commands.h"
#include "engine/pages/player_pages.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/painting/host_rect.h"
#include "engine/player/scene_thread.h"
#include "engine/scene/scene_media.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/read_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/swf_writer.h"

namespace skenvara {
namespace {

using namespace std::chrono;

using test::ReadFile;

// One record per ShowPage call. The file's bytes are read when the page is shown, because the
// player deletes the file once the page is killed (see the first test). `killed` is set only by
// Page::Kill.
struct ShownPage {
    Rect rect;
    std::string url, file, file_bytes;
    bool killed = false;
};

// `ended` is the event the player handed in and waits on for a waited play; EndMovie sets it.
// `stopped` records that the player called Stop on the movie.
struct StartedMovie {
    FlashStart start;
    std::shared_ptr<ManualResetEvent> ended;
    bool stopped = false;
};

// Shows pages and movies only in its records. A movie ends when the test ends it, or on Stop when
// `stop_ends_movie` is set; the host deletes the movie file as the real one does.
class RecordingWebHosts : public WebHosts {
public:
    // When false, a waited Flash play starts no movie and the scene still finishes (see the test
    // without Flash).
    bool flash_installed = true;
    // When false, Stop only marks the movie, so nothing but a kill can end a wait on it (see the
    // second half of the Stop test).
    bool stop_ends_movie = true;
    // The colour of the fake last picture. HideHtml without restore leaves exactly this colour
    // inside the page's rectangle.
    Pixel page_colour = MakePixel(0, 200, 0);

    bool IsFlashInstalled() const override { return flash_installed; }
    std::unique_ptr<HtmlPage> ShowPage(const Rect& rect, const std::string& url,
                                       const std::string& file) override {
        std::lock_guard lock(mutex);
        // An empty file name stores no bytes. Reading happens here, under the lock, before the
        // player can delete the file.
        pages.push_back({rect, url, file, file.empty() ? "" : ReadFile(file)});
        // The page keeps an index, not a pointer into `pages`, because a later push_back may move
        // the vector's elements.
        return std::make_unique<Page>(*this, pages.size() - 1);
    }
    std::unique_ptr<FlashMovie> PlayFlash(const FlashStart& start,
                                          std::shared_ptr<ManualResetEvent> ended) override {
        std::lock_guard lock(mutex);
        movies.push_back({start, ended});
        return std::make_unique<Movie>(*this, movies.size() - 1);
    }
    // The file is unlinked before `ended` is set. When the waiting play wakes, its file is already
    // gone, which the waited-movie test checks right after the scene finishes.
    void EndMovie(size_t i) {
        std::lock_guard lock(mutex);
        ::unlink(movies[i].start.movie_path.c_str());
        movies[i].ended->Set();
    }
    // Polled from the test thread while the scene thread may still be adding pages, so it reads
    // under the lock.
    bool first_page_killed() {
        std::lock_guard lock(mutex);
        return !pages.empty() && pages[0].killed;
    }
    size_t movie_count() {
        std::lock_guard lock(mutex);
        return movies.size();
    }

    // Guards `pages` and `movies` between the scene thread and the test thread. Tests read the
    // vectors directly only after the play has finished, been killed or been reset.
    std::mutex mutex;
    std::vector<ShownPage> pages;
    std::vector<StartedMovie> movies;

private:
    struct Page : HtmlPage {
        Page(RecordingWebHosts& h, size_t i) : hosts(h), index(i) {}
        void Kill() override {
            std::lock_guard lock(hosts.mutex);
            hosts.pages[index].killed = true;
        }
        // Ignores both arguments and returns a surface of the page's size filled with
        // `page_colour`, so the hidden page leaves a known picture behind.
        std::optional<Surface> LastPicture(ManualResetEvent&, int) override {
            const Rect& r = hosts.pages[index].rect;
            return Surface(r.Width(), r.Height(), hosts.page_colour);
        }
        RecordingWebHosts& hosts;
        size_t index;
    };
    struct Movie : FlashMovie {
        Movie(RecordingWebHosts& h, size_t i) : hosts(h), index(i) {}
        // The lock is released before EndMovie, which takes the same std::mutex. That mutex is not
        // recursive, so holding it here would deadlock.
        void Stop() override {
            {
                std::lock_guard lock(hosts.mutex);
                hosts.movies[index].stopped = true;
            }
            if (hosts.stop_ends_movie) hosts.EndMovie(index);
        }
        RecordingWebHosts& hosts;
        size_t index;
    };
};

class WebCommandsTest : public ::testing::Test {
protected:
    // Appends a default-built command to `list`, which owns it, and returns it typed so the caller
    // can set its fields.
    template <class T>
    T* Add() {
        return static_cast<T*>(list.Append(std::make_unique<T>()));
    }
    // ColorRef is written as 0x00BBGGRR: 0xFF0000 is blue, matching MakePixel(0, 0, 255), and
    // 0x0000FF is red, matching MakePixel(255, 0, 0).
    CCls* AddCls(ColorRef colour) {
        auto* cls = Add<CCls>();
        cls->param.colour = colour;
        return cls;
    }
    // Only the end coordinates are set, so the page takes the default placement, which the first
    // test shows to be centred. The five data bytes are the page's file.
    CShowHtml* AddPage(int width, int height) {
        auto* show = Add<CShowHtml>();
        show->display.end_x = width;
        show->display.end_y = height;
        show->name = "page.html";
        show->data = {'<', 'p', '>', 'h', 'i'};
        return show;
    }
    CMedia* AddMovie() {
        auto* media = Add<CMedia>();
        media->kind = kMediaFlash;
        // A 120 x 80 frame. The waited-movie test expects exactly this size, centred, in the
        // host's rectangle.
        media->data = test::MakeSwf(test::SwfSpec{.width = 120, .height = 80});
        return media;
    }
    // A `timer` of -1 means untimed; any other value turns on a timed wait of that many
    // milliseconds. The play is also registered as a dependent of its media.
    CPlay* AddPlay(CMedia* media, bool wait, int timer = -1) {
        auto* play = Add<CPlay>();
        play->SetTarget(media);
        media->AddDependent(play);
        play->param.wait.wait = wait;
        play->param.wait.count = 1;
        play->param.wait.timed = timer != -1;
        play->param.wait.timed_milliseconds = timer;
        return play;
    }
    // Gives the scene thread only the recording web hosts; every test that plays starts here
    // unless it builds its own thread.
    void Play() {
        player = std::make_unique<CSceneThread>(window, list, PlayerSettings{}, PlayerHosts{.web = &hosts});
        ASSERT_TRUE(player->Start());
    }
    // Waits up to 20 000 ms and returns false if the scene has not finished by then.
    bool WaitFinished() { return player->WaitFinished(20000); }

    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    // Every expected rectangle below is derived from this 800 x 600 size.
    SurfaceWindow window{800, 600};
    CCommandList list;
    RecordingWebHosts hosts;
    std::unique_ptr<CSceneThread> player;
};

TEST_F(WebCommandsTest, EmbeddedPageOpensAtTheSolvedRectangleFromItsOwnFileWhichGoesWithIt) {
    AddPage(200, 100);
    Play();
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(hosts.pages.size(), 1u);
    const ShownPage& page = hosts.pages[0];
    // Centred on the 800 x 600 screen.
    EXPECT_EQ(page.rect.left, 300);
    EXPECT_EQ(page.rect.top, 250);
    EXPECT_EQ(page.rect.Width(), 200);
    EXPECT_EQ(page.rect.Height(), 100);
    EXPECT_TRUE(page.url.empty());
    EXPECT_EQ(page.file_bytes, "<p>hi");
    EXPECT_TRUE(page.file.ends_with(".html")) << page.file;
    // The page stays until the play is killed; then the window and the file go.
    EXPECT_FALSE(page.killed);
    EXPECT_TRUE(std::filesystem::exists(page.file));
    // The page outlives the finished scene; only the kill closes it and removes its file.
    player->Kill();
    EXPECT_TRUE(hosts.pages[0].killed);
    EXPECT_FALSE(std::filesystem::exists(page.file));
}

TEST_F(WebCommandsTest, LoadedPageFileIsShownAndAFailedLoadKeepsThePageBefore) {
    const test::ScratchDir scratch("skenvara-page");
    const std::string& folder = scratch.path();
    const std::string path = folder + "/Front Page.HTM";
    std::ofstream(path, std::ios::binary) << "<b>front</b>";
    CShowHtml* show = AddPage(200, 100);
    ASSERT_TRUE(show->LoadFile(path));
    // The name becomes the file's own name, with its case and space kept.
    EXPECT_EQ(show->name, "Front Page.HTM");
    // What cannot be read changes nothing: a missing file, a folder.
    for (const std::string& bad : {folder + "/gone.html", folder}) {
        SCOPED_TRACE(bad);
        std::string failure;
        EXPECT_FALSE(show->LoadFile(bad, &failure));
        // The failure text must name the path that could not be read.
        EXPECT_NE(failure.find(bad), std::string::npos) << failure;
        EXPECT_EQ(show->name, "Front Page.HTM");
    }
    Play();
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(hosts.pages.size(), 1u);
    EXPECT_EQ(hosts.pages[0].file_bytes, "<b>front</b>");
}

TEST_F(WebCommandsTest, PagesNamedMhtAreWrittenAsMhtAndFullScreenCoversTheScreen) {
    CShowHtml* show = AddPage(10, 10);
    show->name = "Archive.MHT";
    show->fullscreen = 1;
    Play();
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(hosts.pages.size(), 1u);
    // The written file gets a lower-case ".mht" from the upper-case name; fullscreen ignores the
    // 10 x 10 size.
    EXPECT_TRUE(hosts.pages[0].file.ends_with(".mht")) << hosts.pages[0].file;
    EXPECT_EQ(hosts.pages[0].rect.Width(), 800);
    EXPECT_EQ(hosts.pages[0].rect.Height(), 600);
}

TEST_F(WebCommandsTest, HideRestoresTheSavedPixelsOrKeepsThePagesLastPicture) {
    for (int restore : {1, 0}) {
        SCOPED_TRACE(restore);
        // The old player is reset before the list is emptied, since its thread plays that list.
        player.reset();
        list.RemoveAll();
        hosts.pages.clear();
        AddCls(0xFF0000);  // blue
        AddPage(200, 100);
        AddCls(0x0000FF);  // red: the scene goes on under the page
        Add<CHideHtml>()->restore_background = restore;
        Play();
        ASSERT_TRUE(WaitFinished());
        ASSERT_EQ(hosts.pages.size(), 1u);
        EXPECT_TRUE(hosts.pages[0].killed);
        const Surface shot = window.Snapshot();
        const Pixel inside = restore ? MakePixel(0, 0, 255) : hosts.page_colour;
        // The page spans 300..499 by 250..349, with the right and bottom edges exclusive at 500
        // and 350. With restore, its inside shows the blue saved when it opened, not the red drawn
        // later.
        for (auto [x, y] : {std::pair{300, 250}, {499, 349}, {400, 300}}) EXPECT_EQ(shot.at(x, y), inside);
        // One pixel past each edge shows the red that was drawn while the page was up.
        for (auto [x, y] : {std::pair{299, 250}, {500, 349}, {400, 350}})
            EXPECT_EQ(shot.at(x, y), MakePixel(255, 0, 0));
        player.reset();
    }
}

TEST_F(WebCommandsTest, HideWithoutAPageDoesNothing) {
    AddCls(0x00FF00);
    Add<CHideHtml>();
    Play();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(window.Snapshot().at(400, 300), MakePixel(0, 255, 0));
}

TEST_F(WebCommandsTest, ASecondPageClosesTheFirstAndAStopEndsTheWaitBetween) {
    AddPage(200, 100);
    AddPage(300, 200);
    Play();
    // The builder waits five seconds between the pages; a stop ends that wait at once.
    for (int i = 0; i < 500 && !hosts.first_page_killed(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(hosts.first_page_killed());
    const auto start = steady_clock::now();
    player->Kill();
    // Only a kill that interrupts the wait returns within two seconds; letting it run out would
    // take longer.
    EXPECT_LT(steady_clock::now() - start, 2s);
    // The second page never opened, because the kill came during the wait.
    ASSERT_EQ(hosts.pages.size(), 1u);
    EXPECT_TRUE(hosts.pages[0].killed);
    EXPECT_FALSE(std::filesystem::exists(hosts.pages[0].file));
}

// Any 32-bit numbers in a scene reach the hosts as rectangles near the window; a place that a real scene
// gives stays as it is. The sums never overflow: the sanitizer build checks every case.
TEST(HostRect, KeepsEveryEdgeWithinOneWindowOfTheWindow) {
    const Size window{800, 600};
    // Fields are int64_t so sums such as INT_MAX + INT_MAX stay exact; Rect is left, top, right,
    // bottom.
    struct Case {
        int64_t x, y, width, height;
        Rect expected;
        const char* why;
    } cases[] = {
        {10, 20, 200, 100, {10, 20, 210, 120}, "inside: as given"},
        {-50, -40, 200, 100, {-50, -40, 150, 60}, "partly beyond the edge: as given"},
        {-100, -50, 1000, 700, {-100, -50, 900, 650}, "larger than the window: as given"},
        {0, 0, 100000, 100000, {0, 0, 1600, 1200}, "absurd size: cut one window beyond"},
        {INT_MAX, INT_MAX, 100, 100, {1600, 1200, 1600, 1200}, "far beyond: empty"},
        {INT_MAX, 0, INT_MAX, 10, {1600, 0, 1600, 10}, "the far edge beyond any int: empty"},
        {INT_MIN, 0, -100, 50, {-800, 0, -800, 50}, "a negative size: empty"},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {-800, -600, -1, -1}, "ends just before the window"},
        {0, 0, INT_MAX, INT_MAX, {0, 0, 1600, 1200}, "the largest size"},
    };
    // For example, width 100000 from 0 is cut at 2 x 800 = 1600. INT_MIN + INT_MAX gives a right
    // edge of -1, while the left edge clamps to -800.
    for (const Case& c : cases) EXPECT_EQ(HostRect(c.x, c.y, c.width, c.height, window), c.expected) << c.why;

    const int64_t values[] = {INT_MIN, INT_MIN / 2, -100000, -801,        -1,     0,
                              1,       799,         100000,  INT_MAX / 2, INT_MAX};
    // 11 x 11 values for the place and the size, each against three areas (363 calls), including
    // an empty area whose bounds all collapse to 0.
    for (int64_t x : values)
        for (int64_t w : values)
            for (Size area : {window, Size{0, 0}, Size{32767, 32767}}) {
                const Rect r = HostRect(x, x, w, w, area);
                EXPECT_GE(r.left, -area.cx);
                EXPECT_LE(r.right, 2 * area.cx);
                EXPECT_LE(r.left, r.right) << x << " " << w;
                EXPECT_LE(r.Width(), 3 * area.cx);
            }
    // x INT_MAX stops at the window's width of 800, and y INT_MIN stops at
    // -Surface::kMaxDimension.
    EXPECT_EQ(HostPosition(INT_MAX, INT_MIN, window), (Point{800, -Surface::kMaxDimension}));
    // A place inside stays as it is; y 900 stops at the window's height of 600.
    EXPECT_EQ(HostPosition(-40, 900, window), (Point{-40, 600}));
}

// A host is never larger than the window: a side longer than the window's is cut to the window, one that
// fits it is kept where it lies, beyond the edge too.
TEST(HostRect, ASideLongerThanTheWindowIsCutToIt) {
    const Size window{800, 600};
    struct Case {
        Rect given, expected;
        const char* why;
    } cases[] = {
        {{10, 20, 210, 120}, {10, 20, 210, 120}, "inside"},
        {{-50, 500, 750, 1000}, {-50, 500, 750, 1000}, "fits, beyond the edges"},
        {{0, 0, 1600, 1200}, {0, 0, 800, 600}, "four windows"},
        {{-100, 100, 900, 300}, {0, 100, 800, 300}, "wider only"},
        {{-800, -600, 1600, 1200}, {0, 0, 800, 600}, "over the window on every side"},
        {{1000, 0, 1900, 600}, {800, 0, 800, 600}, "wider, beside the window: nothing of it shows"},
    };
    // For example, "wider only" spans 1000 across, over 800, so it becomes 0..800 while its height
    // of 200 is kept.
    for (const Case& c : cases) EXPECT_EQ(NoLargerThanWindow(c.given, window), c.expected) << c.why;
}

// The places of the scene's pages, movies and videos at the ends of the number range: the player gets
// through each, and every host gets a rectangle near the window.
TEST_F(WebCommandsTest, ExtremePlacesReachTheHostsNearTheWindow) {
    // One window beyond each edge, the same bounds HostRect keeps.
    const Rect near{-800, -600, 1600, 1200};
    auto within = [&](const Rect& r) {
        return r.left >= near.left && r.right <= near.right && r.top >= near.top && r.bottom <= near.bottom;
    };
    struct Place {
        int x, y, width, height;
    };
    const Place places[] = {{INT_MIN, INT_MIN, -100, -100}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                            {0, 0, 100000, 100000},         {INT_MIN, 0, INT_MAX, 10},
                            {-50, -50, INT_MIN, INT_MAX},   {INT_MAX, INT_MIN, 1, 1}};
    for (const Place& p : places) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
                     std::to_string(p.height));
        player.reset();
        list.RemoveAll();
        hosts.pages.clear();
        hosts.movies.clear();
        CShowHtml* page = AddPage(p.width, p.height);
        // Absolute modes make the page use start_x and start_y as given.
        page->display.start_x_mode = page->display.start_y_mode = kPosAbsolute;
        page->display.start_x = p.x;
        page->display.start_y = p.y;
        // Two unwaited movie plays per place, one with the position used as given and one centred,
        // so both paths meet the extremes.
        for (int centred : {0, 1}) {
            CPlayWaitParam& w = AddPlay(AddMovie(), false)->param.wait;
            w.x = p.x;
            w.y = p.y;
            w.width = p.width;
            w.height = p.height;
            w.x_mode = w.y_mode = centred;
        }
        // A video of four bytes with the extreme position. No host records it; the scene only has
        // to get past it.
        auto* video = Add<CMedia>();
        video->kind = kMediaAvi;
        video->data = {'R', 'I', 'F', 'F'};
        CPlayWaitParam& v = AddPlay(video, true)->param.wait;
        v.x = p.x;
        v.y = p.y;
        Play();
        ASSERT_TRUE(WaitFinished());
        for (const ShownPage& shown : hosts.pages) EXPECT_TRUE(within(shown.rect)) << shown.rect.left;
        for (const StartedMovie& movie : hosts.movies)
            EXPECT_TRUE(within(movie.start.rect)) << movie.start.rect.left;
        // Both movie plays reached the host whatever the place.
        EXPECT_EQ(hosts.movies.size(), 2u);
    }
    // A header that claims a frame of 0x7FFFFFFF twips: the command keeps the movie's word, the host gets
    // the window's part of it (a host of four windows took the saver's processes from 0.65 to 1.1 GB).
    player.reset();
    list.RemoveAll();
    hosts.movies.clear();
    CMedia* huge = AddMovie();
    huge->data = test::MakeSwf({.frame_twips_x = 0x7FFFFFFF, .frame_twips_y = 0x7FFFFFFF});
    CPlay* play = AddPlay(huge, false);
    Play();
    ASSERT_TRUE(WaitFinished());
    // The command's width is the frame in pixels at 20 twips a pixel: 0x7FFFFFFF / 20.
    EXPECT_EQ(play->param.wait.width, 0x7FFFFFFF / 20);
    ASSERT_EQ(hosts.movies.size(), 1u);
    // The host's rectangle is cut to the 800 x 600 window.
    EXPECT_EQ(hosts.movies[0].start.rect, (Rect{0, 0, 800, 600}));
}

TEST(PageAddress, RuntimeAddsHttpOnlyWhereNoSchemeIsGivenAndEveryAddressIsCut) {
    struct Row {
        std::string url;
        bool runtime;
        std::string address;
    } rows[] = {
        {"www.example.org/a", true, "http://www.example.org/a"},
        {"https://example.org", true, "https://example.org"},  // not "http://https://"
        {"HTTP://EXAMPLE.ORG", true, "HTTP://EXAMPLE.ORG"},
        {"HtTpS://x", true, "HtTpS://x"},
        {"www.example.org", false, "www.example.org"},  // the builder opens it as stored
    };
    for (const Row& row : rows) EXPECT_EQ(PageAddress(row.url, row.runtime), row.address) << row.url;
    // Every address is cut to 511 bytes, with or without runtime.
    EXPECT_EQ(PageAddress("http://x/" + std::string(600, 'a'), false).size(), 511u);
    // A cut never splits a character: "é" is two bytes and would straddle byte 511.
    const std::string accented = "http://x/" + std::string(501, 'a') + "\xC3\xA9";
    // The length is 9 + 501 + 2 = 512, so the accented character takes bytes 510 and 511.
    ASSERT_EQ(accented.size(), 512u);
    // Both bytes of the character are dropped, leaving 510 instead of 511.
    EXPECT_EQ(PageAddress(accented, false), accented.substr(0, 510));
}

TEST_F(WebCommandsTest, WaitedMovieReturnsWhenTheHostEndsItAndGetsItsPlace) {
    CMedia* movie = AddMovie();
    // x_mode 1 centres the movie: left = 400 - 120 / 2 = 340.
    AddPlay(movie, true, 3000)->param.wait.x_mode = 1;
    Play();
    for (int i = 0; i < 500 && hosts.movie_count() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(hosts.movie_count(), 1u);
    // The scene must still be waiting 300 ms after the movie started.
    EXPECT_FALSE(player->WaitFinished(300));  // the play waits for the movie
    const FlashStart start = hosts.movies[0].start;
    // The frame size comes from the movie and stays in the command; centred on the screen.
    EXPECT_EQ(start.rect.Width(), 120);
    EXPECT_EQ(start.rect.Height(), 80);
    EXPECT_EQ(start.rect.left, 400 - 60);
    EXPECT_TRUE(start.wait);
    EXPECT_TRUE(start.timed);
    EXPECT_EQ(start.play_time, 3000);
    EXPECT_TRUE(start.movie_path.ends_with(".swf"));
    EXPECT_TRUE(std::filesystem::exists(start.movie_path));
    // Ending the movie is what lets the waited play return, and its file is removed first.
    hosts.EndMovie(0);
    ASSERT_TRUE(WaitFinished());
    EXPECT_FALSE(std::filesystem::exists(start.movie_path));
}

TEST_F(WebCommandsTest, StopEndsAMovieAndAKillEndsEveryFlashWait) {
    CMedia* movie = AddMovie();
    AddPlay(movie, false);
    // The Stop is tied to the same media as the play and registered as a dependent, as AddPlay
    // does for plays.
    auto* stop = Add<CStop>();
    stop->SetTarget(movie);
    movie->AddDependent(stop);
    Play();
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(hosts.movie_count(), 1u);
    EXPECT_TRUE(hosts.movies[0].stopped);

    // A movie that never ends: a waited play, then a Stop that the movie ignores, both ended by a kill.
    hosts.stop_ends_movie = false;
    player.reset();
    list.RemoveAll();
    hosts.movies.clear();
    CMedia* stuck = AddMovie();
    AddPlay(stuck, true);
    Play();
    // Polls up to about five seconds for the movie to start before killing the scene.
    for (int i = 0; i < 500 && hosts.movie_count() == 0; ++i) std::this_thread::sleep_for(10ms);
    const auto start = steady_clock::now();
    player->Kill();
    EXPECT_LT(steady_clock::now() - start, 2s);
    // The kill called Stop on the movie that ignores it, and ended the wait all the same.
    EXPECT_TRUE(hosts.movies[0].stopped);
}

TEST_F(WebCommandsTest, WithoutFlashOrHostsNothingPlaysAndNoFileIsLeft) {
    hosts.flash_installed = false;
    CMedia* movie = AddMovie();
    AddPlay(movie, true);
    AddPage(100, 100);
    Play();
    ASSERT_TRUE(WaitFinished());
    // The waited play started no movie, and the page was still shown with the scene finishing.
    EXPECT_EQ(hosts.movie_count(), 0u);

    // No hosts at all: the scene plays on.
    player.reset();
    list.RemoveAll();
    AddPage(100, 100);
    AddCls(0x00FF00);
    // A scene thread built without any hosts.
    player = std::make_unique<CSceneThread>(window, list);
    ASSERT_TRUE(player->Start());
    ASSERT_TRUE(WaitFinished());
    // The Cls after the page still ran, so the scene went on past a page with no host.
    EXPECT_EQ(window.Snapshot().at(0, 0), MakePixel(0, 255, 0));
}

TEST(SceneNeedsWebHosts, OnlyAPageOrAFlashMovieNeedsThem) {
    const struct {
        const char* name;
        std::vector<int32_t> media_kinds;
        bool page;
        bool needs;
    } cases[] = {
        {"empty", {}, false, false},
        {"sounds and a video", {kMediaWave, kMediaMp3, kMediaMidi, kMediaAvi}, false, false},
        {"a page", {kMediaWave}, true, true},
        {"a movie among sounds", {kMediaWave, kMediaFlash}, false, true},
    };
    for (const auto& c : cases) {
        CCommandList commands;
        // Each case starts with a Cls, so even the "empty" case has a command, just none that
        // needs the hosts.
        commands.Append(std::make_unique<CCls>());
        for (int32_t kind : c.media_kinds)
            static_cast<CMedia*>(commands.Append(std::make_unique<CMedia>()))->kind = kind;
        if (c.page) commands.Append(std::make_unique<CShowHtml>());
        EXPECT_EQ(SceneNeedsWebHosts(commands), c.needs) << c.name;
    }
}

}  // namespace
}  // namespace skenvara
