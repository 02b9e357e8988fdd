// The desktop and the wallpaper as a private Xvfb shows them.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "platform/desktop/desktop_snapshot.h"
#include "platform/desktop/wallpaper_export.h"
#include "platform/desktop/x11_pictures.h"
#include "platform/imaging/image_io.h"
#include "platform/util/temp_folder.h"
#include "tests/platform/desktop/canned_runner.h"
#include "tests/support/on_screen.h"

namespace skenvara {
namespace {

// Red, green, blue and yellow quarters.
class QuarterWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, QColor(255, 0, 0));
        p.fillRect(w, 0, width() - w, h, QColor(0, 255, 0));
        p.fillRect(0, h, w, height() - h, QColor(0, 0, 255));
        p.fillRect(w, h, width() - w, height() - h, QColor(255, 255, 0));
    }
};

// The pixel at (x, y) of 24-bit blue-green-red pixels, as red, green, blue.
QColor At(const PixelImage& image, int x, int y) {
    const uint8_t* p = image.Row(y) + size_t(x) * 3;
    return QColor(p[2], p[1], p[0]);
}

bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

// True once `window` shows without a frame at `place` on the screen.
bool ShowFrameless(QWidget& window, const QRect& place) {
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(place);
    window.show();
    return test::WaitUntilOnScreen(window);
}

class DesktopDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
    }
    void TearDown() override { CleanupTempFolder(); }
};

TEST_F(DesktopDisplayTest, TheDesktopPictureShowsAWindowOnIt) {
    QuarterWindow window;
    ASSERT_TRUE(ShowFrameless(window, QRect(200, 150, 240, 160)));
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));

    const std::string path = GetTempFilePath("desktop.jpg");
    std::string error;
    ASSERT_TRUE(CaptureDesktopToJpeg(path, &error)) << error;
    PixelImage shot;
    ASSERT_TRUE(ReadImageFile(path, shot));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(shot.width, screen.width());
    EXPECT_EQ(shot.height, screen.height());
    const struct {
        int x, y;
        QColor colour;
    } probes[] = {{60, 40, QColor(255, 0, 0)},
                  {180, 40, QColor(0, 255, 0)},
                  {60, 120, QColor(0, 0, 255)},
                  {180, 120, QColor(255, 255, 0)}};
    for (const auto& probe : probes) {
        const QColor seen = At(shot, origin.x() + probe.x, origin.y() + probe.y);
        EXPECT_TRUE(Near(seen, probe.colour))
            << probe.x << "," << probe.y << ": " << seen.name().toStdString() << " for "
            << probe.colour.name().toStdString();
    }
}

// A desktop kept on the server is the desktop as it was at Keep, windows on it included, however much
// changed before it is read: what the screen showed before the saver covered it.
TEST_F(DesktopDisplayTest, AKeptDesktopIsTheDesktopAsItWasWhenKept) {
    QuarterWindow window;
    ASSERT_TRUE(ShowFrameless(window, QRect(200, 150, 240, 160)));
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    DesktopCapture capture;
    capture.Keep();
    // Covered by a window of one colour: a picture read from the screen now would show it.
    QWidget cover;
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, QColor(0x40, 0x20, 0x10));
    cover.setPalette(palette);
    cover.setAutoFillBackground(true);
    ASSERT_TRUE(ShowFrameless(cover, QRect(origin.x() - 20, origin.y() - 20, 300, 220)));
    window.hide();

    const QImage kept = capture.Finish();
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept.size(), QGuiApplication::primaryScreen()->size());
    const PixelImage shot = PixelImageFromQImage(kept);
    const struct {
        int x, y;
        QColor colour;
    } probes[] = {{60, 40, QColor(255, 0, 0)}, {180, 120, QColor(255, 255, 0)}};
    for (const auto& probe : probes) {
        const QColor seen = At(shot, origin.x() + probe.x, origin.y() + probe.y);
        EXPECT_TRUE(Near(seen, probe.colour))
            << probe.x << "," << probe.y << ": " << seen.name().toStdString() << " for "
            << probe.colour.name().toStdString();
    }
    EXPECT_TRUE(capture.Finish().isNull()) << "read once";
}

