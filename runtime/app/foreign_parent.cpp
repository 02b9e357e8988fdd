#include "runtime/app/foreign_parent.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEvent>

#include "platform/desktop/desktop_snapshot.h"

namespace skenvara {

ForeignParent* ForeignParent::Adopt(QWidget* widget, WId foreign, QSize size) {
    return new ForeignParent(widget, QWindow::fromWinId(foreign), size);
}

ForeignParent::ForeignParent(QWidget* widget, QWindow* foreign, QSize size)
    : QObject(widget), widget_(widget), foreign_(foreign), size_(size) {
    widget->setAttribute(Qt::WA_NativeWindow);
    widget->winId();
    PutBack();
    widget->setGeometry(0, 0, size.width(), size.height());
    widget->installEventFilter(this);
    // Told when the foreign window changes size or goes away.
    if (xcb_connection_t* c = ApplicationXcbConnection(); c && foreign_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, static_cast<xcb_window_t>(foreign_->winId()), XCB_CW_EVENT_MASK,
                                     &mask);
        xcb_flush(c);
    }
}

ForeignParent::~ForeignParent() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void ForeignParent::PutBack() {
    QWindow* window = widget_ ? widget_->windowHandle() : nullptr;
    if (gone_ || !window || !foreign_ || window->parent() == foreign_) return;
    window->setParent(foreign_);
    window->setGeometry(0, 0, size_.width(), size_.height());
}

bool ForeignParent::eventFilter(QObject* watched, QEvent* event) {
    // The toolkit tells of a new native window while it is being made, before it is shown.
    if (watched == widget_ && event->type() == QEvent::WinIdChange && widget_->windowHandle() &&
        widget_->windowHandle()->parent() != foreign_ && !gone_) {
        PutBack();
        ++adoptions_;
    }
    return QObject::eventFilter(watched, event);
}

bool ForeignParent::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || !foreign_ || gone_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto foreign = static_cast<xcb_window_t>(foreign_->winId());
    switch (event->response_type & 0x7F) {
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            // The widget's own window, while it is still the current one, goes only with its parent: the
            // toolkit's own remaking destroys a window that is no longer the widget's by the time its
            // notice arrives.
            const bool own = widget_ && widget_->windowHandle() &&
                             destroyed->window == static_cast<xcb_window_t>(widget_->winId());
            if (destroyed->window != foreign && !own) return false;
            gone_ = true;
            emit gone();
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configured->window != foreign) return false;
            const QSize size(configured->width, configured->height);
            if (size != size_) emit resized(size);
            return false;
        }
        default:
            return false;
    }
}

}  // namespace skenvara
