/*
 * Sets up the locked-down profile, the request interceptor that limits file and network access,
 * and the page that ties them together. SafeWebProfile is made once and shared by all pages. Each
 * SafeWebPage owns its LocalFileGuard and installs it as its interceptor. It adds the offline
 * script when the guard refuses the network, and it reapplies the profile's settings lock with its
 * own local-file choice. The guard's Allows checks every request and also each navigation before
 * it starts. Windows, dialogs, permissions, full screen, protocol handlers, file system access and
 * file choosers are all refused or answered empty.
 */
#include "web/safe_web_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "web/offline_script.h"

namespace skenvara {

namespace {
void Lock(QWebEngineSettings* settings, bool local_files) {
    using S = QWebEngineSettings;
    // The profile always passes false; only a page can turn this on.
    settings->setAttribute(S::LocalContentCanAccessFileUrls, local_files);
    settings->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(S::JavascriptCanOpenWindows, false);
    settings->setAttribute(S::JavascriptCanAccessClipboard, false);
    settings->setAttribute(S::JavascriptCanPaste, false);
    settings->setAttribute(S::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(S::FullScreenSupportEnabled, false);
    settings->setAttribute(S::ScreenCaptureEnabled, false);
    settings->setAttribute(S::PluginsEnabled, false);
    settings->setAttribute(S::PdfViewerEnabled, false);
    settings->setAttribute(S::ErrorPageEnabled, false);
    settings->setAttribute(S::FocusOnNavigationEnabled, false);
    // A screen saver plays its sounds without anyone clicking first.
    settings->setAttribute(S::PlaybackRequiresUserGesture, false);
}

QString Canonical(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has no canonical form, so it is only cleaned: "/a/b/../c" becomes
    // "/a/c", which can still be compared with the allowed lists.
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}
}  // namespace

QWebEngineProfile* SafeWebProfile() {
    // A function-local static: the first call makes the profile, and later calls return it. It is
    // parented to the application, so it is deleted with it.
    static QWebEngineProfile* profile = [] {
        // No storage name: off the record, nothing of a page is kept on disk.
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p->setSpellCheckEnabled(false);
        Lock(p->settings(), false);
        // Every download is cancelled as soon as it is asked for.
        QObject::connect(p, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        return p;
    }();
    return profile;
}

LocalFileGuard::LocalFileGuard(QStringList files, QStringList folders, bool network, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent),
      files_([&] {
          for (QString& f : files) f = Canonical(f);
          return files;
      }()),
      folders_([&] {
          // The trailing slash keeps sibling folders from matching by prefix: an allowed "/opt/r/"
          // lets "/opt/r/x" through but not "/opt/r2/x".
          for (QString& f : folders) f = Canonical(f) + '/';
          return folders;
      }()),
      network_(network) {}

bool LocalFileGuard::Allows(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    // The scheme is lowered first, so "HTTP" and "Wss" fall under the same rule.
    if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp")
        return network_;
    // Schemes other than the network ones and file (data, blob, about and so on) are not limited
    // here.
    if (scheme != "file") return true;
    // Resolved, so that neither "..", nor a link, nor a second spelling leads out of what is allowed.
    const QString path = Canonical(url.toLocalFile());
    // Exact match against the canonical allowed files.
    if (files_.contains(path)) return true;
    // A folder allows any file at any depth below it.
    for (const QString& folder : folders_)
        if (path.startsWith(folder)) return true;
    return false;
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    // A blocked request fails inside the page; the page itself goes on.
    if (!Allows(info.requestUrl())) info.block(true);
}

SafeWebPage::SafeWebPage(LocalFileGuard* guard, bool local_files, QObject* parent)
    : QWebEnginePage(SafeWebProfile(), parent), guard_(guard) {
    // Parenting the guard to the page makes the page delete it.
    guard->setParent(this);
    setUrlRequestInterceptor(guard);
    // A page allowed the network gets no offline script, so peer connections and WebTransport stay
    // open to it.
    if (!guard->network()) scripts().insert(OfflineScript());
    // Page settings override the profile's, so the lock is applied again here with this page's
    // local_files value.
    Lock(settings(), local_files);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                // Every feature a page asks for is denied.
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

QWebEnginePage* SafeWebPage::createWindow(WebWindowType) {
    // Returning no page means window.open and links to new windows open nothing.
    return nullptr;
}

void SafeWebPage::javaScriptAlert(const QUrl&, const QString&) {}

bool SafeWebPage::javaScriptConfirm(const QUrl&, const QString&) {
    return false;
}

bool SafeWebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

void SafeWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                           const QString&) {}

QStringList SafeWebPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

bool SafeWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // The interceptor refuses the request as well; refusing the navigation spares the blank page.
    return guard_->Allows(url);
}

}  // namespace skenvara
