#include "builder/controls/frame_prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include "builder/controls/builder_string.h"
#include "platform/util/browser.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

int ToId(QMessageBox::StandardButton b) {
    switch (b) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

int ShowBox(QWidget* parent, const QString& text, MessageIcon icon, MessageButtons buttons, bool default_no) {
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
        case MessageIcon::Stop:
            qicon = QMessageBox::Critical;
            break;
        case MessageIcon::Question:
            qicon = QMessageBox::Question;
            break;
        case MessageIcon::Exclamation:
            qicon = QMessageBox::Warning;
            break;
        case MessageIcon::Information:
            qicon = QMessageBox::Information;
            break;
        case MessageIcon::None:
            break;
    }
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
        case MessageButtons::Ok:
            set = QMessageBox::Ok;
            break;
        case MessageButtons::YesNo:
            set = QMessageBox::Yes | QMessageBox::No;
            break;
        case MessageButtons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case MessageButtons::OkCancel:
            set = QMessageBox::Ok | QMessageBox::Cancel;
            break;
    }
    QMessageBox box(qicon, BuilderString(strings::builder::kAppTitle), text, set, parent);
    if (default_no) box.setDefaultButton(QMessageBox::No);
    return ToId(static_cast<QMessageBox::StandardButton>(box.exec()));
}

// Whether the desktop's opener finds a browser for a page: the user's $BROWSER, the desktop's program for
// HTML files, or the system's browser alternatives. The opener itself only fails after it was started,
// silently to its caller.
bool BrowserIsSetUp() {
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    for (const char* alternative : {"x-www-browser", "www-browser"})
        if (!FindExecutableOnPath(alternative).empty()) return true;
    const std::string mime = FindExecutableOnPath("xdg-mime");
    if (mime.empty()) return false;
    QProcess query;
    query.start(QString::fromStdString(mime),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;  // undecided: let the opener try
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

int FrameMessageBox(QWidget* parent, const QString& text, MessageIcon icon, MessageButtons buttons,
                    bool default_no) {
    if (const MessageBoxHandler& answer = Services().message_box) return answer(text, icon, buttons);
    return ShowBox(parent, text, icon, buttons, default_no);
}

void FrameBeep() {
    if (const auto& beep = Services().beep) return beep();
    QApplication::beep();
}

bool OpenExternally(const QString& url) {
    if (const ExternalOpener& open = Services().open_externally) return open(url);
    // Web links go to the browser through an argument vector, never a shell string.
    if (IsBrowsableUrl(url.toStdString())) return OpenUrlInBrowser(url.toStdString());
    const QUrl target = url.contains(QLatin1String("://")) || url.startsWith(QLatin1String("mailto:"))
                            ? QUrl(url)
                            : QUrl::fromLocalFile(url);
    return QDesktopServices::openUrl(target);
}

bool OpenProgramPage(QWidget* parent, const QString& relative) {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(relative);
    if (!QFileInfo(path).isFile()) {
        FrameMessageBox(parent,
                        BuilderString(strings::builder::kPageNotFound).arg(QDir::toNativeSeparators(path)),
                        MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    if (!Services().open_externally && !BrowserIsSetUp()) {
        FrameMessageBox(
            parent, BuilderString(strings::builder::kNoBrowserForPage).arg(QDir::toNativeSeparators(path)),
            MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    return OpenExternally(path);
}

int FrameNotifier::MessageBox(std::string_view text, MessageIcon icon, MessageButtons buttons) {
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return FrameMessageBox(QApplication::activeWindow(), qtext, icon, buttons);
    int result = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { result = FrameMessageBox(QApplication::activeWindow(), qtext, icon, buttons); },
        Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace skenvara
