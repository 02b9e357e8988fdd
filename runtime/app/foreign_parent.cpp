#include "runtime/app/foreign_parent.h"

#include <QEvent>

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
}

void ForeignParent::PutBack() {
    QWindow* window = widget_ ? widget_->windowHandle() : nullptr;
    if (!window || !foreign_ || window->parent() == foreign_) return;
    window->setParent(foreign_);
    window->setGeometry(0, 0, size_.width(), size_.height());
}

bool ForeignParent::eventFilter(QObject* watched, QEvent* event) {
    // The toolkit tells of a new native window while it is being made, before it is shown.
    if (watched == widget_ && event->type() == QEvent::WinIdChange && widget_->windowHandle() &&
        widget_->windowHandle()->parent() != foreign_) {
        PutBack();
        ++adoptions_;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace skenvara
