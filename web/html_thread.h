#pragma once
// A ShowHTML page over the player's window: CHtmlWnd is the child window at the page's rectangle that
// holds the web view; CHtmlThread starts it and ends it. Both live on the GUI thread, where the web
// engine runs; the player reaches them only through queued calls (window_web_hosts.h).
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "web/web_browser2.h"

namespace skenvara {

struct WebHostOptions;

class CHtmlWnd : public QWidget {
    Q_OBJECT
public:
    CHtmlWnd() = default;

    // Makes the window at `rect` on `parent` and its view; false when the view could not be made, and the
    // window is then closed. `enabled` false: the page takes no mouse or keyboard input, which goes to
    // the window beneath.
    bool Create(const QRect& rect, QWidget* parent, const QUrl& url, bool enabled, bool silent);
    void Navigate();
    CWebBrowser2* browser() const { return browser_; }

protected:
    bool OnCreate();
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QUrl url_;
    QString own_file_;
    bool silent_ = false;
    QPointer<CWebBrowser2> browser_;
};

class CHtmlThread : public QObject {
    Q_OBJECT
public:
    CHtmlThread(const QRect& rect, QWidget* parent, const QUrl& url, bool enabled, bool silent, bool muted);
    ~CHtmlThread() override;

    // Opens the window and navigates; the host stays until Kill even when its window failed.
    bool InitInstance();
    // Hides and closes the window and ends the host (it deletes itself). Safe more than once.
    void Kill();
    CHtmlWnd* window() const { return wnd_; }

private:
    QRect rect_;
    QPointer<QWidget> parent_;
    QUrl url_;
    bool enabled_, silent_, muted_;
    QPointer<CHtmlWnd> wnd_;
    bool killed_ = false;
};

}  // namespace skenvara
