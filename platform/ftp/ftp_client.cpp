#include "platform/ftp/ftp_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ftp/ftp_reply.h"
#include "platform/net/http_tunnel.h"
#include "platform/unique_fd.h"

namespace skenvara {
namespace {

using Clock = std::chrono::steady_clock;

// Large blocks keep a 100 MB store within a few tenths of a second on a local server.
constexpr size_t kSendBlock = 64 * 1024;
// How often the bar follows the server's acknowledgements while it takes in the end of a file.
constexpr int kProgressSliceMs = 100;

std::string JoinFolder(const std::string& base, const std::string& part) {
    if (part.empty()) return base;
    if (part.front() == '/' || base.empty()) return part;
    return base.back() == '/' ? base + part : base + "/" + part;
}

}  // namespace

bool IsPlainHostName(const std::string& host) {
    return !host.empty() && host.size() <= 255 && IsSafeFtpArgument(host) &&
           host.find_first_of(" \t/") == std::string::npos;
}

CFtpClient::CFtpClient(FtpClientHost* host, const WakeEvent* abort, FtpTimeouts timeouts)
    : host_(host), abort_(abort), timeouts_(timeouts) {}

CFtpClient::~CFtpClient() = default;

NetWait CFtpClient::Wait() const {
    if (cleanup_) return {timeouts_.cleanup_ms, nullptr};
    return {timeouts_.reply_ms, abort_};
}

bool CFtpClient::SetError(FtpNote note) {
    error_ = std::move(note);
    return false;
}

bool CFtpClient::NetFailure(NetStatus status, const TcpConnection* connection) {
    if (status == NetStatus::kAborted) return SetError({FtpNoteKind::kAborted});
    if (!connection) connection = &control_;
    std::string why = NetStatusText(status);
    if (status == NetStatus::kError && !connection->last_error().empty()) why = connection->last_error();
    return SetError({FtpNoteKind::kNoReply, {}, why});
}

// A failed wait on the control connection (not one that the abort event ended) leaves it gone or out of
// step with the server: it is closed, so that the run tells a lost connection from a refused file.
bool CFtpClient::ControlFailure(NetStatus status) {
    NetFailure(status);
    if (status != NetStatus::kAborted) control_.Close();
    return false;
}

void CFtpClient::Note(const FtpNote& note) {
    if (host_) host_->ShowNote(note);
}

void CFtpClient::ShowStatus(const std::string& text) {
    if (host_) host_->AppendStatus(text.empty() ? reply_ : text);
}

void CFtpClient::ReportProgress(uint64_t sent, uint64_t total) {
    if (total == 0 || !host_) return;
    // 64-bit: sent * 100 of a file above 21 MB does not fit an int.
    const uint64_t exact = total > UINT64_MAX / 100 ? sent / (total / 100) : sent * 100 / total;
    host_->SetFileProgress(static_cast<int>(std::min<uint64_t>(exact, 99)), remote_path_);
}

bool CFtpClient::SendCommand(const std::string& text) {
    if (!IsSafeFtpArgument(text)) return SetError({FtpNoteKind::kUnsafeName, text});
    if (!control_.is_open()) return NetFailure(NetStatus::kClosed);
    const NetStatus status = control_.SendAll(text + "\r\n", Wait());
    return status == NetStatus::kOk || ControlFailure(status);
}

bool CFtpClient::ReadReplyLine() {
    std::string line;
    const NetStatus status = control_.ReadLine(&line, kMaxFtpReplyLine, Wait());
    if (status != NetStatus::kOk) {
        code_ = 0;
        return ControlFailure(status);
    }
    reply_ = line;
    error_.reset();
    code_ = FtpReplyCode(line).value_or(0);
    return true;
}

bool CFtpClient::ReadReply() {
    FtpReplyAssembler reply;
    for (;;) {
        std::string line;
        const NetStatus status = control_.ReadLine(&line, kMaxFtpReplyLine, Wait());
        if (status != NetStatus::kOk) {
            code_ = 0;
            return ControlFailure(status);
        }
        const auto step = reply.AddLine(line);
        if (step == FtpReplyAssembler::Step::kBad) {
            code_ = 0;
            control_.Close();  // the stream is out of step; nothing after it can be trusted
            return SetError({FtpNoteKind::kNoReply, {}, line.substr(0, 80)});
        }
        if (step == FtpReplyAssembler::Step::kDone) {
            reply_ = reply.text();
            error_.reset();
            code_ = reply.code();
            return true;
        }
    }
}

bool CFtpClient::Command(const std::string& text) {
    if (!text.empty() && !SendCommand(text)) return false;
    return ReadReply();
}

bool CFtpClient::Exchange(const std::string& line, const std::string& status, int expect_class,
                          int expect_code) {
    if (!IsSafeFtpArgument(line)) return SetError({FtpNoteKind::kUnsafeName, line});
    ShowStatus(status);
    return Answered(line, expect_class, expect_code);
}

bool CFtpClient::Exchange(const std::string& line, const FtpNote& status, int expect_class, int expect_code) {
    if (!IsSafeFtpArgument(line)) return SetError({FtpNoteKind::kUnsafeName, line});
    Note(status);
    return Answered(line, expect_class, expect_code);
}

bool CFtpClient::Answered(const std::string& line, int expect_class, int expect_code) {
    if (!Command(line)) return false;
    ShowStatus({});
    return expect_code > 0 ? code_ == expect_code : code_ / 100 == expect_class;
}

bool CFtpClient::TypeCommand(bool ascii) {
    if (Exchange(ascii ? "TYPE A" : "TYPE I", FtpNote{FtpNoteKind::kChangingType}, 2)) return true;
    if (code_ == 0) return false;  // the network's own words say more
    return SetError({FtpNoteKind::kTypeRefused, ascii ? "A" : "I"});
}

bool CFtpClient::Pwd() {
    if (!Exchange("PWD", "PWD", 2, 257)) return false;
    logon_folder_ = ParsePwdFolder(reply_).value_or("");
    return true;
}

bool CFtpClient::Cwd(const std::string& folder) {
    return Exchange("CWD " + folder, "CWD " + folder, 2);
}

bool CFtpClient::Pasv() {
    if (Exchange("PASV", "PASV", 2, 227)) return true;
    if (code_ != 0) SetError({FtpNoteKind::kPassiveRefused});
    return false;
}

bool CFtpClient::Rest(int64_t offset) {
    return Exchange("REST " + std::to_string(offset), FtpNote{FtpNoteKind::kResuming}, 3, 350);
}

bool CFtpClient::Dele(const std::string& name) {
    return Exchange("DELE " + name, "DELE " + name, 2);
}

bool CFtpClient::Rnfr(const std::string& name) {
    return Exchange("RNFR " + name, "RNFR " + name, 3, 350);
}

bool CFtpClient::Rnto(const std::string& name) {
    return Exchange("RNTO " + name, "RNTO " + name, 2);
}

bool CFtpClient::ParsePasvReply(const std::string& reply, std::string* host, int* port) {
    if (ParsePasvNumbers(reply, host, port)) return true;
    return SetError({FtpNoteKind::kPasvUnreadable});
}

bool CFtpClient::Logon(const std::string& host, int port, const std::string& user,
                       const std::string& password, const std::string& proxy_host, int proxy_port, int mode) {
    if (mode != kFtpDirect && mode != kFtpHttpProxy)
        return SetError({FtpNoteKind::kBadMode, std::to_string(mode)});
    // Refused before anything is sent: a line break would start a command of the name's own.
    for (const std::string* value : {&host, &user, &password, &proxy_host}) {
        if (!IsSafeFtpArgument(*value))
            return SetError({FtpNoteKind::kUnsafeName, value == &password ? "PASS" : *value});
    }
    if (!IsPlainHostName(host) || port < 1 || port > 65535) return SetError({FtpNoteKind::kBadUrl});
    Quit();
    server_host_ = host;
    via_proxy_ = mode == kFtpHttpProxy;
    proxy_host_ = proxy_host;
    proxy_port_ = proxy_port;
    current_part_.reset();
    logon_folder_.clear();

    Note({FtpNoteKind::kConnecting, host + (port != 21 ? ":" + std::to_string(port) : std::string())});
    const NetWait connect_wait{timeouts_.connect_ms, abort_};
    if (via_proxy_) {
        if (!IsPlainHostName(proxy_host) || proxy_port < 1 || proxy_port > 65535)
            return SetError({FtpNoteKind::kProxyRefused, proxy_host, "0"});
        Note({FtpNoteKind::kConnectingProxy, proxy_host});
        const TunnelResult tunnel =
            ConnectThroughHttpProxy(control_, proxy_host, proxy_port, host, port, connect_wait);
        if (tunnel.status != NetStatus::kOk) {
            if (tunnel.status == NetStatus::kAborted) return NetFailure(tunnel.status);
            return SetError({FtpNoteKind::kProxyRefused, proxy_host, std::to_string(tunnel.http_status)});
        }
        ShowStatus(tunnel.header_block);
    } else {
        std::string error;
        const NetStatus status = control_.Connect(host, port, connect_wait, &error);
        if (status == NetStatus::kAborted) return NetFailure(status);
        if (status != NetStatus::kOk) return SetError({FtpNoteKind::kNoReply, {}, error});
    }

    if (!ReadReply()) return false;
    ShowStatus({});
    if (code_ / 100 != 2) return false;
    // USER reads a whole reply: a multi-line answer read as one line would shift every later reply.
    // 230 logs on without a password; 331 and 332 ask for one; anything else ends the logon.
    const bool logged_on = Exchange("USER " + user, "USER " + user, 2, 230);
    if (!logged_on && code_ != 331 && code_ != 332) return false;
    if (!logged_on && !Exchange("PASS " + password, FtpNote{FtpNoteKind::kPassHidden}, 2)) return false;
    if (!TypeCommand(true) || !Pwd()) return false;
    current_part_ = std::string();
    return true;
}

bool CFtpClient::OpenDataConnection(TcpConnection& data) {
    int port = 0;
    std::string named_host;
    // EPSV where PASV cannot name the address (IPv6); otherwise PASV, whose address is ignored: the data
    // connection goes to the control connection's peer, so a reply cannot aim it elsewhere.
    if (!via_proxy_ && control_.is_ipv6()) {
        if (!Exchange("EPSV", "EPSV", 2, 229))
            return code_ == 0 ? false : SetError({FtpNoteKind::kPassiveRefused});
        const auto epsv = ParseEpsvPort(reply_);
        if (!epsv) return SetError({FtpNoteKind::kPasvUnreadable});
        port = *epsv;
    } else {
        if (!Pasv() || !ParsePasvReply(reply_, &named_host, &port)) return false;
    }
    const NetWait wait{timeouts_.connect_ms, abort_};
    std::string error;
    NetStatus status;
    if (via_proxy_) {
        const TunnelResult tunnel =
            ConnectThroughHttpProxy(data, proxy_host_, proxy_port_, server_host_, port, wait);
        status = tunnel.status;
        if (status != NetStatus::kOk && status != NetStatus::kAborted && tunnel.http_status != 0)
            return SetError({FtpNoteKind::kProxyRefused, proxy_host_, std::to_string(tunnel.http_status)});
        error = tunnel.error;
    } else {
        status = data.Connect(control_.peer_address(), port, wait, &error);
    }
    if (status == NetStatus::kAborted) return NetFailure(status);
    if (status != NetStatus::kOk) return SetError({FtpNoteKind::kNoReply, {}, error});
    return true;
}

bool CFtpClient::ChangeFolder(const std::string& part) {
    if (current_part_ && *current_part_ == part) return true;
    const std::string target = JoinFolder(logon_folder_, part);
    if (target.empty()) {
        current_part_ = part;
        return true;
    }
    if (!Cwd(target)) {
        current_part_.reset();
        return code_ == 0 ? false : SetError({FtpNoteKind::kFolderRefused, target, reply_});
    }
    current_part_ = part;
    return true;
}

// The bar counts what the server's side acknowledged, not what was handed to this machine's socket: a
// slow server may hold a fraction of what the socket took.
bool CFtpClient::SendFileData(TcpConnection& data, int fd, const std::string& local_path, uint64_t total) {
    std::vector<char> block(kSendBlock);
    uint64_t sent = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SetError({FtpNoteKind::kCannotOpen, local_path, std::strerror(errno)});
        if (n == 0) return true;
        const NetStatus status = data.SendAll(std::string_view(block.data(), static_cast<size_t>(n)), Wait());
        if (status != NetStatus::kOk) return NetFailure(status, &data);
        sent += static_cast<uint64_t>(n);
        ReportProgress(sent - std::min(sent, data.UnacknowledgedBytes()), total);
    }
}

