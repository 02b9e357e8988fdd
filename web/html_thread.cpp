/*
 * Builds a scene page's child window and its web view, and tears them down.
 * CHtmlThread::InitInstance makes a CHtmlWnd, whose Create places it on the parent and, through
 * OnCreate, makes the CWebBrowser2 that fills it. The host then mutes the page and navigates. Kill
 * hides and closes the window, which deletes itself on close, and then schedules the host's own
 * deletion.
 */
#include "web/html_thread.h"

#include <QCloseEvent>
#include <QResizeEvent>

namespace skenvara {

bool CHtmlWnd::Create(const QRect& rect, QWidget* parent, const QUrl& url, bool enabled, bool silent) {
    url_ = url;
    // Only a local address gives the view a file to read; otherwise this stays empty, and the
    // view's guard then allows the network.
    own_file_ = url.isLocalFile() ? url.toLocalFile() : QString();
    silent_ = silent;
    setObjectName("HtmlWnd");
    setParent(parent);
    setGeometry(rect);
    setEnabled(enabled);
    // Disabled, the page must not swallow the mouse either: moves over it reach the saver window.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    if (!OnCreate()) {
        // OnCreate has left browser_ null here, so closeEvent has nothing to delete; with
        // WA_DeleteOnClose set by InitInstance, the window is then deleted.
        close();
        return false;
    }
    show();
    return true;
}

bool CHtmlWnd::OnCreate() {
    auto* browser = new CWebBrowser2;
    if (!browser->Create(QRect(QPoint(0, 0), size()), this, own_file_)) {
        delete browser;
        return false;
    }
    browser->SetSilent(silent_);
    browser->setFocusPolicy(focusPolicy());
    browser_ = browser;
    browser->show();
    return true;
}

void CHtmlWnd::Navigate() {
    if (browser_) browser_->Navigate(url_);
}

void CHtmlWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (browser_) browser_->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CHtmlWnd::closeEvent(QCloseEvent* event) {
    // The QPointer is null when the view was never made or is already gone, and deleting null does
    // nothing.
    delete browser_.data();
    QWidget::closeEvent(event);
}

CHtmlThread::CHtmlThread(const QRect& rect, QWidget* parent, const QUrl& url, bool enabled, bool silent,
                         bool muted)
    : rect_(rect), parent_(parent), url_(url), enabled_(enabled), silent_(silent), muted_(muted) {}

CHtmlThread::~CHtmlThread() {
    delete wnd_.data();
}

bool CHtmlThread::InitInstance() {
    if (!parent_) return false;
    auto* wnd = new CHtmlWnd;
    wnd->setAttribute(Qt::WA_DeleteOnClose);
    // Still true: wnd_ stays null, so Kill only schedules the deletion.
    if (!wnd->Create(rect_, parent_, url_, enabled_, silent_)) return true;
    wnd_ = wnd;
    if (wnd->browser()) wnd->browser()->page()->setAudioMuted(muted_);
    wnd->Navigate();
    return true;
}

void CHtmlThread::Kill() {
    // A second call returns here, so deleteLater is queued once.
    if (killed_) return;
    killed_ = true;
    if (wnd_) {
        wnd_->hide();
        wnd_->close();
    }
    deleteLater();
}

}  // namespace skenvara
