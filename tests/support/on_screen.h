#pragma once
// Waiting in a display test until the X server shows what a widget painted. Being exposed says only that
// the window is mapped: the paint may still be on its way to the server.
#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <initializer_list>

namespace skenvara::test {

// What the server shows of `widget`'s window.
inline QImage ScreenImageOf(QWidget& widget) {
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// True once the server shows `widget`'s window as the widget renders itself; false after `timeout_ms`.
inline bool WaitUntilOnScreen(QWidget& widget, int timeout_ms = 15000) {
    if (!QTest::qWaitForWindowExposed(&widget, timeout_ms)) return false;
    return QTest::qWaitFor(
        [&] {
            return ScreenImageOf(widget) == widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        },
        timeout_ms);
}

// A pixel that a window must show, and the colour it must have.
struct ColourAt {
    int x, y;
    QColor colour;
};

inline void ExpectColoursAt(const QImage& shown, std::initializer_list<ColourAt> points) {
    for (const ColourAt& p : points) EXPECT_EQ(shown.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
}

}  // namespace skenvara::test
