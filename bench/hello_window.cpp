// The yardstick of the screen saver's start: the hello world of Qt 6 Widgets, a window filled with one
// colour and shown full screen, as small as a Qt program that puts a colour on the screen can be.
//   hello_window RRGGBB
#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QColor colour(QString("#") + (argc > 1 ? argv[1] : "000000"));
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colour);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setWindowTitle("hello_window");  // how the benches find it among the top-level windows
    // Without a window manager (the benches' Xvfb) full screen is only a request that nobody grants, and
    // the window keeps its default size: it covers the screen because it is given the screen's geometry.
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.showFullScreen();
    return app.exec();
}