bool CFtpClient::FinishStore(TcpConnection& data, uint64_t total) {
    // The server takes the end of the data connection as the end of the file and answers on the control
    // connection once it wrote the file. Only this side is ended, so that the bar can follow the bytes
    // still under way.
    data.FinishSending();
    const NetWait wait = Wait();
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait.timeout_ms);
    for (;;) {
        ReportProgress(total - std::min(total, data.UnacknowledgedBytes()), total);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return ControlFailure(NetStatus::kTimeout);
        const NetStatus status =
            control_.WaitReadable({static_cast<int>(std::min<int64_t>(left, kProgressSliceMs)), wait.abort});
        if (status == NetStatus::kOk) break;
        if (status == NetStatus::kAborted) {
            // ABOR keeps the replies in step: the store's answer comes first, then the abort's.
            cleanup_ = true;
            AbortTransfer(data);
            return NetFailure(status);
        }
        if (status != NetStatus::kTimeout) return ControlFailure(status);
    }
    data.Close();
    return ReadReply();
}

bool CFtpClient::Rename(const std::string& temporary, const std::string& name) {
    if (!Rnfr(temporary)) return false;
    if (Rnto(name)) return true;
    if (code_ == 0) return false;
    // Some servers will not rename onto an existing file: only then is the live file removed, with the
    // complete new one already on the server under its temporary name.
    const std::string refusal = reply_;
    if (!Dele(name) && code_ == 0) return false;
    if (Rnfr(temporary) && Rnto(name)) return true;
    if (code_ != 0) reply_ = refusal + "\r\n" + reply_;
    return false;
}

