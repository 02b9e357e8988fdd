#pragma once
// The program's own FTP client: one control connection, passive data connections, every file stored
// under a temporary name and renamed onto the live name only after the server confirmed the whole
// transfer. Every reply code is checked, every wait is timed and ends at once when the abort event is set,
// and names that would inject a second command line are refused before anything is sent.
// Status lines and progress go to an FtpClientHost; the client never touches a widget, and what it says
// in its own words it gives as values (FtpNote) for the host to word.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ftp/ftp_note.h"
#include "platform/net/tcp_connection.h"
#include "platform/net/wake_event.h"

namespace skenvara {

// Receives what the client shows. Called on the client's thread.
class FtpClientHost {
public:
    virtual ~FtpClientHost() = default;
    // A server's reply or a command line, as it is.
    virtual void AppendStatus(const std::string& text) = 0;
    // What the client says in its own words.
    virtual void ShowNote(const FtpNote& note) = 0;
    // The file under way: what the server has acknowledged, below 100 until it confirmed the whole file.
    virtual void SetFileProgress(int percent, const std::string& name) = 0;
};

struct FtpTimeouts {
    int connect_ms = 15000;
    int reply_ms = 30000;  // per reply, and per block of data sent
    // The replies read after an abort or a failure (to remove the temporary file) have a short time-out of
    // their own and are not ended by the abort event.
    int cleanup_ms = 3000;
};

enum FtpLogonMode { kFtpDirect = 0, kFtpHttpProxy = 1 };

class CFtpClient {
public:
    // `abort` may be null; it must outlive the client.
    explicit CFtpClient(FtpClientHost* host, const WakeEvent* abort = nullptr, FtpTimeouts timeouts = {});
    virtual ~CFtpClient();
    CFtpClient(const CFtpClient&) = delete;
    CFtpClient& operator=(const CFtpClient&) = delete;

    // Connects (mode 0 directly, 1 through an HTTP proxy's CONNECT tunnel), reads the greeting, logs on
    // and switches to ASCII; the folder PWD names becomes the folder that remote paths are relative to.
    bool Logon(const std::string& host, int port, const std::string& user, const std::string& password,
               const std::string& proxy_host, int proxy_port, int mode);
    // Stores `local_path` as `remote_path` ("name" or "folder/name", folder relative to the logon folder
    // unless it starts with "/"): REST 0 and STOR name.tmp, then RNFR/RNTO onto the name after the
    // server's 226. The file's progress reaches 100 only then.
    bool PutFile(const std::string& remote_path, const std::string& local_path);
    // Sends QUIT without reading its reply and closes the connection.
    void Quit();

    bool Command(const std::string& text);
    bool ReadReply();
    bool ReadReplyLine();
    bool SendCommand(const std::string& text);
    // Shows `text`, or the last reply when it is empty.
    void ShowStatus(const std::string& text);
    // `sent` bytes of `total` reached the server; at most 99 %, since only the server's answer to the
    // end of the data tells that it holds the whole file.
    void ReportProgress(uint64_t sent, uint64_t total);

    bool TypeCommand(bool ascii);
    bool Pwd();
    bool Cwd(const std::string& folder);
    bool Pasv();
    bool Rest(int64_t offset);
    bool Dele(const std::string& name);
    bool Rnfr(const std::string& name);
    bool Rnto(const std::string& name);
    // Sets the client text when the reply cannot be read.
    bool ParsePasvReply(const std::string& reply, std::string* host, int* port);

    // The last reply's text (already shown).
    const std::string& reply() const { return reply_; }
    int code() const { return code_; }
    // Why the last operation failed in the client's own words; empty when the last reply says it.
    const std::optional<FtpNote>& error() const { return error_; }
    const std::string& logon_folder() const { return logon_folder_; }
    bool aborted() const { return abort_ && abort_->IsSet(); }
    // False once the control connection is gone: closed by Quit, or by a failure on it (the server went
    // away, a reply did not come or made no sense), after which no command can be trusted.
    bool connected() const { return control_.is_open(); }

private:
    NetWait Wait() const;
    // Shows `status`, sends `line`, reads the reply and shows it; true when the code is of `expect_class`
    // (1..5, the first digit) or equals `expect_code` when that is above 0.
    bool Exchange(const std::string& line, const std::string& status, int expect_class, int expect_code = 0);
    bool Exchange(const std::string& line, const FtpNote& status, int expect_class, int expect_code = 0);
    // Sends `line`, reads and shows the reply; whether its code is the one expected.
    bool Answered(const std::string& line, int expect_class, int expect_code);
    bool SetError(FtpNote note);
    void Note(const FtpNote& note);
    // The text of a failed wait; a network error is told as `connection` (else the control one) saw it.
    bool NetFailure(NetStatus status, const TcpConnection* connection = nullptr);
    bool ControlFailure(NetStatus status);
    bool OpenDataConnection(TcpConnection& data);
    bool ChangeFolder(const std::string& part);
    bool SendFileData(TcpConnection& data, int fd, const std::string& local_path, uint64_t total);
    // Ends the data and reads the server's answer to it, the bar following what the server acknowledges
    // meanwhile.
    bool FinishStore(TcpConnection& data, uint64_t total);
    bool Rename(const std::string& temporary, const std::string& name);
    void RemoveTemporary(const std::string& temporary);
    void AbortTransfer(TcpConnection& data);

    FtpClientHost* host_;
    const WakeEvent* abort_;
    FtpTimeouts timeouts_;
    TcpConnection control_;
    std::string server_host_;  // as given to Logon: the tunnel target of data connections
    std::string proxy_host_;
    int proxy_port_ = 0;
    bool via_proxy_ = false;
    bool cleanup_ = false;  // waits ignore the abort event while a failed store is tidied up
    std::string reply_;
    std::optional<FtpNote> error_;
    std::string remote_path_;
    std::string logon_folder_;
    std::optional<std::string> current_part_;  // the remote folder part the session is in
    int code_ = 0;
};

// Whether `host` may be tunnelled to and named in status lines: a name or address without blanks or
// line breaks.
bool IsPlainHostName(const std::string& host);

}  // namespace skenvara
