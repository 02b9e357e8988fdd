#include "platform/ftp/ftp_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/fill_text.h"
#include "platform/ftp/ftp_reply.h"
#include "platform/net/http_tunnel.h"
#include "platform/string_table.h"
#include "platform/unique_fd.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

namespace ids = strings::builder;

// Large blocks keep a 100 MB store within a few tenths of a second on a local server.
constexpr size_t kSendBlock = 64 * 1024;

std::string Text(int id) {
    return LoadString(id);
}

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

bool CFtpClient::SetError(const std::string& text) {
    reply_ = text;
    reply_is_error_ = true;
    return false;
}

bool CFtpClient::NetFailure(NetStatus status, const TcpConnection* connection) {
    if (status == NetStatus::kAborted) return SetError(Text(ids::kFtpAborted));
    if (!connection) connection = &control_;
    std::string why = NetStatusText(status);
    if (status == NetStatus::kError && !connection->last_error().empty()) why = connection->last_error();
    return SetError(FillText(Text(ids::kFtpNoReply), {why}));
}

// A failed wait on the control connection (not one that the abort event ended) leaves it gone or out of
// step with the server: it is closed, so that the run tells a lost connection from a refused file.
bool CFtpClient::ControlFailure(NetStatus status) {
    NetFailure(status);
    if (status != NetStatus::kAborted) control_.Close();
    return false;
}

void CFtpClient::ShowStatus(const std::string& text) {
    if (host_) host_->AppendStatus(text.empty() ? reply_ : text);
}

void CFtpClient::ReportProgress(uint64_t sent, uint64_t total) {
    if (total == 0 || !host_) return;
    // 64-bit: sent * 100 of a file above 21 MB does not fit an int.
    const uint64_t exact = total > UINT64_MAX / 100 ? sent / (total / 100) : sent * 100 / total;
    host_->SetFileProgress(static_cast<int>(exact > 100 ? 100 : exact), remote_path_);
}

bool CFtpClient::SendCommand(const std::string& text) {
    if (!IsSafeFtpArgument(text)) return SetError(FillText(Text(ids::kFtpUnsafeName), {text}));
    if (!control_.is_open()) return NetFailure(NetStatus::kClosed);
    last_command_ = text;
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
    reply_is_error_ = false;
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
            return SetError(FillText(Text(ids::kFtpNoReply), {line.substr(0, 80)}));
        }
        if (step == FtpReplyAssembler::Step::kDone) {
            reply_ = reply.text();
            reply_is_error_ = false;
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
    if (!IsSafeFtpArgument(line)) return SetError(FillText(Text(ids::kFtpUnsafeName), {line}));
    ShowStatus(status);
    if (!Command(line)) return false;
    ShowStatus({});
    return expect_code > 0 ? code_ == expect_code : code_ / 100 == expect_class;
}

bool CFtpClient::TypeCommand(bool ascii) {
    if (Exchange(ascii ? "TYPE A" : "TYPE I", Text(ids::kFtpChangingType), 2)) return true;
    if (code_ == 0) return false;  // the network's own text says more
    return SetError(FillText(Text(ids::kFtpTypeRefused), {Text(ascii ? ids::kFtpAscii : ids::kFtpBinary)}));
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
    if (code_ != 0) SetError(Text(ids::kFtpPassiveRefused));
    return false;
}

bool CFtpClient::Rest(int64_t offset) {
    const std::string line = "REST " + std::to_string(offset);
    return Exchange(line, "REST", 3, 350);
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
    return SetError(Text(ids::kFtpPasvUnreadable));
}

