// Pictures and texts on a window: Show, Move and Hide of Image/Text items, played by the real player on
// an in-memory window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/painting/picture_budget.h"
#include "engine/player/desktop_pictures.h"
#include "engine/player/scene_thread.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/wait_until.h"
#include "tools/scene/sample_scene.h"

namespace skenvara {
namespace {

constexpr int kW = 320, kH = 240;

class ObjectCommandsTest : public ::testing::Test {
protected:
    ObjectCommandsTest() {
        env.screen = env.display = {kW, kH};
        notifier = std::make_unique<test::RecordingNotifier>();
    }
    test::ScopedEnvironment env;
    std::unique_ptr<test::RecordingNotifier> notifier;
    CCommandList list;

    template <class T>
    T* Add() {
        return static_cast<T*>(list.Append(std::make_unique<T>()));
    }
    CImageText* AddImage(int w, int h) {
        auto* image = Add<CImageText>();
        const std::vector<uint8_t> bmp = MakeSampleBmp(w, h);
        image->image.assign(bmp.begin(), bmp.end());
        image->display_name = "pic.bmp";
        return image;
    }
    CImageText* AddText(const std::string& text, bool opaque) {
        auto* t = Add<CImageText>();
        t->kind = 1;
        t->text = text;
        t->opaque = opaque ? 1 : 0;
        t->text_colour = MakeRgb(255, 255, 0);
        t->background_colour = MakeRgb(0, 0, 255);
        t->font.SetFaceName("Arial");
        t->font.height = -20;
        return t;
    }
    template <class T>
    T* AddFor(CImageText* target) {
        auto* c = Add<T>();
        c->SetTarget(target);
        target->AddDependent(c);
        return c;
    }
    static void At(CDisplayParam& d, int x, int y) {
        d.start_x_mode = d.start_y_mode = kPosAbsolute;
        d.start_x = x;
        d.start_y = y;
    }
    // A Move of `target` between two absolute points, `step` pixels a frame along x.
    CMove* AddMove(CImageText* target, Point from, Point to, int step) {
        auto* move = AddFor<CMove>(target);
        CDisplayParam& d = move->param.display;
        d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
        d.start_x = from.x;
        d.start_y = from.y;
        d.end_x = to.x;
        d.end_y = to.y;
        d.step_x = step;
        return move;
    }
    CCls* AddCls(ColorRef colour) {
        auto* cls = Add<CCls>();
        cls->param.colour = colour;
        return cls;
    }
    // Checks and plays the list to its end; returns the window's last picture.
    Surface Play() {
        list.Number();
        for (size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(list[i]->Check()) << i;
        SurfaceWindow window(kW, kH);
        CSceneThread player(window, list);
        EXPECT_TRUE(player.Start());
        EXPECT_TRUE(player.WaitFinished(20000));
        return window.Snapshot();
    }
    // Plays and returns the picture after every step.
    std::vector<Surface> PlaySteps() {
        list.Number();
        for (size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(list[i]->Check()) << i;
        SurfaceWindow window(kW, kH);
        CSceneThread player(window, list);
        player.SetStepMode(true);
        std::vector<Surface> frames;
        EXPECT_TRUE(player.Start());
        for (uint64_t seen = 0;;) {
            const uint64_t pauses = player.WaitForNextPause(seen, 20000);
            if (pauses == seen) break;
            seen = pauses;
            frames.push_back(window.Snapshot());
            player.Continue();
        }
        frames.push_back(window.Snapshot());
        return frames;
    }
    // A background with detail, so that a wrong restore shows: the list is emptied and given the colour
    // RGB(10, 20, 30) and stripes over it; returns the window they make.
    Surface StartOnStripes() {
        list.RemoveAll();
        AddCls(MakeRgb(10, 20, 30));
        AddStripes();
        return Play();
    }
    void AddStripes() {
        for (int i = 0; i < 8; ++i) {
            auto line = std::make_unique<CLine>();
            line->display.start_x_mode = line->display.start_y_mode = kPosAbsolute;
            line->display.end_x_mode = line->display.end_y_mode = kPosAbsolute;
            line->display.start_x = 0;
            line->display.end_x = kW;
            line->display.start_y = line->display.end_y = 10 + i * 28;
            line->width = 9;
            line->colour.colour = MakeRgb(40 * i, 255 - 30 * i, 90);
            list.Append(std::move(line));
        }
    }
    static bool Same(const Surface& a, const Surface& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.at(x, y) != b.at(x, y)) return false;
        return true;
    }
};

TEST_F(ObjectCommandsTest, ShowThenHideRestoresTheBackgroundAtEverySize) {
    struct Case {
        const char* name;
        int full_screen, keep_aspect, explicit_w, explicit_h;
    };
    for (const Case& c : {Case{"natural", 0, 0, 0, 0}, Case{"explicit", 0, 0, 200, 30},
                          Case{"full", 1, 0, 0, 0}, Case{"full aspect", 1, 1, 0, 0}}) {
        const Surface before = StartOnStripes();
        auto* image = AddImage(64, 48);
        image->full_screen = c.full_screen;
        image->keep_aspect = c.keep_aspect;
        image->explicit_width = c.explicit_w;
        image->explicit_height = c.explicit_h;
        At(AddFor<CShow>(image)->param.display, 30, 40);
        AddFor<CHide>(image);
        const std::vector<Surface> frames = PlaySteps();
        ASSERT_GE(frames.size(), 3u) << c.name;
        EXPECT_FALSE(Same(frames[frames.size() - 2], before)) << c.name << ": the picture was shown";
        EXPECT_TRUE(Same(frames.back(), before)) << c.name << ": byte for byte after the Hide";
    }
}

TEST_F(ObjectCommandsTest, HideWithoutRestoreFillsWithTheBackgroundColour) {
    AddCls(MakeRgb(10, 20, 30));
    AddStripes();
    auto* image = AddImage(64, 48);
    auto* show = AddFor<CShow>(image);
    At(show->param.display, 30, 40);
    show->param.display.restore_after_hide = 0;
    AddFor<CHide>(image);
    const Surface after = Play();
    for (int y = 40; y < 88; ++y)
        for (int x = 30; x < 94; ++x) ASSERT_EQ(after.at(x, y), MakePixel(10, 20, 30)) << x << "," << y;
}

TEST_F(ObjectCommandsTest, HideBeforeAnyShowDoesNothing) {
    AddCls(MakeRgb(1, 2, 3));
    auto* image = AddImage(8, 8);
    AddFor<CHide>(image);
    const Surface after = Play();
    EXPECT_EQ(after.at(0, 0), MakePixel(1, 2, 3));
}

TEST_F(ObjectCommandsTest, TransparentTextShowsOnlyItsGlyphs) {
    AddCls(MakeRgb(0, 128, 0));
    auto* text = AddText("Glyphs only", false);
    At(AddFor<CShow>(text)->param.display, 20, 20);
    const Surface after = Play();
    int glyph = 0, other = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Pixel p = after.at(x, y);
            if (p == MakePixel(255, 255, 0))
                ++glyph;
            else if (p != MakePixel(0, 128, 0))
                ++other;
        }
    EXPECT_GT(glyph, 50);
    EXPECT_EQ(other, 0);  // no key colour, no halo
}

TEST_F(ObjectCommandsTest, OpaqueTextFillsItsBoxWithItsBackground) {
    AddCls(MakeRgb(0, 128, 0));
    auto* text = AddText("Box", true);
    At(AddFor<CShow>(text)->param.display, 20, 20);
    const Surface after = Play();
    EXPECT_EQ(after.at(20, 20), MakePixel(0, 0, 255));
    EXPECT_EQ(after.at(19, 19), MakePixel(0, 128, 0));
}

TEST_F(ObjectCommandsTest, LetterByLetterOverALineBreakTakesOneStepPerLetter) {
    auto* text = AddText("Hello\r\nWorld", true);
    text->current_display.start_x = text->current_display.current_x = 5;
    ASSERT_TRUE(text->Check());
    SurfaceWindow window(kW, kH);
    CSceneThread player(window, list);
    DeviceContext dc(&window.BackBuffer(), window.BackBufferGuard());
    size_t position = 0;
    int steps = 1;
    while (text->DrawTextStep(dc, player, position)) ++steps;
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(position, text->text.size());
}

TEST_F(ObjectCommandsTest, LetterByLetterShowEndsWithTheWholeText) {
    AddCls(0);
    auto* letters = AddText("Hi\r\nyo", true);
    auto* show = AddFor<CShow>(letters);
    At(show->param.display, 10, 10);
    show->param.display.letter_by_letter = 1;
    show->param.display.letter_speed = 2000;  // no pause
    const Surface letter_picture = Play();
    list.RemoveAll();
    AddCls(0);
    auto* whole = AddText("Hi\r\nyo", true);
    At(AddFor<CShow>(whole)->param.display, 10, 10);
    EXPECT_TRUE(Same(Play(), letter_picture));
}

TEST_F(ObjectCommandsTest, LetterSpeedAboveTheRangeFromAFileIsClamped) {
    CShow show;
    show.param.display.letter_speed = 99999;
    ArchiveWriter w;
    show.Save(w);
    CShow back;
    ArchiveReader r(w.bytes());
    back.Load(r);
    EXPECT_EQ(back.param.display.letter_speed, 2000);
}

TEST_F(ObjectCommandsTest, KeepAspectFullScreenFitsTheHeightOfAWideScreen) {
    env.screen = env.display = {1600, 900};
    CImageText image;
    image.bitmap_width = 400;
    image.bitmap_height = 300;
    image.full_screen = 1;
    image.keep_aspect = 1;
    bool fitted = false;
    EXPECT_EQ(image.OutputSize(env.screen, &fitted), (Size{1200, 900}));
    EXPECT_TRUE(fitted);
    image.keep_aspect = 0;
    EXPECT_EQ(image.OutputSize(env.screen), (Size{1600, 900}));
    image.full_screen = 0;
    image.explicit_width = 0;
    EXPECT_EQ(image.OutputSize(env.screen), (Size{400, 300}));    // explicit 0 x 0: natural size
    EXPECT_EQ(ScaleToFit(400, 300, 800, 800), (Size{800, 600}));  // enlarges too
}

TEST_F(ObjectCommandsTest, PlayingDoesNotRewriteTheStoredModes) {
    env.screen = env.display = {kW, kH};
    auto* image = AddImage(40, 30);
    image->full_screen = 1;
    image->keep_aspect = 1;
    auto* show = AddFor<CShow>(image);
    show->param.display.start_x_mode = kPosLeftTop;
    show->param.display.start_y_mode = kPosRightBottom;
    Play();
    EXPECT_EQ(show->param.display.start_x_mode, kPosLeftTop);
    EXPECT_EQ(show->param.display.start_y_mode, kPosRightBottom);
    // ... while the picture itself was centred: 320 wide, (240 - 240) / 2 = 0 from the top.
    EXPECT_EQ(image->current_display.current_x, 0);
}

TEST_F(ObjectCommandsTest, ShowLandsWhereSolveSays) {
    for (int mode : {kPosLeftTop, kPosCentre, kPosRightBottom, kPosAbsolute}) {
        list.RemoveAll();
        AddCls(0);
        auto* image = AddImage(32, 16);
        auto* show = AddFor<CShow>(image);
        show->param.display.start_x_mode = show->param.display.start_y_mode = mode;
        show->param.display.start_x = 7;
        show->param.display.start_y = 9;
        show->param.display.restore_after_hide = 0;
        const Surface after = Play();
        CDisplayParam expected;
        expected.CopyFrom(show->param.display);
        expected.Solve(32, 16, env, EngineFlavour::Builder);
        const int x = expected.start_x, y = expected.start_y;
        EXPECT_NE(after.at(x, y), kBlackPixel) << "mode " << mode;
        if (x > 0) {
            EXPECT_EQ(after.at(x - 1, y), kBlackPixel) << "mode " << mode;
        }
        EXPECT_NE(after.at(x + 31, y + 15), kBlackPixel) << "mode " << mode;
    }
}

TEST_F(ObjectCommandsTest, MoveWithEqualEndsDrawsOneFrameAndAMoveEndsOnItsEnd) {
    auto* image = AddImage(20, 10);
    auto* move = AddFor<CMove>(image);
    CDisplayParam& d = move->param.display;
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = d.end_x = 50;
    d.start_y = d.end_y = 60;
    d.restore_after_hide = 0;
    std::vector<Surface> frames = PlaySteps();
    EXPECT_EQ(frames.size(), 1u);  // the Move's own step is the last command: only the end picture
    EXPECT_EQ(image->current_display.current_x, 50);

    list.RemoveAll();
    image = AddImage(20, 10);
    move = AddFor<CMove>(image);
    CDisplayParam& e = move->param.display;
    e.start_x_mode = e.start_y_mode = e.end_x_mode = e.end_y_mode = kPosAbsolute;
    e.start_x = 10;
    e.start_y = 100;
    e.end_x = 200;
    e.end_y = 40;
    e.step_x = 7;
    e.restore_after_hide = 0;
    e.keep_background = 0;
    AddCls(0);  // (a last command, so that the move's frames are steps)
    const Surface end = Play();
    (void)end;
    // The picture ends on (or just past) the end point along the line.
    EXPECT_GE(image->current_display.current_x, 200);
    EXPECT_LE(image->current_display.current_x, 206);
}

// A free Move at the fastest speed whose end never comes paces its frames like any Move, a millisecond
// apart at the least, instead of drawing as fast as the processor goes until the scene is stopped.
TEST_F(ObjectCommandsTest, AFastestMoveThatNeverEndsTakesAMillisecondAFrame) {
    auto* image = AddImage(20, 10);
    CDisplayParam& d = AddFor<CMove>(image)->param.display;
    At(d, 10, 10);
    d.free_move = 1;
    d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.end_x = 100000;  // the steps point towards the end
    d.end_y = 10;
    d.step_x = 1;
    d.step_y = 0;
    d.until_x_cmp = 1;  // x < -1000, never on the way right
    d.until_x = -1000;
    d.until_y_cmp = 1;
    d.until_y = -1000;
    d.move_speed = 100000;
    ASSERT_EQ(list.CheckAll(), list.size());
    SurfaceWindow window(kW, kH);
    CSceneThread player(window, list);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.Start());
    ASSERT_TRUE(test::WaitUntil([&] { return window.changes() >= 200; }, std::chrono::seconds(60)));
    // A frame changes the window once or twice; the first comes before any pause.
    const int frames = window.changes() / 2;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    player.Kill();
    EXPECT_GE(elapsed, std::chrono::milliseconds(frames - 1));
    EXPECT_GE(image->current_display.current_x, 10 + frames - 1);
}

// A Move of a shown picture takes it away from where it stood: with the background saved under it when
// the Show kept one, else with the window's background colour; nothing of it stays at the start.
TEST_F(ObjectCommandsTest, AShowThenMoveLeavesTheStartAreaAsTheBackgroundWas) {
    for (int restore : {1, 0}) {
        SCOPED_TRACE(restore);
        const Surface before = StartOnStripes();
        auto* image = AddImage(40, 30);
        auto* show = AddFor<CShow>(image);
        At(show->param.display, 20, 50);
        show->param.display.restore_after_hide = restore;
        CDisplayParam& d = AddMove(image, {20, 50}, {200, 120}, 5)->param.display;
        d.restore_after_hide = restore;
        ASSERT_EQ(d.keep_background, 1);  // the default
        const Surface after = Play();
        const int x = image->current_display.current_x, y = image->current_display.current_y;
        for (int py = 0; py < kH; ++py)
            for (int px = 0; px < kW; ++px) {
                if (px >= x && px < x + 40 && py >= y && py < y + 30) continue;  // the picture now
                const bool start = px >= 20 && px < 60 && py >= 50 && py < 80;
                const Pixel expected = start && !restore ? MakePixel(10, 20, 30) : before.at(px, py);
                ASSERT_EQ(after.at(px, py), expected) << px << "," << py;
            }
    }
}

// Keeps the window's picture after every drawing that changed it (on the player's thread, which alone
// draws).
class FrameRecordingWindow : public SurfaceWindow {
public:
    FrameRecordingWindow() : SurfaceWindow(kW, kH) {}
    std::vector<Surface> frames;

private:
    void PixelsChanged(const Rect&) override { frames.push_back(BackBuffer()); }
};

// Every frame of a Move shows the whole picture where it stands, with the background (kept or the colour)
// where it stood: nothing of an earlier frame stays under or beside it. The sample picture's red is 0x80,
// which neither the stripes nor the colour have, so its place in a frame is where that red is.
TEST_F(ObjectCommandsTest, EveryFrameOfAMoveShowsThePictureWholeOverTheBackground) {
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        const Surface before = StartOnStripes();
        auto* image = AddImage(40, 30);
        CDisplayParam& d = AddMove(image, {20, 50}, {200, 120}, 3)->param.display;
        d.keep_background = keep;
        d.restore_after_hide = 0;
        list.Number();
        for (size_t i = 0; i < list.size(); ++i) ASSERT_TRUE(list[i]->Check()) << i;
        FrameRecordingWindow window;
        {
            CSceneThread player(window, list);
            ASSERT_TRUE(player.Start());
            ASSERT_TRUE(player.WaitFinished(20000));
        }
        int moves = 0;
        Rect first;  // the picture's place in the first frame that shows it
        const Surface* first_frame = nullptr;
        for (const Surface& frame : window.frames) {
            Rect box{kW, kH, 0, 0};
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (PixelRed(frame.at(x, y)) == 0x80) box = box.Union(Rect{x, y, x + 1, y + 1});
            if (box.IsEmpty()) continue;  // the background being drawn
            ++moves;
            ASSERT_EQ(box.Width(), 40) << "frame " << moves;
            ASSERT_EQ(box.Height(), 30) << "frame " << moves;
            if (!first_frame) {
                first = box;
                first_frame = &frame;
            }
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Pixel got = frame.at(x, y);
                    if (box.Contains(x, y)) {
                        ASSERT_EQ(got, first_frame->at(x - box.left + first.left, y - box.top + first.top))
                            << "frame " << moves << " " << x << "," << y;
                    } else if (keep) {
                        ASSERT_EQ(got, before.at(x, y)) << "frame " << moves << " " << x << "," << y;
                    } else {
                        ASSERT_TRUE(got == before.at(x, y) || got == MakePixel(10, 20, 30))
                            << "frame " << moves << " " << x << "," << y;
                    }
                }
        }
        EXPECT_GE(moves, 50);  // 180 pixels at 3 a frame
    }
}

