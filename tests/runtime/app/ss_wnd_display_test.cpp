// How the saver window presents on a private Xvfb: straight to the X server, frames and exposed areas
// alike, until a child widget needs the toolkit's paint cycle.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QBackingStore>
#include <QPalette>
#include <QTest>
#include <cstdlib>

#include "platform/desktop/desktop_snapshot.h"
#include "runtime/app/runtime_app.h"
#include "runtime/app/ss_wnd.h"

namespace skenvara {
namespace {

constexpr int kWidth = 320, kHeight = 240;

// The pixel at (x, y) of the screen as 0xRRGGBB, read on a connection of the test's own.
uint32_t ScreenPixel(xcb_connection_t* c, int x, int y) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x),
                                          static_cast<int16_t>(y), 1, 1, ~0u),
                            nullptr);
    uint32_t pixel = 0xFFFFFFFF;
    if (reply && xcb_get_image_data_length(reply) >= 4)
        pixel = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply)) & 0xFFFFFF;
    std::free(reply);
    return pixel;
}

class SSWndDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        other_ = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(other_));
        window_ = new SSWnd(app_, false, QSize(kWidth, kHeight), ExitProfile{}, false);
        window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window_->setGeometry(0, 0, kWidth, kHeight);
    }
    void TearDown() override {
        delete window_.data();
        xcb_disconnect(other_);
    }
    bool Shows(int x, int y, uint32_t rgb) {
        return QTest::qWaitFor([&] { return ScreenPixel(other_, x, y) == rgb; }, 10000);
    }

    CRuntimeApp app_;
    QPointer<SSWnd> window_;
    xcb_connection_t* other_ = nullptr;
};

// The toolkit's backing store would be a window's worth of memory, written before the first frame.
TEST_F(SSWndDisplayTest, FramesAndExposedAreasGoToTheScreenWithoutABackingStore) {
    window_->SetColour(0x00C08020, kSrcCopy);  // 0x2080C0 on the screen
    window_->show();
    ASSERT_TRUE(Shows(kWidth - 1, kHeight - 1, 0x2080C0)) << std::hex << ScreenPixel(other_, 0, 0);

    // Another client's window over part of the saver, then gone: the server asks for the area again.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other_)).data;
    const xcb_window_t cover = xcb_generate_id(other_);
    const uint32_t values[] = {0x00FF00, 1};
    xcb_create_window(other_, XCB_COPY_FROM_PARENT, cover, screen->root, 40, 30, 100, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(other_, cover);
    xcb_flush(other_);
    ASSERT_TRUE(Shows(50, 40, 0x00FF00));
    const int presents = window_->presented();
    xcb_destroy_window(other_, cover);
    xcb_flush(other_);
    EXPECT_TRUE(Shows(50, 40, 0x2080C0)) << std::hex << ScreenPixel(other_, 50, 40);
    EXPECT_TRUE(Shows(139, 109, 0x2080C0)) << std::hex << ScreenPixel(other_, 139, 109);
    EXPECT_GT(window_->presented(), presents);

    ASSERT_NE(window_->backingStore(), nullptr);
    EXPECT_TRUE(window_->backingStore()->size().isEmpty()) << "the toolkit painted into its backing store";
}

// A child widget (the presentation type's exit button, a page's view) is composed by the toolkit over the
// scene: from then on the toolkit presents it all, what was put directly before included.
TEST_F(SSWndDisplayTest, AChildWidgetHandsPresentingToTheToolkit) {
    window_->SetColour(0x00C08020, kSrcCopy);
    window_->show();
    ASSERT_TRUE(Shows(kWidth - 1, kHeight - 1, 0x2080C0));

    auto* child = new QWidget(window_.data());
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, QColor(0x10, 0xA0, 0x30));
    child->setPalette(palette);
    child->setAutoFillBackground(true);
    child->setGeometry(kWidth - 80, 0, 80, 20);
    child->show();
    EXPECT_TRUE(Shows(kWidth - 40, 10, 0x10A030)) << std::hex << ScreenPixel(other_, kWidth - 40, 10);
    EXPECT_TRUE(Shows(10, 10, 0x2080C0));

    // A frame after the switch reaches the screen through the toolkit, around the child.
    window_->SetColour(0x00204060, kSrcCopy);  // 0x604020
    EXPECT_TRUE(Shows(kWidth - 1, kHeight - 1, 0x604020)) << std::hex << ScreenPixel(other_, 0, 0);
    EXPECT_EQ(ScreenPixel(other_, kWidth - 40, 10), 0x10A030u);
    EXPECT_FALSE(window_->backingStore()->size().isEmpty());
}

}  // namespace
}  // namespace skenvara