bool CFtpClient::Logon(const std::string& host, int port, const std::string& user,
                       const std::string& password, const std::string& proxy_host, int proxy_port, int mode) {
    if (mode != kFtpDirect && mode != kFtpHttpProxy)
        return SetError(FillText(Text(ids::kFtpBadMode), {std::to_string(mode)}));
    // Refused before anything is sent: a line break would start a command of the name's own.
    for (const std::string* value : {&host, &user, &password, &proxy_host}) {
        if (!IsSafeFtpArgument(*value))
            return SetError(FillText(Text(ids::kFtpUnsafeName), {value == &password ? "PASS" : *value}));
    }
    if (!IsPlainHostName(host) || port < 1 || port > 65535) return SetError(Text(ids::kFtpBadUrl));
    Quit();
    server_host_ = host;
    via_proxy_ = mode == kFtpHttpProxy;
    proxy_host_ = proxy_host;
    proxy_port_ = proxy_port;
    current_part_.reset();
    logon_folder_.clear();

    ShowStatus(Text(ids::kFtpConnecting) + host + (port != 21 ? ":" + std::to_string(port) : std::string()));
    const NetWait connect_wait{timeouts_.connect_ms, abort_};
    if (via_proxy_) {
        if (!IsPlainHostName(proxy_host) || proxy_port < 1 || proxy_port > 65535)
            return SetError(FillText(Text(ids::kFtpProxyRefused), {proxy_host, "0"}));
        ShowStatus(Text(ids::kFtpConnectingProxy) + proxy_host);
        const TunnelResult tunnel =
            ConnectThroughHttpProxy(control_, proxy_host, proxy_port, host, port, connect_wait);
        if (tunnel.status != NetStatus::kOk) {
            if (tunnel.status == NetStatus::kAborted) return NetFailure(tunnel.status);
            return SetError(
                FillText(Text(ids::kFtpProxyRefused), {proxy_host, std::to_string(tunnel.http_status)}));
        }
        ShowStatus(tunnel.header_block);
    } else {
        std::string error;
        const NetStatus status = control_.Connect(host, port, connect_wait, &error);
        if (status == NetStatus::kAborted) return NetFailure(status);
        if (status != NetStatus::kOk) return SetError(FillText(Text(ids::kFtpNoReply), {error}));
    }

    if (!ReadReply()) return false;
    ShowStatus({});
    if (code_ / 100 != 2) return false;
    // USER reads a whole reply: a multi-line answer read as one line would shift every later reply.
    // 230 logs on without a password; 331 and 332 ask for one; anything else ends the logon.
    const bool logged_on = Exchange("USER " + user, "USER " + user, 2, 230);
    if (!logged_on && code_ != 331 && code_ != 332) return false;
    if (!logged_on && !Exchange("PASS " + password, Text(ids::kFtpPassHidden), 2)) return false;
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
            return code_ == 0 ? false : SetError(Text(ids::kFtpPassiveRefused));
        const auto epsv = ParseEpsvPort(reply_);
        if (!epsv) return SetError(Text(ids::kFtpPasvUnreadable));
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
        error =
            tunnel.status == NetStatus::kOk || tunnel.http_status == 0
                ? tunnel.error
                : FillText(Text(ids::kFtpProxyRefused), {proxy_host_, std::to_string(tunnel.http_status)});
    } else {
        status = data.Connect(control_.peer_address(), port, wait, &error);
    }
    if (status == NetStatus::kAborted) return NetFailure(status);
    if (status != NetStatus::kOk) return SetError(FillText(Text(ids::kFtpNoReply), {error}));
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
        return code_ == 0 ? false : SetError(FillText(Text(ids::kFtpFolderRefused), {target, reply_}));
    }
    current_part_ = part;
    return true;
}

bool CFtpClient::SendFileData(TcpConnection& data, int fd, uint64_t total) {
    std::vector<char> block(kSendBlock);
    uint64_t sent = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SetError(FillText(Text(ids::kFtpCannotOpen), {std::strerror(errno)}));
        if (n == 0) return true;
        const NetStatus status = data.SendAll(std::string_view(block.data(), static_cast<size_t>(n)), Wait());
        if (status != NetStatus::kOk) return NetFailure(status, &data);
        sent += static_cast<uint64_t>(n);
        ReportProgress(sent, total);
    }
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
    const bool why_is_error = reply_is_error_;
    cleanup_ = true;
    Dele(temporary);
    cleanup_ = false;
    reply_ = why;
    reply_is_error_ = why_is_error;
}

bool CFtpClient::PutFile(const std::string& remote_path, const std::string& local_path) {
    remote_path_ = remote_path;
    if (!control_.is_open()) return NetFailure(NetStatus::kClosed);
    const size_t slash = remote_path.rfind('/');
    const std::string part = slash == std::string::npos ? std::string() : remote_path.substr(0, slash);
    const std::string name = slash == std::string::npos ? remote_path : remote_path.substr(slash + 1);
    if (!IsSafeFtpArgument(remote_path) || name.empty())
        return SetError(FillText(Text(ids::kFtpUnsafeName), {remote_path}));

    UniqueFd file(::open(local_path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return SetError(FillText(Text(ids::kFtpCannotOpen), {local_path}));
    const uint64_t total = static_cast<uint64_t>(info.st_size);

    if (!ChangeFolder(part) || !TypeCommand(false)) return false;
    TcpConnection data;
    if (!OpenDataConnection(data)) return false;

    const std::string temporary = name + ".tmp";
    if (!Exchange("STOR " + temporary, "STOR " + temporary, 1)) {
        if (code_ != 0) SetError(FillText(Text(ids::kFtpNotStored), {name, reply_}));
        return false;
    }
    ReportProgress(0, total);
    const bool sent = SendFileData(data, file.get(), total);
    if (!sent) {
        const std::string why = reply_;
        cleanup_ = true;
        if (aborted()) {
            AbortTransfer(data);
        } else {
            // The server takes the closed data connection as the end of the file; its answer is read.
            data.Close();
            if (ReadReply()) ShowStatus({});
        }
        cleanup_ = false;
        SetError(why);
        // The partial temporary file goes; the live file was never touched.
        RemoveTemporary(temporary);
        return false;
    }
    data.Close();
    cleanup_ = aborted();  // the whole file is out: its confirmation is read even after an abort
    const bool stored = ReadReply();
    cleanup_ = false;
    if (stored) ShowStatus({});
    if (!stored || code_ / 100 != 2) {
        if (stored) SetError(FillText(Text(ids::kFtpNotStored), {name, reply_}));
        RemoveTemporary(temporary);
        return false;
    }
    if (aborted()) {
        RemoveTemporary(temporary);
        return SetError(Text(ids::kFtpAborted));
    }
    if (!Rename(temporary, name)) {
        RemoveTemporary(temporary);
        return false;
    }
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