// The snapshot above encodes the server's pixels where they lie only for answers whose byte order is known.
TEST_F(DesktopDisplayTest, OnlyAnAnswerInTheRootVisualsOrderIsTakenAsBgrx) {
    xcb_connection_t* c = ApplicationXcbConnection();
    ASSERT_NE(c, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const struct {
        const char* answer;
        uint8_t depth;
        xcb_visualid_t visual;
        bool bgrx;
    } answers[] = {
        {"the root window's (Xvfb: least significant byte first, 0xRRGGBB)", 24, screen->root_visual, true},
        {"a pixmap's, which names no visual", 24, XCB_NONE, false},
        {"one bit a pixel", 1, screen->root_visual, false},
        {"an unknown visual", 24, 0x7FFFFFFF, false},
    };
    for (const auto& a : answers) {
        xcb_get_image_reply_t reply{};
        reply.depth = a.depth;
        reply.visual = a.visual;
        EXPECT_EQ(ReplyIsBgrx(c, &reply), a.bgrx) << a.answer;
    }
    EXPECT_FALSE(ReplyIsBgrx(c, nullptr));

    DesktopCapture capture;
    capture.Start();
    const QImage desktop = capture.Finish();
    ASSERT_FALSE(desktop.isNull());
    EXPECT_TRUE(capture.bgrx()) << "the snapshot takes the 24-bit copy on this server";
    const PixelView view = BgrxView(desktop);
    EXPECT_EQ(view.pixels, desktop.constBits()) << "the view must not copy the answer";
    EXPECT_EQ(view.bits, 32);
}

// A background picture on the root window, as desktop programs leave it: a pixmap named by _XROOTPMAP_ID.
class RootPicture {
public:
    RootPicture(xcb_connection_t* c, int width, int height) : c_(c) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root_ = screen->root;
        pixmap_ = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, pixmap_, root_, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height));
        // Left half dark cyan, right half orange.
        Fill(0x00008080u, 0, width / 2, height);
        Fill(0x00FF8000u, width / 2, width - width / 2, height);
        const char name[] = "_XROOTPMAP_ID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        atom_ = atom->atom;
        std::free(atom);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root_, atom_, XCB_ATOM_PIXMAP, 32, 1, &pixmap_);
        xcb_aux_sync();
    }
    ~RootPicture() {
        xcb_delete_property(c_, root_, atom_);
        FreePixmap();
        xcb_aux_sync();
    }
    void FreePixmap() {
        if (pixmap_ != XCB_NONE) xcb_free_pixmap(c_, pixmap_);
        pixmap_ = XCB_NONE;
        xcb_aux_sync();
    }

private:
    void Fill(uint32_t rgb, int x, int width, int height) {
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        xcb_create_gc(c_, gc, pixmap_, XCB_GC_FOREGROUND, &rgb);
        const xcb_rectangle_t rect{static_cast<int16_t>(x), 0, static_cast<uint16_t>(width),
                                   static_cast<uint16_t>(height)};
        xcb_poly_fill_rectangle(c_, pixmap_, gc, 1, &rect);
        xcb_free_gc(c_, gc);
    }
    // A round trip, so that the server has done everything sent before.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_pixmap_t pixmap_ = XCB_NONE;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
};

TEST_F(DesktopDisplayTest, TheRootWindowsPictureIsTheWallpaperWhenNoDesktopSaysOne) {
    xcb_connection_t* c = ApplicationXcbConnection();
    ASSERT_NE(c, nullptr);
    RootPicture root(c, 64, 48);
    test::CannedRunner nobody;
    CWallpaperHelper helper(nobody, "");
    const std::string path = GetTempFilePath("wallpaper.jpg");
    int style = 0;
    std::string message = "old";
    ASSERT_TRUE(ExportWallpaperToJpeg(helper, path, style, &message));
    EXPECT_EQ(style, kWallpaperCentred);
    EXPECT_EQ(message, "");
    PixelImage picture;
    ASSERT_TRUE(ReadImageFile(path, picture));
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    EXPECT_TRUE(Near(At(picture, 10, 24), QColor(0, 0x80, 0x80))) << At(picture, 10, 24).name().toStdString();
    EXPECT_TRUE(Near(At(picture, 54, 24), QColor(0xFF, 0x80, 0))) << At(picture, 54, 24).name().toStdString();

    // A property left behind by a program that freed its pixmap names nothing: no wallpaper, no crash.
    root.FreePixmap();
    EXPECT_FALSE(ReadWallpaperPicture(helper, picture, style, &message));
    EXPECT_EQ(message, "");
}

}  // namespace
}  // namespace skenvara
