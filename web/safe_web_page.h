#pragma once
// The one kind of web page the programs open for a scene: in a private profile that keeps nothing on
// disk, where a page reads no local file but those it was given, opens no window, downloads nothing,
// asks for no permission, shows no dialog and, unless it may use the network, reaches nothing beyond the
// machine. Scene pages come from anywhere, so none of this is left to the page.
#include <QString>
#include <QStringList>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace skenvara {

// The process's off-the-record profile for scene pages (GUI thread; made on first use, lives as long as
// the application).
QWebEngineProfile* SafeWebProfile();

// Refuses every file: request but the allowed files and the files inside the allowed folders, and,
// without `network`, every request that would leave the machine (WebSocket connections included, which
// the web engine's own rule for local pages lets through). What never comes here as a request (peer
// connections, WebTransport) the page's offline script takes away (offline_script.h).
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    LocalFileGuard(QStringList files, QStringList folders, bool network, QObject* parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    bool Allows(const QUrl& url) const;
    bool network() const { return network_; }

private:
    const QStringList files_;
    const QStringList folders_;  // each ending in '/'
    const bool network_;
};

class SafeWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // `guard` is owned by the page. `local_files`: whether the page's own local content may load the
    // files the guard allows (a page made by the program for its own local scripts); scene pages never.
    SafeWebPage(LocalFileGuard* guard, bool local_files, QObject* parent = nullptr);

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& text) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& old,
                            const QStringList& types) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override;

private:
    LocalFileGuard* guard_;
};

}  // namespace skenvara