// Hands out a plain 16 x 16 picture of one grey as this machine's wallpaper.
class FixtureWallpaper : public DesktopPictureSource {
public:
    explicit FixtureWallpaper(uint8_t grey = 0x40) : grey_(grey) {}
    bool GetPicture(DesktopPicture which, ByteBuffer& bytes, std::string& name) override {
        ++calls;
        if (which != DesktopPicture::Wallpaper) return false;
        std::vector<uint8_t> bmp = MakeSampleBmp(16, 16);
        for (size_t i = 54; i < bmp.size(); ++i) bmp[i] = grey_;  // every pixel RGB(grey, grey, grey)
        bytes.assign(bmp.begin(), bmp.end());
        name = "wallpaper.bmp";
        return true;
    }
    std::atomic<int> calls = 0;

private:
    uint8_t grey_;
};

// Waits until `window` shows something other than black at (x, y); returns what it shows then.
Surface WaitForPicture(SurfaceWindow& window, int x, int y) {
    Surface shown;
    for (int i = 0; i < 1000; ++i) {
        shown = window.Snapshot();
        if (shown.at(x, y) != kBlackPixel) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return shown;
}

TEST_F(ObjectCommandsTest, TheRuntimeShowsThisMachinesWallpaper) {
    FixtureWallpaper wallpaper;
    auto* image = AddImage(8, 8);  // the picture the builder's machine had
    image->source = kSourceWallpaper;
    auto* show = AddFor<CShow>(image);
    At(show->param.display, 10, 10);
    list.Number();
    ASSERT_TRUE(image->Check());
    SurfaceWindow window(kW, kH);
    PlayerHosts hosts;
    hosts.desktop_pictures = &wallpaper;
    CSceneThread player(window, list, PlayerSettings{.flavour = EngineFlavour::Runtime}, hosts);
    ASSERT_TRUE(player.Start());
    // The runtime player keeps the last picture until it is stopped: wait for the picture, then stop.
    const Surface after = WaitForPicture(window, 25, 25);
    player.Kill();
    EXPECT_EQ(after.at(10, 10), MakePixel(64, 64, 64));
    EXPECT_EQ(after.at(25, 25), MakePixel(64, 64, 64));  // 16 x 16, not the old 8 x 8
    EXPECT_EQ(image->source, kSourceNormal);
    EXPECT_EQ(image->display_name, "wallpaper.bmp");
    EXPECT_EQ(wallpaper.calls, 1);  // once per command
}

// The pictures of the machine belong to the player: two players in one process, at the same time, each
// show the wallpaper of their own source, and a player without a source keeps the scene's own picture.
TEST_F(ObjectCommandsTest, EachPlayerShowsTheWallpaperOfItsOwnSource) {
    FixtureWallpaper dark(0x40), light(0xC0);
    struct Play {
        FixtureWallpaper* source;
        Pixel expected;
        CCommandList list;
        std::unique_ptr<SurfaceWindow> window;
        std::unique_ptr<CSceneThread> player;
    };
    Play plays[] = {{&dark, MakePixel(64, 64, 64), {}, {}, {}},
                    {&light, MakePixel(192, 192, 192), {}, {}, {}},
                    {nullptr, kBlackPixel, {}, {}, {}}};
    const std::vector<uint8_t> own = MakeSampleBmp(8, 8);
    for (Play& p : plays) {
        auto image = std::make_unique<CImageText>();
        image->image.assign(own.begin(), own.end());
        image->source = kSourceWallpaper;
        CImageText* target = image.get();
        p.list.Append(std::move(image));
        auto* show = static_cast<CShow*>(p.list.Append(std::make_unique<CShow>()));
        show->SetTarget(target);
        target->AddDependent(show);
        At(show->param.display, 10, 10);
        p.list.Number();
        ASSERT_TRUE(target->Check());
        p.window = std::make_unique<SurfaceWindow>(kW, kH);
        PlayerHosts hosts;
        hosts.desktop_pictures = p.source;
        p.player = std::make_unique<CSceneThread>(*p.window, p.list,
                                                  PlayerSettings{.flavour = EngineFlavour::Runtime}, hosts);
    }
    for (Play& p : plays) ASSERT_TRUE(p.player->Start());
    for (Play& p : plays) {
        const Surface shown = WaitForPicture(*p.window, 10, 10);
        p.player->Kill();
        const auto* image = static_cast<const CImageText*>(p.list[0]);
        if (p.source) {
            EXPECT_EQ(shown.at(10, 10), p.expected);
            EXPECT_EQ(shown.at(25, 25), p.expected);
            EXPECT_EQ(image->source, kSourceNormal);
        } else {
            // Without a source the scene's own 8 x 8 picture shows, and it stays a wallpaper picture.
            EXPECT_NE(shown.at(10, 10), kBlackPixel);
            EXPECT_EQ(shown.at(25, 25), kBlackPixel);
            EXPECT_EQ(image->source, kSourceWallpaper);
        }
    }
    EXPECT_EQ(dark.calls, 1);
    EXPECT_EQ(light.calls, 1);
}

// A picture whose bytes do not decode is tried once: every later Show of it is skipped without decoding
// again or saying it again, until its bytes change.
TEST_F(ObjectCommandsTest, APictureThatFailsIsDecodedAndReportedOnce) {
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<uint8_t> cut = MakeSampleBmp(64, 64);
    cut.resize(cut.size() / 2);  // known type, damaged pixels
    const std::vector<Bad> cases = {
        {"truncated", cut, std::string(kImageFailedMessage)},
        {"unknown type", std::vector<uint8_t>(100, 0x55), std::string(kUnsupportedImageMessage)},
    };
    for (const Bad& bad : cases) {
        list.RemoveAll();
        notifier->messages.clear();
        auto* image = Add<CImageText>();
        image->image.assign(bad.bytes.begin(), bad.bytes.end());
        image->bitmap_width = image->bitmap_height = 64;
        auto* repeat = Add<CRepeat>();
        (void)repeat;
        At(AddFor<CShow>(image)->param.display, 0, 0);
        auto* until = Add<CUntil>();
        until->param.count = 20;
        list.Number();
        ASSERT_TRUE(until->Check());
        SurfaceWindow window(kW, kH);
        CSceneThread player(window, list);
        ASSERT_TRUE(player.Start());
        ASSERT_TRUE(player.WaitFinished(20000));
        ASSERT_FALSE(notifier->messages.empty()) << bad.name;
        EXPECT_EQ(notifier->messages.front(), bad.message) << bad.name;
        // The unknown type also gets the conversion message: both once, not 20 times.
        EXPECT_LE(notifier->messages.size(), 2u) << bad.name;

        // New bytes are tried afresh.
        const std::vector<uint8_t> good = MakeSampleBmp(64, 64);
        image->image.assign(good.begin(), good.end());
        notifier->messages.clear();
        CSceneThread again(window, list);
        ASSERT_TRUE(again.Start());
        ASSERT_TRUE(again.WaitFinished(20000));
        EXPECT_TRUE(notifier->messages.empty()) << bad.name;
        EXPECT_NE(window.Snapshot().at(10, 10), kBlackPixel) << bad.name;
    }
}

// A text that cannot become a bitmap is named in its message by its beginning: a megabyte of text made a
// message of a megabyte.
TEST_F(ObjectCommandsTest, ATextRefusedForItsSizeIsCutInItsMessage) {
    const std::string suffix = "\ntext bitmap cannot be made.";
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "line " + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        std::string text;
        int height;
        std::string message;
    };
    const Case cases[] = {
        {"a megabyte on one line", std::string(1 << 20, 'W'), -20, std::string(200, 'W') + "..." + suffix},
        {"two thousand lines", lines, -20,
         "line 0\r\nline 1\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\nline 6\r\nline 7\r\nline 8\r\nline "
         "9..." +
             suffix},
        {"a short text in a huge font", std::string(40, 'W'), -2048, std::string(40, 'W') + suffix},
    };
    for (const Case& c : cases) {
        notifier->messages.clear();
        CImageText* text = AddText(c.text, true);
        text->font.height = c.height;
        EXPECT_FALSE(text->Check()) << c.name;
        ASSERT_EQ(notifier->messages.size(), 1u) << c.name;
        EXPECT_EQ(notifier->messages[0], c.message) << c.name;
    }
}

