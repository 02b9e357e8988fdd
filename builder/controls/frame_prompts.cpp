/*
 * Sends message boxes, beeps and hand-overs to other programs through BuilderServices; each hook
 * that is set replaces the dialog or the started program. Without hooks, boxes are QMessageBox
 * windows under the application title. OpenOrTell then starts the desktop opener, and an
 * OpenerWatch polls its process from the GUI thread, showing the "nothing opens this" message when
 * the process exits with a nonzero status. OpenProgramPage first checks that the page exists and
 * that a browser is set up. FrameNotifier routes engine messages to these boxes and moves to the
 * GUI thread when called from another thread.
 */
#include "builder/controls/frame_prompts.h"

#include <sys/wait.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <cerrno>
#include <functional>

#include "builder/controls/builder_string.h"
#include "platform/util/browser.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// Any other button, Ok included, maps to IDOK.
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
    // Starts at Ok, so the box has a button for any value.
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
    // Otherwise QMessageBox picks the default button itself.
    if (default_no) box.setDefaultButton(QMessageBox::No);
    // A box built from standard buttons returns the clicked StandardButton from exec(), so the
    // cast gives the button itself.
    return ToId(static_cast<QMessageBox::StandardButton>(box.exec()));
}

// Whether the desktop's opener finds a browser for a page: the user's $BROWSER, the desktop's program for
// HTML files, or the system's browser alternatives. The opener itself only fails after it was started,
// silently to its caller.
bool BrowserIsSetUp() {
    // Any non-empty $BROWSER counts as set up, without checking that it runs.
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    // The Debian-style alternative names count once they are found on PATH.
    for (const char* alternative : {"x-www-browser", "www-browser"})
        if (!FindExecutableOnPath(alternative).empty()) return true;
    const std::string mime = FindExecutableOnPath("xdg-mime");
    if (mime.empty()) return false;
    QProcess query;
    query.start(QString::fromStdString(mime),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // Waits at most five seconds. A hung query is killed and reaped.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;  // undecided: let the opener try
    }
    // xdg-mime prints the default HTML handler's desktop file, or nothing when there is none.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

int FrameMessageBox(BuilderServices& services, QWidget* parent, const QString& text, MessageIcon icon,
                    MessageButtons buttons, bool default_no) {
    // A test hook answers in place of a dialog; it is not given `parent` or `default_no`.
    if (const MessageBoxHandler& answer = services.message_box) return answer(text, icon, buttons);
    return ShowBox(parent, text, icon, buttons, default_no);
}

void FrameBeep(BuilderServices& services) {
    // The hook replaces the system beep.
    if (const auto& beep = services.beep) return beep();
    QApplication::beep();
}

bool OpenExternally(BuilderServices& services, const QString& url) {
    if (const ExternalOpener& open = services.open_externally) return open(url);
    // Web links go to the browser through an argument vector, never a shell string.
    if (IsBrowsableUrl(url.toStdString())) return OpenUrlInBrowser(url.toStdString());
    const QUrl target = url.contains(QLatin1String("://")) || url.startsWith(QLatin1String("mailto:"))
                            ? QUrl(url)
                            : QUrl::fromLocalFile(url);
    return QDesktopServices::openUrl(target);
}

namespace {

// Looks from the GUI thread (every tenth of a second) for a started opener's end, and reaps it; an opener
// that ends with a failure had nothing to open its target with. It goes with the program's end: the
// opener (perhaps still running the browser) is left to the system then.
class OpenerWatch : public QObject {
public:
    OpenerWatch(pid_t pid, std::function<void()> on_failure)
        : QObject(QCoreApplication::instance()), pid_(pid), on_failure_(std::move(on_failure)) {
        setObjectName(QStringLiteral("openerWatch"));
        connect(&timer_, &QTimer::timeout, this, &OpenerWatch::Poll);
        timer_.start(kPollMs);
    }

private:
    static constexpr int kPollMs = 100;

    void Poll() {
        int status = 0;
        // WNOHANG returns 0 while the child runs, so the GUI thread never blocks here.
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        // Zero means the opener is still running and EINTR means an interrupted wait; both retry
        // on the next tick. Any other result ends the watch.
        if (ended == 0 || (ended < 0 && errno == EINTR)) return;
        timer_.stop();
        // deleteLater is used because Poll is running inside this object's timer signal.
        deleteLater();
        // Only a normal exit with a nonzero status counts as failure; an opener ended by a signal
        // shows no message.
        if (ended == pid_ && WIFEXITED(status) && WEXITSTATUS(status) != 0) on_failure_();
    }

    pid_t pid_;
    std::function<void()> on_failure_;
    QTimer timer_;
};

bool HasControlCharacters(const QString& text) {
    // Code units below 0x20 (tab and newline included) and DEL count as control characters.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// Whether `target` is something of its kind that may be handed over at all.
bool MayHandOver(const QString& target, HandOver what) {
    // Empty targets and targets with control characters are refused before any opener is tried.
    if (target.isEmpty() || HasControlCharacters(target)) return false;
    switch (what) {
        case HandOver::Page:
            // A page is a browsable address or an absolute path. For example, "Help/index.html" is
            // refused while "/opt/x/Help/index.html" passes.
            return IsBrowsableUrl(target.toStdString()) || QDir::isAbsolutePath(target);
        case HandOver::Mail:
            return target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
        case HandOver::Folder:
            return QDir::isAbsolutePath(target);
    }
    return false;
}

// Says over `parent` that nothing opens `target`, through `answer` where a test answers message boxes. It
// takes the answer rather than the services, since it may come after the opener has ended.
void TellNothingOpens(const MessageBoxHandler& answer, QWidget* parent, const QString& target,
                      HandOver what) {
    QString text;
    switch (what) {
        case HandOver::Page:
            text = BuilderString(strings::builder::kNoBrowserForPage).arg(QDir::toNativeSeparators(target));
            break;
        case HandOver::Mail: {
            const QUrl link(target);
            text = BuilderString(strings::builder::kNoMailProgram)
                       .arg(link.path(),
                            QUrlQuery(link).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded));
            break;
        }
        case HandOver::Folder:
            text = BuilderString(strings::builder::kNoFileManager).arg(QDir::toNativeSeparators(target));
            break;
    }
    // With a test hook the hook receives the text. Otherwise a real box appears over `parent`, or
    // over the active window when `parent` is null.
    if (answer)
        answer(text, MessageIcon::Information, MessageButtons::Ok);
    else
        ShowBox(parent ? parent : QApplication::activeWindow(), text, MessageIcon::Information,
                MessageButtons::Ok, false);
}

}  // namespace

bool OpenOrTell(BuilderServices& services, QWidget* parent, const QString& target, HandOver what) {
    // A refused target returns false without any message.
    if (!MayHandOver(target, what)) return false;
    if (const ExternalOpener& open = services.open_externally) {
        // With a hook, success or failure is known at once, so no watch is started.
        if (open(target)) return true;
        TellNothingOpens(services.message_box, parent, target, what);
        return false;
    }
    const pid_t pid = StartDesktopOpener(target.toStdString());
    // A negative pid means the opener could not be started.
    if (pid < 0) {
        TellNothingOpens(services.message_box, parent, target, what);
        return false;
    }
    // The watch deletes itself once the opener ends. The lambda copies the hook and the target and
    // holds the parent only through a QPointer, because it may run after that window is gone.
    new OpenerWatch(pid, [answer = services.message_box, owner = QPointer<QWidget>(parent), target, what] {
        TellNothingOpens(answer, owner.data(), target, what);
    });
    return true;
}

bool OpenProgramPage(BuilderServices& services, QWidget* parent, const QString& relative) {
    // The path is resolved against the executable's folder, not the current directory.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(relative);
    if (!QFileInfo(path).isFile()) {
        FrameMessageBox(services, parent,
                        BuilderString(strings::builder::kPageNotFound).arg(QDir::toNativeSeparators(path)),
                        MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    // With a hook set, the browser check is skipped, so tests need no desktop.
    if (!services.open_externally && !BrowserIsSetUp()) {
        TellNothingOpens(services.message_box, parent, path, HandOver::Page);
        return false;
    }
    return OpenOrTell(services, parent, path, HandOver::Page);
}

int FrameNotifier::MessageBox(std::string_view text, MessageIcon icon, MessageButtons buttons) {
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, or on the GUI thread itself, the box is shown directly.
    if (!app || QThread::currentThread() == app->thread())
        return FrameMessageBox(services_, QApplication::activeWindow(), qtext, icon, buttons);
    // This stays the answer if the call cannot be delivered to the GUI thread.
    int result = IDCANCEL;
    // BlockingQueuedConnection makes this thread wait until the GUI thread has run the lambda,
    // which is why capturing the locals by reference is sound.
    QMetaObject::invokeMethod(
        app, [&] { result = FrameMessageBox(services_, QApplication::activeWindow(), qtext, icon, buttons); },
        Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace skenvara
