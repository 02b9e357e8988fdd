#include "web/web_browser2.h"

#include "web/safe_web_page.h"

namespace skenvara {

namespace {
// An MHTML archive runs no script (the web engine sandboxes it) and shows only as a page of its own.
bool IsArchive(const QString& path) {
    return path.endsWith(".mht", Qt::CaseInsensitive) || path.endsWith(".mhtml", Qt::CaseInsensitive);
}

// The page that holds an embedded page in a sandboxed frame. Sandboxed, the embedded page and each frame
// it makes are origins of their own: no script of the page reaches a document that the offline script
// has not run in first (a frame's first, empty document, a document written into a frame) or replaces
// its own document by one from a javascript: address, and none leaves the frame. Such an origin may not
// use local storage or cookies, which the private profile kept only in memory anyway.
QString FramePage(const QUrl& url) {
    return QStringLiteral(
               "<!doctype html><html><head><style>html,body{margin:0;height:100%;overflow:hidden}"
               "iframe{display:block;border:0;width:100%;height:100%}</style></head><body>"
               "<iframe sandbox=\"allow-scripts allow-forms allow-pointer-lock\" src=\"%1\"></iframe>"
               "</body></html>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped());
}
}  // namespace

bool CWebBrowser2::Create(const QRect& rect, QWidget* parent, const QString& own_file) {
    // A page from the network may use it; an embedded page reads its own file and nothing beyond.
    QStringList files;
    if (!own_file.isEmpty()) files << own_file;
    framed_ = !own_file.isEmpty() && !IsArchive(own_file);
    // A framed page's frame loads it from its file.
    setPage(new SafeWebPage(new LocalFileGuard(files, {}, own_file.isEmpty()), framed_, this));
    setContextMenuPolicy(Qt::NoContextMenu);
    setParent(parent);
    setGeometry(rect);
    return page() != nullptr;
}

void CWebBrowser2::Navigate(const QUrl& url) {
    if (framed_ && url.isLocalFile()) {
        // The frame's file is the page's own, so the holding page has the file's origin.
        page()->setHtml(FramePage(url), url);
        return;
    }
    load(url);
}

}  // namespace skenvara
