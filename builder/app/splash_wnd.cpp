/*
 * Keeps at most one splash window, tracked in a file-level pointer that ShowSplashScreen sets and
 * that HideSplashScreen or the destructor clears. Showing it disables the parent and starts a
 * one-shot timer that calls HideSplashScreen. HideSplashScreen closes the window, which deletes
 * it, enables the parent again and then queues the caller's callback. The window paints the
 * product picture inside a one-pixel black frame, with the build label in a cell below the
 * picture's text area.
 */
#include "builder/app/splash_wnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "builder/app/product_picture.h"
#include "builder/controls/builder_string.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// Width in pixels of the black frame; the window is the picture plus this much on each side.
constexpr int kBorder = 1;

// Set from the command line through EnableSplashScreen; while false, ShowSplashScreen shows
// nothing and returns null.
bool g_splash_enabled = true;
CSplashWnd* g_splash = nullptr;

}  // namespace

void CSplashWnd::EnableSplashScreen(bool enable) {
    g_splash_enabled = enable;
}

CSplashWnd* CSplashWnd::Current() {
    return g_splash;
}

CSplashWnd* CSplashWnd::ShowSplashScreen(QWidget* parent, const QString& build_number,
                                         std::function<void()> on_closed) {
    // A call while a splash is already up returns null instead of opening a second window.
    if (!g_splash_enabled || g_splash) return nullptr;
    g_splash = new CSplashWnd(parent, build_number, std::move(on_closed));
    g_splash->setAttribute(Qt::WA_DeleteOnClose);
    const QSize size = g_splash->size();
    QRect over = parent ? parent->frameGeometry() : QRect();
    // A null or not yet laid-out parent centres the splash on the primary screen. Example: a 402 x
    // 302 splash on a 1920 x 1080 screen has centre (959, 539), so it moves to (758, 388).
    if (!over.isValid() || over.isEmpty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        over = screen ? screen->geometry() : QRect(QPoint(0, 0), size);
    }
    g_splash->move(over.center() - QPoint(size.width() / 2, size.height() / 2));
    if (parent) parent->setEnabled(false);
    // The splash is a window of its own: disabling its owner must not grey it out.
    g_splash->setEnabled(true);
    g_splash->show();
    // Paints right away instead of waiting for the event loop, so the picture appears even while
    // start-up keeps the loop busy.
    g_splash->repaint();
    // The splash is the timer's context object, so the timer is dropped if the splash is deleted
    // first.
    QTimer::singleShot(kShowMs, g_splash, &CSplashWnd::HideSplashScreen);
    return g_splash;
}

void CSplashWnd::HideSplashScreen() {
    CSplashWnd* splash = g_splash;
    if (!splash) return;
    // The pointer is cleared first, so a second call (the timer after a manual hide) returns at
    // once.
    g_splash = nullptr;
    QPointer<QWidget> parent = splash->parentWidget();
    // Moved out before close(), because WA_DeleteOnClose deletes the splash and this member with
    // it.
    std::function<void()> on_closed = std::move(splash->on_closed_);
    splash->close();  // deletes it
    if (parent) {
        parent->setEnabled(true);
        parent->update();
    }
    // The zero delay runs the callback from the event loop, after the parent is enabled and the
    // splash is gone.
    if (on_closed) QTimer::singleShot(0, std::move(on_closed));
}

CSplashWnd::CSplashWnd(QWidget* parent, const QString& build_number, std::function<void()> on_closed)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(ProductPicture()),
      build_number_(build_number),
      on_closed_(std::move(on_closed)) {
    setCursor(Qt::ArrowCursor);
    // For example, a 400 x 300 picture gives a fixed 402 x 302 window.
    setFixedSize(picture_.width() + 2 * kBorder, picture_.height() + 2 * kBorder);
}

CSplashWnd::~CSplashWnd() {
    // Covers a splash deleted without HideSplashScreen, for example together with its parent, so
    // that Current() stops returning it.
    if (g_splash == this) g_splash = nullptr;
}

QString CSplashWnd::BuildText() const {
    return BuilderString(strings::builder::kBuildLabel) + build_number_;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    // The rectangle is shrunk by one because a one-pixel pen covers width + 1 pixels; this keeps
    // the frame on the outermost ring of pixels.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawPixmap(kBorder, kBorder, picture_);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(10);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    // (10, 270) is where the text's cell begins, as the picture was laid out for.
    p.drawText(QRect(kBorder + 10, kBorder + 270, picture_.width() - 10, 16), Qt::AlignLeft | Qt::AlignTop,
               BuildText());
}

}  // namespace skenvara
