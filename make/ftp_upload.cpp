/*
 * Checks and tidies FTP addresses and runs one upload of the generated files. The dialog's typed
 * address goes through NormaliseFtpSettings, and FtpConnectionUrl later joins address and port
 * into the URL that RunFtpUpload splits again with SplitFtpUrl before logging on. RunFtpUpload
 * then maps each local file to its server path with FtpRemotePath and stores the files in list
 * order through one CFtpClient. It reports every note and progress step through the host.
 */
#include "make/ftp_upload.h"

#include <charconv>

#include "platform/util/text_util.h"

namespace skenvara {
namespace {

// The part after the last '/' or '\', or the whole path when it has neither.
std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool SplitFtpUrl(const std::string& url, std::string* host, int* port) {
    constexpr std::string_view kScheme = "ftp://";
    if (!HasPrefixNoCase(url, kScheme)) return false;
    std::string_view rest = std::string_view(url).substr(kScheme.size());
    rest = rest.substr(0, rest.find('/'));
    std::string_view name = rest, port_text;
    // A bracketed host keeps only what lies inside the brackets, and after ']' only nothing or
    // ":port" may follow.
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return false;
        name = rest.substr(1, close - 1);
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        if (!after.empty()) port_text = after.substr(1);
    } else if (const size_t colon = rest.find(':'); colon != std::string_view::npos) {
        name = rest.substr(0, colon);
        port_text = rest.substr(colon + 1);
    }
    int value = 21;
    if (!port_text.empty() || rest.find(':') != std::string_view::npos) {
        // The whole text must be digits within range: "2121" passes, "12ab" stops early and
        // "99999" is above 65535.
        const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
        if (port_text.empty() || ec != std::errc() || end != port_text.data() + port_text.size() ||
            value < 1 || value > 65535)
            return false;
    }
    if (!IsPlainHostName(std::string(name)) || name.find_first_of("@?#") != std::string_view::npos)
        return false;
    *host = std::string(name);
    *port = value;
    return true;
}

FtpAddressSettings NormaliseFtpSettings(const FtpAddressSettings& typed) {
    FtpAddressSettings out = typed;
    out.address = ToLowerAscii(typed.address);
    if (out.address.compare(0, 6, "ftp://") != 0) out.address.insert(0, "ftp://");
    // "ftp://host:2121" (not an IPv6 address's colons): the port goes into the port field.
    const size_t host_start = 6;
    const size_t colon = out.address.rfind(':');
    if (colon != std::string::npos && colon > host_start &&
        out.address.find(']', colon) == std::string::npos &&
        out.address.find('[', host_start) == std::string::npos) {
        const std::string digits = out.address.substr(colon + 1);
        int port = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && port >= 1 &&
            port <= 65535) {
            out.address.erase(colon);
            out.port = port;
        }
    }
    // An empty folder becomes "/" and "www" becomes "/www".
    if (out.remote_dir.empty() || out.remote_dir.front() != '/') out.remote_dir.insert(0, "/");
    return out;
}

std::string FtpConnectionUrl(const std::string& address, int port) {
    return port <= 0 || port == 21 ? address : address + ":" + std::to_string(port);
}

std::string FtpRemotePath(const std::string& remote_dir, const std::string& local_path) {
    // With an empty remote folder, "/a.html" is built and the first character is dropped below,
    // giving "a.html".
    std::string path = remote_dir + "/" + FileName(local_path);
    // Each match becomes one character, so the search goes on from the character after it.
    for (size_t at = path.find("%20"); at != std::string::npos; at = path.find("%20", at + 1))
        path.replace(at, 3, " ");
    return path.substr(1);
}

bool RunFtpUpload(const std::vector<std::string>& files, const FtpUploadSettings& settings,
                  FtpUploadHost* host, const WakeEvent& abort, const FtpTimeouts& timeouts) {
    host->SetFileProgress(0, {});
    host->SetTotalProgress(0);
    std::string server;
    int port = 21;
    if (!SplitFtpUrl(settings.url, &server, &port)) {
        host->ShowNote({FtpNoteKind::kBadUrl});
        return false;
    }
    CFtpClient client(host, &abort, timeouts);
    if (!client.Logon(server, port, settings.user, settings.password, settings.proxy_host,
                      settings.proxy_port, settings.use_proxy ? kFtpHttpProxy : kFtpDirect)) {
        // The client's own error, when it has one, comes before the general logon note. Quit is
        // called on this path too.
        if (client.error()) host->ShowNote(*client.error());
        host->ShowNote({FtpNoteKind::kLogonFailed});
        client.Quit();
        return false;
    }
    // The bar shows what the server really holds: a file counts once it was stored and renamed.
    size_t stored = 0;
    const size_t count = files.size();
    for (size_t i = 0; i < count && !abort.IsSet(); ++i) {
        // The last file is held when any earlier file failed: with three files and the second
        // failed, stored is 1 at i = 2, so the page is not sent.
        if (i + 1 == count && stored < i) {
            host->ShowNote({FtpNoteKind::kPageHeld, FileName(files[i])});
        } else if (client.PutFile(FtpRemotePath(settings.remote_dir, files[i]), files[i])) {
            ++stored;
            // Two of three files stored shows 66.
            host->SetTotalProgress(static_cast<int>(stored * 100 / count));
        } else if (!client.connected() && !client.aborted()) {
            // Every later file would fail the same way: told once, with why, and nothing more is tried.
            const bool said = client.error() && client.error()->kind == FtpNoteKind::kNoReply;
            host->ShowNote(
                {FtpNoteKind::kConnectionLost, {}, said ? client.error()->detail : client.reply()});
            break;
        } else if (!client.aborted()) {  // an abort is told once, below
            if (client.error())
                host->ShowNote(*client.error());
            else
                host->AppendStatus(client.reply());
        }
    }
    // An abort set during the loop, or before it started, is reported here once.
    if (abort.IsSet()) host->ShowNote({FtpNoteKind::kAborted});
    client.Quit();
    // An empty list logs on and off and then returns true, as 0 equals 0.
    return stored == count;
}

}  // namespace skenvara