// A move of a picture larger than the window composes its frames only over the window: the frame surface
// never grows past it (at the largest pictures the union of two frames was more than a surface may be).
TEST_F(ObjectCommandsTest, AMoveOfAPictureLargerThanTheWindowComposesOnlyTheWindow) {
    constexpr int w = kW + 80, h = kH + 60;
    auto* image = AddImage(w, h);
    auto* move = AddFor<CMove>(image);
    CDisplayParam& d = move->param.display;
    d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
    d.start_x = -10;
    d.start_y = -10;
    d.end_x = -70;
    d.end_y = -50;
    d.step_x = 3;
    d.restore_after_hide = 0;
    d.keep_background = 0;
    AddCls(0);
    list.Number();
    ASSERT_TRUE(image->Check());
    SurfaceWindow window(kW, kH);
    CSceneThread player(window, list);
    player.SetStepMode(true);
    player.RequestPause();  // the first pause comes between two frames of the move
    ASSERT_TRUE(player.Start());
    ASSERT_EQ(player.WaitForNextPause(0, 20000), 1u);
    // The picture and the effect's work surface are the picture's size; the frame is at most the window.
    const size_t picture = size_t(w) * h * sizeof(Pixel);
    EXPECT_LE(image->HeldPictureBytes(), 2 * picture + size_t(kW) * kH * sizeof(Pixel));
    player.Kill();
    EXPECT_EQ(image->HeldPictureBytes(), 0u);  // let go at the end of the play
}

