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
    // The builder's view asks for silence; pages here never show dialogs (safe_web_page.h), so there is
    // nothing left to silence.
    void SetSilent(bool) {}

private:
    bool framed_ = false;
};

}  // namespace skenvara