// ABOR ends the store at once, even while the server is still reading what the network holds. The store
// answers first (426, or 226 when it had just completed) and ABOR after it; a server with nothing to abort
// answers ABOR alone with 225. Replies that do not come leave the connection out of step: it is closed.
void CFtpClient::AbortTransfer(TcpConnection& data) {
    const bool sent = SendCommand("ABOR");
    data.Close();
    if (!sent || !ReadReply()) {
        control_.Close();
        return;
    }
    ShowStatus({});
    if (code_ == 225) return;
    if (ReadReply()) {
        ShowStatus({});
    } else {
        control_.Close();
    }
}

void CFtpClient::RemoveTemporary(const std::string& temporary) {
    if (!control_.is_open()) return;
    const std::string why = reply_;
    const std::optional<FtpNote> why_note = error_;
    cleanup_ = true;
    Dele(temporary);
    cleanup_ = false;
    reply_ = why;
    error_ = why_note;
}

bool CFtpClient::PutFile(const std::string& remote_path, const std::string& local_path) {
    remote_path_ = remote_path;
    if (!control_.is_open()) return NetFailure(NetStatus::kClosed);
    const size_t slash = remote_path.rfind('/');
    const std::string part = slash == std::string::npos ? std::string() : remote_path.substr(0, slash);
    const std::string name = slash == std::string::npos ? remote_path : remote_path.substr(slash + 1);
    if (!IsSafeFtpArgument(remote_path) || name.empty())
        return SetError({FtpNoteKind::kUnsafeName, remote_path});

    UniqueFd file(::open(local_path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return SetError({FtpNoteKind::kCannotOpen, local_path});
    const uint64_t total = static_cast<uint64_t>(info.st_size);

    if (!ChangeFolder(part) || !TypeCommand(false)) return false;
    TcpConnection data;
    if (!OpenDataConnection(data)) return false;
    // A whole new file, never a resumed one; a server that takes no REST on a store says so and the
    // store goes on.
    if (!Rest(0) && code_ == 0) return false;

    const std::string temporary = name + ".tmp";
    if (!Exchange("STOR " + temporary, "STOR " + temporary, 1)) {
        if (code_ != 0) SetError({FtpNoteKind::kNotStored, name, reply_});
        return false;
    }
    ReportProgress(0, total);
    const bool sent = SendFileData(data, file.get(), local_path, total);
    if (!sent) {
        const std::optional<FtpNote> why = error_;
        cleanup_ = true;
        if (aborted()) {
            AbortTransfer(data);
        } else {
            // The server takes the closed data connection as the end of the file; its answer is read.
            data.Close();
            if (ReadReply()) ShowStatus({});
        }
        cleanup_ = false;
        error_ = why;
        // The partial temporary file goes; the live file was never touched.
        RemoveTemporary(temporary);
        return false;
    }
    cleanup_ = aborted();  // the whole file is out: its confirmation is read even after an abort
    const bool stored = FinishStore(data, total);
    cleanup_ = false;
    if (stored) ShowStatus({});
    if (!stored || code_ / 100 != 2) {
        if (stored) SetError({FtpNoteKind::kNotStored, name, reply_});
        RemoveTemporary(temporary);
        return false;
    }
    if (aborted()) {
        RemoveTemporary(temporary);
        return SetError({FtpNoteKind::kAborted});
    }
    if (!Rename(temporary, name)) {
        RemoveTemporary(temporary);
        return false;
    }
    // Stored whole and under its own name: only now is the file uploaded.
    if (total > 0 && host_) host_->SetFileProgress(100, remote_path_);
    return true;
}

void CFtpClient::Quit() {
    if (!control_.is_open()) return;
    cleanup_ = true;
    SendCommand("QUIT");
    cleanup_ = false;
    control_.Close();
}

}  // namespace skenvara
