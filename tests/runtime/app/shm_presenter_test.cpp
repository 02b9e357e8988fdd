// The saver's shared-memory presenter on a private Xvfb: only the areas given reach the window, at their
// own places, through the connection until the shared image is ready and from it after; and a window that
// goes away turns the presenter off instead of failing on every frame.
#include "runtime/app/shm_presenter.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/support/wait_until.h"
#include "tests/support/xvfb_server.h"

namespace skenvara {
namespace {

constexpr int kWidth = 200, kHeight = 100;
constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00;

class ShmPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
        c_ = xcb_connect(xvfb_.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c_));
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const uint32_t black = screen->black_pixel;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, kWidth, kHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
        xcb_map_window(c_, window_);
        Sync();
    }
    void TearDown() override {
        if (c_) xcb_disconnect(c_);
    }
    void Sync() { WaitForServer(c_); }
    struct Expect {
        int x, y;
        uint32_t rgb;
    };
    // Each pixel of `drawable` (0: the test's window) as expected.
    void ExpectPixels(std::initializer_list<Expect> expected, xcb_drawable_t drawable = 0) {
        for (const Expect& e : expected) EXPECT_EQ(At(e.x, e.y, drawable), e.rgb) << e.x << "," << e.y;
    }
    uint32_t At(int x, int y, xcb_drawable_t drawable = 0) {
        xcb_get_image_reply_t* r =
            xcb_get_image_reply(c_,
                                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable ? drawable : window_,
                                              int16_t(x), int16_t(y), 1, 1, ~0u),
                                nullptr);
        if (!r) return 0xFFFFFFFF;
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(r)) & 0xFFFFFF;
        std::free(r);
        return pixel;
    }
    // The shared image, once the presenter has made it; nullptr after ten seconds.
    static uint32_t* ReadyImage(ShmPresenter& presenter) {
        test::WaitUntil([&] { return presenter.SharedImage() != nullptr; }, std::chrono::seconds(10),
                        std::chrono::milliseconds(1));
        return presenter.SharedImage();
    }
    static void Fill(uint32_t* image, const Rect& r, uint32_t colour) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) image[y * kWidth + x] = colour;
    }

    test::XvfbServer xvfb_{320, 240};
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
};

TEST_F(ShmPresenterTest, PutsOnlyTheGivenAreasAtTheirPlaces) {
    auto presenter = ShmPresenter::Create(xvfb_.display().c_str(), window_, kWidth, kHeight);
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->BeginFrame());
    uint32_t* image = ReadyImage(*presenter);
    ASSERT_NE(image, nullptr);
    Fill(image, {0, 0, kWidth, kHeight}, kBlue);
    presenter->Put(std::vector<Rect>{{0, 0, kWidth, kHeight}});

    ASSERT_TRUE(presenter->BeginFrame());
    Fill(image, {50, 20, 90, 60}, kRed);
    Fill(image, {120, 70, 130, 80}, kRed);
    Fill(image, {150, 10, 160, 20}, kGreen);  // drawn but not put: the window keeps blue there
    presenter->Put(std::vector<Rect>{{50, 20, 90, 60}, {120, 70, 130, 80}});
    ASSERT_TRUE(presenter->BeginFrame());  // the server is done with the puts

    ExpectPixels({{50, 20, kRed},
                  {89, 59, kRed},
                  {49, 20, kBlue},
                  {90, 59, kBlue},
                  {89, 60, kBlue},
                  {120, 70, kRed},
                  {129, 79, kRed},
                  {155, 15, kBlue},
                  {0, 0, kBlue},
                  {199, 99, kBlue}});
}

TEST_F(ShmPresenterTest, AWindowThatWentAwayTurnsThePresenterOff) {
    auto presenter = ShmPresenter::Create(xvfb_.display().c_str(), window_, kWidth, kHeight);
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->BeginFrame());
    ASSERT_NE(ReadyImage(*presenter), nullptr);
    xcb_destroy_window(c_, window_);
    Sync();
    presenter->Put(std::vector<Rect>{{0, 0, 10, 10}});
    EXPECT_FALSE(presenter->BeginFrame());
}

// Before the shared image is ready, areas go from the caller's pixels: a whole screen (more than a request
// carries without the big-requests extension), and rows of a wider picture.
TEST_F(ShmPresenterTest, AreasGoThroughTheConnectionFromTheCallersPixels) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    xcb_unmap_window(c_, window_);  // the screen's own pixels are read
    Sync();
    constexpr int kScreenWidth = 320, kScreenHeight = 240;
    auto presenter = ShmPresenter::Create(xvfb_.display().c_str(), root, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->BeginFrame());
    // The whole screen, one row green, the rest blue; then a 30 x 20 red area out of a 64-pixel-wide picture.
    std::vector<uint32_t> screen(size_t{kScreenWidth} * kScreenHeight, kBlue);
    std::fill_n(screen.begin() + 230 * kScreenWidth, kScreenWidth, kGreen);
    presenter->PutPixels(screen.data(), kScreenWidth, {0, 0, kScreenWidth, kScreenHeight});
    std::vector<uint32_t> picture(64 * 40, kGreen);
    for (int y = 10; y < 30; ++y) std::fill_n(picture.begin() + y * 64 + 5, 30, kRed);
    presenter->PutPixels(picture.data() + 10 * 64 + 5, 64, Rect{100, 50, 130, 70});
    std::fill(screen.begin(), screen.end(), 0);  // the pixels are the caller's again once put
    std::fill(picture.begin(), picture.end(), 0);
    presenter->Put({});
    ASSERT_TRUE(presenter->BeginFrame());

    ExpectPixels({{0, 0, kBlue},
                  {319, 229, kBlue},
                  {0, 230, kGreen},
                  {319, 230, kGreen},
                  {0, 239, kBlue},
                  {100, 50, kRed},
                  {129, 69, kRed},
                  {130, 69, kBlue},
                  {99, 50, kBlue},
                  {129, 70, kBlue}},
                 root);
}

TEST_F(ShmPresenterTest, NothingToPresentToGivesNoPresenter) {
    EXPECT_FALSE(ShmPresenter::Create(xvfb_.display().c_str(), 0, kWidth, kHeight));
    EXPECT_FALSE(ShmPresenter::Create(xvfb_.display().c_str(), window_, 0, kHeight));
    EXPECT_FALSE(
        ShmPresenter::Create(xvfb_.display().c_str(), window_ + 1000, kWidth, kHeight));  // no such window
    EXPECT_FALSE(ShmPresenter::Create(":999", window_, kWidth, kHeight));                 // no server
}

}  // namespace
}  // namespace skenvara
