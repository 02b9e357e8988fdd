#include "builder/app/instance_channel.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>
#include <memory>

#include "builder/profile/builder_profile.h"

namespace skenvara {
namespace {

constexpr char kMagic[4] = {'S', 'K', 'V', 'O'};
constexpr int kHeaderBytes = 8;
// A sender that stalls is dropped after this; a real one sends its few bytes at once.
constexpr int kConnectionTimeoutMs = 2000;

constexpr char kAnswerDone = 'O';
constexpr char kAnswerBusy = 'B';
constexpr char kAnswerRefused = 'R';

// A folder that only this user can enter: a real folder (not a link), ours, no access for others.
bool IsPrivateFolder(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString SocketName() {
    return QStringLiteral("skenvara-") + BuilderVersionText() + QStringLiteral(".socket");
}

quint32 ReadLength(const QByteArray& header) {
    const auto* b = reinterpret_cast<const unsigned char*>(header.constData()) + 4;
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// The path of a complete message body, or false when it may not be acted on. The body is checked as a
// whole before it is decoded: a sequence cut short at its end is as malformed as one in the middle (a
// decoder that expects more input would keep it back and hand out the shorter path).
bool DecodePath(const QByteArray& body, QString* path) {
    if (body.contains('\0') || !body.isValidUtf8()) return false;
    *path = QString::fromUtf8(body);
    return path->isEmpty() || path->startsWith(QLatin1Char('/'));
}

}  // namespace

QString InstanceSocketPath(QString* error) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')) || !IsPrivateFolder(folder)) {
        folder = QStringLiteral("/tmp/skenvara-") + QString::number(::getuid());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (!IsPrivateFolder(folder)) {
            if (error) *error = folder + QStringLiteral(" is not a private folder of this user");
            return {};
        }
    }
    const QString path = folder + QLatin1Char('/') + SocketName();
    if (size_t(QFile::encodeName(path).size()) >= sizeof(sockaddr_un{}.sun_path)) {
        if (error) *error = path + QStringLiteral(": too long for a socket name");
        return {};
    }
    return path;
}

QByteArray EncodeHandOverMessage(const QString& path) {
    const QByteArray body = path.toUtf8();
    const auto length = quint32(body.size());
    QByteArray message(kMagic, 4);
    for (int shift = 0; shift < 32; shift += 8) message.append(char((length >> shift) & 0xFF));
    return message + body;
}

HandOverResult SendHandOverMessage(const QString& socket_path, const QByteArray& message, int timeout_ms) {
    if (socket_path.isEmpty()) return HandOverResult::NoBuilder;
    const QDeadlineTimer deadline(timeout_ms);
    QLocalSocket socket;
    socket.connectToServer(socket_path);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) return HandOverResult::NoBuilder;
    socket.write(message);
    // The answer may come before the whole message was taken (a refused header): wait for either.
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState &&
           !deadline.hasExpired()) {
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(int(deadline.remainingTime()));
        else
            socket.waitForReadyRead(int(deadline.remainingTime()));
    }
    char answer = 0;
    if (socket.bytesAvailable() < 1 || socket.read(&answer, 1) != 1) return HandOverResult::NoBuilder;
    switch (answer) {
        case kAnswerDone:
            return HandOverResult::Done;
        case kAnswerBusy:
            return HandOverResult::Busy;
        case kAnswerRefused:
            return HandOverResult::Refused;
        default:
            return HandOverResult::NoBuilder;
    }
}

HandOverResult HandOverToRunningBuilder(const QString& socket_path, const QString& absolute_path,
                                        int timeout_ms) {
    if (!absolute_path.isEmpty() && !absolute_path.startsWith(QLatin1Char('/')))
        return HandOverResult::Refused;
    if (absolute_path.toUtf8().size() > kMaxHandOverPathBytes) return HandOverResult::Refused;
    return SendHandOverMessage(socket_path, EncodeHandOverMessage(absolute_path), timeout_ms);
}

InstanceServer::InstanceServer(std::function<bool()> can_accept, QObject* parent)
    : QObject(parent), can_accept_(std::move(can_accept)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::OnNewConnection);
}

InstanceServer::~InstanceServer() {
    server_->close();
}

bool InstanceServer::Listen(const QString& socket_path, QString* error) {
    if (socket_path.isEmpty()) {
        if (error) *error = QStringLiteral("no socket path");
        return false;
    }
    // Qt puts a user-only socket in place by renaming it over the path, which would take the socket of a
    // live builder away: ask first whether anyone answers there.
    {
        QLocalSocket probe;
        probe.connectToServer(socket_path);
        if (probe.waitForConnected(500)) {
            probe.abort();
            if (error) *error = QStringLiteral("another builder is listening");
            return false;
        }
    }
    if (server_->listen(socket_path)) return true;
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(socket_path);  // left behind by a builder that is gone
        if (server_->listen(socket_path)) return true;
    }
    if (error) *error = server_->errorString();
    return false;
}

bool InstanceServer::IsListening() const {
    return server_->isListening();
}

void InstanceServer::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            if (socket->property("answered").toBool()) {
                socket->readAll();
                return;
            }
            const auto answer = [socket](char byte) {
                socket->setProperty("answered", true);
                socket->write(&byte, 1);
                socket->disconnectFromServer();
            };
            if (buffer->size() < kHeaderBytes) buffer->append(socket->read(kHeaderBytes - buffer->size()));
            if (buffer->size() < kHeaderBytes) return;
            if (!buffer->startsWith(QByteArray(kMagic, 4))) return answer(kAnswerRefused);
            const quint32 length = ReadLength(*buffer);
            // Refused from its header alone: an over-long message is never read, let alone opened.
            if (length > quint32(kMaxHandOverPathBytes)) return answer(kAnswerRefused);
            const qsizetype total = kHeaderBytes + qsizetype(length);
            buffer->append(socket->read(total - buffer->size()));
            if (buffer->size() < total) return;
            if (socket->bytesAvailable() > 0) return answer(kAnswerRefused);
            QString path;
            if (!DecodePath(buffer->mid(kHeaderBytes), &path)) return answer(kAnswerRefused);
            if (can_accept_ && !can_accept_()) return answer(kAnswerBusy);
            answer(kAnswerDone);
            QMetaObject::invokeMethod(
                this, [this, path] { emit openRequested(path); }, Qt::QueuedConnection);
        });
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

}  // namespace skenvara
