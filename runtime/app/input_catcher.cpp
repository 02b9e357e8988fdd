#include "runtime/app/input_catcher.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace skenvara {

InputCatcher::InputCatcher(bool pointer, Handlers handlers)
    : pointer_(pointer), handlers_(std::move(handlers)) {
    // Outside the window manager's care and off every screen: the server maps it at once (a grab needs a
    // mapped window) and nobody ever sees it.
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
             Qt::WindowDoesNotAcceptFocus);
    setGeometry(-16, -16, 1, 1);
    // With the pointer grabbed here, the cursor shown over the saver is this window's.
    if (pointer_) setCursor(Qt::BlankCursor);
}

InputCatcher::~InputCatcher() {
    Release();
}

void InputCatcher::Take() {
    if (!taken_) {
        taken_ = true;
        // Keys go to whichever of the program's windows the toolkit thinks has the focus (the saver
        // window, a page's view inside it, this one): all are the saver's while it takes input.
        QCoreApplication::instance()->installEventFilter(this);
        setVisible(true);
    }
    // Asked again while held, the server keeps the grab; a refused grab is asked for at the next Take.
    setKeyboardGrabEnabled(true);
    if (pointer_) setMouseGrabEnabled(true);
}

void InputCatcher::Release() {
    if (!taken_) return;
    taken_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
    // The server releases only a grab this program holds: one that was refused leaves nothing to undo.
    setKeyboardGrabEnabled(false);
    if (pointer_) setMouseGrabEnabled(false);
    setVisible(false);
}

bool InputCatcher::eventFilter(QObject* watched, QEvent* event) {
    // Caught as they reach a window, before the toolkit hands them to a widget that has the focus.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        if (handlers_.key) handlers_.key(static_cast<QKeyEvent*>(event));
        return true;
    }
    return false;
}

bool InputCatcher::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            if (handlers_.mouse_move)
                handlers_.mouse_move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonPress:
            if (handlers_.button_down) handlers_.button_down();
            return true;
        case QEvent::MouseButtonDblClick:
            if (handlers_.double_click) handlers_.double_click();
            return true;
        default:
            return QWindow::event(event);
    }
}

}  // namespace skenvara
