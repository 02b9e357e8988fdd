// The saver's shared-memory presenter on a private Xvfb: only the areas given reach the window, at their
// own places, and a window that goes away turns the presenter off instead of failing on every frame.
#include "runtime/app/shm_presenter.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "tests/support/xvfb_server.h"

namespace skenvara {
namespace {

// Fill indexes the frame as rows of kWidth pixels, so the window and every frame are kWidth by
// kHeight.
constexpr int kWidth = 200, kHeight = 100;
// Colours are 0xRRGGBB; At keeps only those low 24 bits of a pixel, so they compare directly.
constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00;

// SetUp makes and maps a black kWidth by kHeight window on the test's own connection, separate
// from the one the presenter opens.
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
        // Waiting here lets the window exist and be mapped before a test hands its id to
        // ShmPresenter::Create.
        Sync();
    }
    void TearDown() override {
        if (c_) xcb_disconnect(c_);
    }
    void Sync() { WaitForServer(c_); }
    // Reads one pixel through a 1x1 Z-pixmap get-image with every plane; a failed request gives
    // 0xFFFFFFFF, which matches none of the expected colours.
    uint32_t At(int x, int y) {
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr);
        if (!r) return 0xFFFFFFFF;
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(r)) & 0xFFFFFF;
        std::free(r);
        return pixel;
    }
    // The area is half-open: {50, 20, 90, 60} fills x 50..89 and y 20..59, so (89, 59) is inside
    // and (90, 59) and (89, 60) are not.
    static void Fill(uint32_t* image, const Rect& r, uint32_t colour) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) image[y * kWidth + x] = colour;
    }

    // Declared first so the server is running before SetUp connects to it; it is larger than the
    // window.
    test::XvfbServer xvfb_{320, 240};
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
};

// The first frame puts an all-blue image over the whole window; the second draws two red areas and
// a green one but puts only the red ones.
TEST_F(ShmPresenterTest, PutsOnlyTheGivenAreasAtTheirPlaces) {
    auto presenter = ShmPresenter::Create(xvfb_.display().c_str(), window_, kWidth, kHeight);
    ASSERT_TRUE(presenter);
    uint32_t* image = presenter->BeginFrame();
    ASSERT_NE(image, nullptr);
    Fill(image, {0, 0, kWidth, kHeight}, kBlue);
    presenter->Put(std::vector<Rect>{{0, 0, kWidth, kHeight}});

    image = presenter->BeginFrame();
    ASSERT_NE(image, nullptr);
    Fill(image, {50, 20, 90, 60}, kRed);
    Fill(image, {120, 70, 130, 80}, kRed);
    Fill(image, {150, 10, 160, 20}, kGreen);  // drawn but not put: the window keeps blue there
    presenter->Put(std::vector<Rect>{{50, 20, 90, 60}, {120, 70, 130, 80}});
    ASSERT_NE(presenter->BeginFrame(), nullptr);  // the server is done with the puts

    struct Expect {
        int x, y;
        uint32_t rgb;
    };
    // Each put area is checked at its first and last pixel and one past its edges, along with the
    // window's corners.
    for (const Expect& e : {Expect{50, 20, kRed},
                            {89, 59, kRed},
                            {49, 20, kBlue},
                            {90, 59, kBlue},
                            {89, 60, kBlue},
                            {120, 70, kRed},
                            {129, 79, kRed},
                            {155, 15, kBlue},
                            {0, 0, kBlue},
                            {199, 99, kBlue}})
        EXPECT_EQ(At(e.x, e.y), e.rgb) << e.x << "," << e.y;
}

// The window is destroyed through the test's connection, so the presenter's next Put fails and
// BeginFrame then gives nullptr.
TEST_F(ShmPresenterTest, AWindowThatWentAwayTurnsThePresenterOff) {
    auto presenter = ShmPresenter::Create(xvfb_.display().c_str(), window_, kWidth, kHeight);
    ASSERT_TRUE(presenter);
    ASSERT_NE(presenter->BeginFrame(), nullptr);
    xcb_destroy_window(c_, window_);
    Sync();
    presenter->Put(std::vector<Rect>{{0, 0, 10, 10}});
    EXPECT_EQ(presenter->BeginFrame(), nullptr);
}

// Create fails for window 0, a zero width, an id that names no window and a display with no
// server.
TEST_F(ShmPresenterTest, NothingToPresentToGivesNoPresenter) {
    EXPECT_FALSE(ShmPresenter::Create(xvfb_.display().c_str(), 0, kWidth, kHeight));
    EXPECT_FALSE(ShmPresenter::Create(xvfb_.display().c_str(), window_, 0, kHeight));
    EXPECT_FALSE(
        ShmPresenter::Create(xvfb_.display().c_str(), window_ + 1000, kWidth, kHeight));  // no such window
    EXPECT_FALSE(ShmPresenter::Create(":999", window_, kWidth, kHeight));                 // no server
}

}  // namespace
}  // namespace skenvara
