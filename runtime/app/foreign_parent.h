#pragma once
// Keeps a top-level widget's native window inside a window of another program: the screen saver daemon's
// window, or the one that "-window-id" or "/p" names. The toolkit makes a top-level widget's native
// window anew when a child that draws through OpenGL joins it (the web view of a page or a movie), and the
// new window has no parent: it would open as a window of its own on the desktop, out of the daemon's
// reach, while the daemon's window stays black. Every new native window is put back into the foreign one
// before it is shown, whatever child made it.
//
// The keeper also watches the foreign window: it tells when the window changes size, and when it goes
// away (taking the widget's native window with it), after which nothing may be drawn or put back.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <QWindow>

namespace skenvara {

class ForeignParent : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Makes `widget`'s native window a child of the foreign window `foreign` at (0, 0) with `size`, and
    // keeps it there for the widget's life (this object is the widget's child).
    static ForeignParent* Adopt(QWidget* widget, WId foreign, QSize size);
    ~ForeignParent() override;

    // The size a native window made anew gets, once the widget followed a change of the foreign window.
    void set_size(QSize size) { size_ = size; }

    // How often a native window of the widget was made anew and put back (for tests).
    int adoptions() const { return adoptions_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

signals:
    // The foreign window has a new size.
    void resized(QSize size);
    // The foreign window, or the widget's native window inside it, was destroyed by someone else. Sent
    // once; the widget has no window on the screen any more.
    void gone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ForeignParent(QWidget* widget, QWindow* foreign, QSize size);
    void PutBack();

    QPointer<QWidget> widget_;
    // Never deleted: the widget's native window is its child, and goes with the widget.
    QWindow* foreign_;
    QSize size_;
    int adoptions_ = 0;
    bool gone_ = false;
};

}  // namespace skenvara
