// The toolkit makes a top-level widget's native window anew when a child that draws through OpenGL joins it
// (as a page's or a movie's web view does, by being put into the window). On a private Xvfb: a widget in a
// window of another program stays inside it, and a key pressed while the full-screen saver window is
// made anew still ends the saver.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include "platform/desktop/desktop_snapshot.h"
#include "runtime/app/exit_watch.h"
#include "runtime/app/foreign_parent.h"
#include "runtime/app/runtime_app.h"
#include "runtime/app/ss_wnd.h"

namespace skenvara {
namespace {

xcb_window_t ParentOf(xcb_connection_t* c, xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : 0;
    std::free(tree);
    return parent;
}

xcb_window_t MapWindow(xcb_connection_t* c, xcb_window_t parent, int16_t x, int16_t y, uint16_t width,
                       uint16_t height) {
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);
    return window;
}

// Puts a child that draws through OpenGL into `widget` the way a web view's is put into its view. The
// toolkit makes the native window anew at once, before any event is handled.
void JoinOpenGlChild(QWidget* widget) {
    auto* child = new QOpenGLWidget;
    child->setParent(widget);
    child->setGeometry(0, 0, 20, 20);
    child->show();
}

// Presses and releases `key` through xdotool, run to its end: the server has the key before this returns,
// and this process's event loop has not run meanwhile.
bool PressKey(const char* key) {
    const char* argv[] = {"xdotool", "key", key, nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = -1;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WindowRemadeTest, AWidgetInAnotherProgramsWindowStaysThere) {
    xcb_connection_t* c = ApplicationXcbConnection();
    ASSERT_NE(c, nullptr) << "needs the X11 platform";
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The daemon's window, of another client as far as the widget is concerned.
    const xcb_window_t daemon = MapWindow(c, screen->root, 0, 0, 300, 200);

    QWidget w;
    ForeignParent* keeper = ForeignParent::Adopt(&w, daemon, QSize(300, 200));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const WId first = w.winId();
    EXPECT_EQ(ParentOf(c, static_cast<xcb_window_t>(first)), daemon);

    JoinOpenGlChild(&w);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_NE(w.winId(), first) << "the toolkit kept the native window: nothing here was tested";
    EXPECT_EQ(keeper->adoptions(), 1);
    EXPECT_EQ(ParentOf(c, static_cast<xcb_window_t>(w.winId())), daemon);
    EXPECT_EQ(w.windowHandle()->geometry(), QRect(0, 0, 300, 200));
    xcb_destroy_window(c, daemon);
    xcb_flush(c);
}

// Whether another client could take the keyboard now.
bool KeyboardFree(xcb_connection_t* other, xcb_window_t root) {
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        other, xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (free) xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
    xcb_flush(other);
    return free;
}

// The focus on another client's window, as a window manager may keep it: while the saver's window is made
// anew, a key still reaches the saver, whose grab that window's end did not take away.
TEST(WindowRemadeTest, AKeyWhileTheFullScreenSaverWindowIsRemadeEndsTheSaver) {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t focus = MapWindow(other, screen->root, 400, 300, 100, 100);

    // The program's exit watch holds the input, as in the program (without its deadline).
    QPointer<SSWnd> w;
    ExitWatch watch(nullptr, 0);
    ASSERT_TRUE(watch.Start());
    watch.SetEndHandler(qApp, [&] { w->close(); });
    CRuntimeApp app;
    app.set_exit_watch(&watch);
    watch.WatchRun(xcb_get_setup(ApplicationXcbConnection())->resource_id_base, 0);
    w = new SSWnd(app, false, QSize(320, 240), ExitProfile{}, true);
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    w->setGeometry(0, 0, 320, 240);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.data()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !KeyboardFree(other, screen->root); }));
    xcb_set_input_focus(other, XCB_INPUT_FOCUS_PARENT, focus, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    const WId first = w->winId();

    JoinOpenGlChild(w.data());
    EXPECT_NE(w->winId(), first) << "the toolkit kept the native window: nothing here was tested";
    EXPECT_FALSE(KeyboardFree(other, screen->root)) << "the keyboard went free with the old window";
    ASSERT_TRUE(PressKey("a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); })) << "the key went elsewhere";
    delete w.data();
    xcb_disconnect(other);
}

}  // namespace
}  // namespace skenvara
