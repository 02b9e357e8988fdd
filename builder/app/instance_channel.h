#pragma once
// One builder per user takes the project files of later starts: the first builder listens on a local
// socket in the user's runtime folder, and a later start (when "Reuse" is on) sends it the absolute path
// of its file and ends. The socket and its folder are the user's alone; a message is a short header and a
// path of bounded length, and anything else is refused without being acted on.
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace skenvara {

// The longest path (in UTF-8 bytes) that a hand-over carries; longer messages are refused.
constexpr int kMaxHandOverPathBytes = 4096;

// The socket of this builder version: $XDG_RUNTIME_DIR/skenvara-25.10.socket, or, when that folder is
// unset or unusable, the same name in a folder of ours (/tmp/skenvara-<uid>, mode 0700, checked to be
// ours). "" (with `error`) when neither can be used; then every builder runs on its own.
QString InstanceSocketPath(QString* error = nullptr);

enum class HandOverResult {
    Done,       // the running builder took the path (and will open it, or only come to the front)
    NoBuilder,  // nobody listens, or nobody answered in time: start normally
    Busy,       // the running builder cannot take a file now (a modal dialog is open): start normally
    Refused,    // the running builder refused the message
};

// Sends `absolute_path` ("" to just bring the running builder to the front) and waits up to `timeout_ms`
// for the answer. A relative path is refused here, before anything is sent.
HandOverResult HandOverToRunningBuilder(const QString& socket_path, const QString& absolute_path,
                                        int timeout_ms = 3000);

// Sends raw bytes as a hand-over message: tests use it to check what the server refuses.
HandOverResult SendHandOverMessage(const QString& socket_path, const QByteArray& message, int timeout_ms);
// The message that carries `path`: "SKVO", the path's length as 4 little-endian bytes, the UTF-8 path.
QByteArray EncodeHandOverMessage(const QString& path);

class InstanceServer : public QObject {
    Q_OBJECT
public:
    // `can_accept` tells whether the builder can take a file now (its main window is enabled).
    explicit InstanceServer(std::function<bool()> can_accept, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens on `socket_path`. A socket left behind by a builder that is gone is replaced; one that a
    // live builder answers on is left alone (false: this builder then takes no hand-overs).
    bool Listen(const QString& socket_path, QString* error = nullptr);
    bool IsListening() const;

signals:
    // A later start handed over `path` (absolute, or "" to come to the front). Emitted after the sender
    // has its answer, so that a message box while opening never keeps the other process waiting.
    void openRequested(const QString& path);

private:
    void OnNewConnection();

    std::function<bool()> can_accept_;
    QLocalServer* server_;
};

}  // namespace skenvara