// A command whose memory runs out ends the play with its message; nothing is thrown at the owner.
TEST_F(ObjectCommandsTest, ACommandThatRunsOutOfMemoryEndsThePlayWithItsMessage) {
    class ExhaustedShow : public CShow {
    public:
        bool Execute(DeviceContext&, int&, CSceneThread&) override { throw std::bad_alloc(); }
    };
    auto* image = AddImage(8, 8);
    auto* show = list.Append(std::make_unique<ExhaustedShow>());
    static_cast<CShow*>(show)->SetTarget(image);
    image->AddDependent(show);
    AddCls(MakeRgb(200, 0, 0));  // never reached
    list.Number();
    SurfaceWindow window(kW, kH);
    {
        CSceneThread player(window, list);
        ASSERT_TRUE(player.Start());
        ASSERT_TRUE(player.WaitFinished(20000));
        EXPECT_NO_THROW(player.Kill());
    }
    ASSERT_EQ(notifier->messages.size(), 1u);
    EXPECT_EQ(notifier->messages[0], kImageFailedMessage);
    EXPECT_EQ(window.Snapshot().at(5, 5), kBlackPixel);
}

// Pictures kept between draws stay within the play's budget: the least recently drawn let go first, and
// the one just drawn keeps its own even when it alone is over the budget.
TEST(PictureBudgetTest, LetsGoOfTheLeastRecentlyDrawnFirst) {
    CImageText a, b, c;
    PictureBudget budget(250);
    budget.Drawn(a, 100);
    budget.Drawn(b, 100);
    EXPECT_EQ(budget.held(), 200u);
    budget.Drawn(a, 100);  // a is now the most recent
    budget.Drawn(c, 100);  // b goes
    EXPECT_EQ(budget.held(), 200u);
    budget.Drawn(b, 100);  // a goes (c and b stay)
    EXPECT_EQ(budget.held(), 200u);
    budget.Drawn(b, 400);  // alone over the budget: everything else goes, b stays
    EXPECT_EQ(budget.held(), 400u);
    budget.ReleaseAll();
    EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
}  // namespace skenvara
