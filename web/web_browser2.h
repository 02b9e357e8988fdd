#pragma once
// The web view that shows a ShowHTML page: a safe page (safe_web_page.h) that may read only its own
// local file, without a context menu. An embedded page (a local file) gets no network and is shown in a
// sandboxed frame.
#include <QWebEngineView>

namespace skenvara {

class CWebBrowser2 : public QWebEngineView {
    Q_OBJECT
public:
    CWebBrowser2() = default;

    // Makes the view a child of `parent` at `rect`. `own_file`: the one local file the page may read
    // (an embedded page), or empty. False when the view cannot be made.
    bool Create(const QRect& rect, QWidget* parent, const QString& own_file);
    // Loads `url`; an embedded page's own file goes into the sandboxed frame.
    void Navigate(const QUrl& url);
    // Kept for the builder's view, which asks for silence: pages here never show dialogs either way.
    void SetSilent(bool silent) { silent_ = silent; }
    bool silent() const { return silent_; }

private:
    bool silent_ = false;
    bool framed_ = false;
};

}  // namespace skenvara
