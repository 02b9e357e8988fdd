#include "web/web_browser2.h"

#include "web/safe_web_page.h"

namespace skenvara {

bool CWebBrowser2::Create(const QRect& rect, QWidget* parent, const QString& own_file) {
    // A page from the network may use it; an embedded page reads its own file and nothing beyond.
    QStringList files;
    if (!own_file.isEmpty()) files << own_file;
    setPage(new SafeWebPage(new LocalFileGuard(files, {}, own_file.isEmpty()), false, this));
    setContextMenuPolicy(Qt::NoContextMenu);
    setParent(parent);
    setGeometry(rect);
    return page() != nullptr;
}

void CWebBrowser2::Navigate(const QUrl& url) {
    load(url);
}

}  // namespace skenvara
