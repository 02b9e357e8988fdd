#pragma once
// Reports from a worker thread to a window: the call runs later on the window's thread, and a call queued
// for a window that is gone by then is dropped.
#include <QMetaObject>

namespace skenvara {

template <class Window, class Call>
void PostTo(Window* window, Call call) {
    QMetaObject::invokeMethod(
        window, [window, call] { call(window); }, Qt::QueuedConnection);
}

}  // namespace skenvara
