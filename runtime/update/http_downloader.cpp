/*
 * Fetches one file by HTTP GET into a temporary file opened inside an already open folder
 * descriptor, then renames it over the wanted name only after the transfer, the writes and the
 * status check have all succeeded. IsUnchanged uses a HEAD request to compare size and
 * Last-Modified with a local copy. DownloadStop ties the stop flag to whichever HttpClient is
 * running: Attach and Detach bracket each Perform, so Set can stop a transfer already under way.
 * MakeRequest builds every request from the setters' state, with max_redirects 0.
 */
#include "runtime/update/http_downloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

// Seconds by which the server time and the local file time may differ in IsUnchanged and still
// match: 1000 against 1002 matches, 1000 against 1003 does not.
constexpr std::time_t kTimeTolerance = 2;
// A server whose clock runs far ahead gives file times that say nothing about its files.
constexpr std::time_t kFutureTolerance = 24 * 60 * 60;

// The server's Last-Modified, or nullopt when it sent none or one more than a day ahead of this clock:
// either way the file can only be told by its content.
std::optional<std::time_t> KnownServerTime(std::optional<std::time_t> server_time) {
    // Measured against this machine's clock: a server time 25 hours ahead becomes nullopt, one 23
    // hours ahead is kept.
    if (server_time && *server_time > std::time(nullptr) + kFutureTolerance) return std::nullopt;
    return server_time;
}

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The folder stays open while the file is written so that the temporary file and the rename both land in
// the folder that was checked, whatever happens to its path meanwhile.
class FileInFolder {
public:
    // O_NOFOLLOW makes a folder path that is a symlink fail to open. O_EXCL never reuses an
    // existing file, so a name clash tries the next counter value, up to 100 times. Any other
    // error stops at once, leaving is_open false and errno for Download's message.
    FileInFolder(const std::string& folder, const std::string& name) : name_(name) {
        dir_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir_fd_ < 0) return;
        // Shared by every instance in the process, so concurrent downloads into one folder draw
        // different names.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temp_ = ".download-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
            fd_ =
                ::openat(dir_fd_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd_ < 0 && errno != EEXIST) break;
        }
    }
    // Only an uncommitted file is still open here, so only a failed or abandoned download loses
    // its temporary file.
    ~FileInFolder() {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlinkat(dir_fd_, temp_.c_str(), 0);
        }
        if (dir_fd_ >= 0) ::close(dir_fd_);
    }
    bool is_open() const { return fd_ >= 0; }

    // Keeps writing after partial writes and retries on EINTR. A write of zero bytes counts as
    // failure, so the loop cannot spin.
    bool Write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Sets the modification time (when known), closes the file and renames it over `name`; renaming
    // replaces a symlink of that name rather than writing through it.
    bool Commit(std::optional<std::time_t> mtime) {
        if (mtime) {
            // UTIME_OMIT keeps the access time; the modification time becomes the server's, with
            // zero nanoseconds.
            const timespec times[2] = {{0, UTIME_OMIT}, {*mtime, 0}};
            if (::futimens(fd_, times) != 0) return false;
        }
        // fd_ is cleared first so that the destructor never closes it a second time. The temporary
        // file is removed here on failure, because the destructor only unlinks while fd_ is open.
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 || ::renameat(dir_fd_, temp_.c_str(), dir_fd_, name_.c_str()) != 0) {
            ::unlinkat(dir_fd_, temp_.c_str(), 0);
            return false;
        }
        return true;
    }

private:
    std::string name_;
    std::string temp_;
    int dir_fd_ = -1;
    int fd_ = -1;
};

}  // namespace

// The flag is stored before the lock is taken. Attach checks it under the same mutex, so a client
// is stopped whether Set comes before or after it attaches.
void DownloadStop::Set() {
    set_.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_) active_->Stop();
}

void DownloadStop::Reset() {
    set_.store(false, std::memory_order_release);
}

void DownloadStop::Attach(HttpClient* client) {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = client;
    if (IsSet()) client->Stop();
}

// Only the client that is still registered is cleared, so a late Detach never drops a newer
// client.
void DownloadStop::Detach(HttpClient* client) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_ == client) active_ = nullptr;
}

void CHttpDownloader::SetCredentials(bool use_auth, std::string user, std::string password) {
    use_auth_ = use_auth;
    user_ = std::move(user);
    password_ = std::move(password);
}

void CHttpDownloader::SetProxy(int mode, std::string host_port) {
    proxy_mode_ = mode;
    proxy_ = std::move(host_port);
}

void CHttpDownloader::SetBaseUrl(std::string base_url) {
    base_url_ = std::move(base_url);
}

void CHttpDownloader::SetTargetFolder(std::string folder) {
    target_folder_ = std::move(folder);
}

// Only text files report no progress; the script page, objects and embedded pages do.
void CHttpDownloader::SetMode(int mode) {
    mode_ = mode;
    progress_on_ = mode != kTextFile;
}

std::string CHttpDownloader::NormaliseUrl(const std::string& url) {
    if (StartsWithNoCase(url, "https://")) return "https://" + url.substr(8);
    if (StartsWithNoCase(url, "http://")) return "http://" + url.substr(7);
    return "http://" + url;
}

bool CHttpDownloader::IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Bytes are read as unsigned, so 0x80 and above (UTF-8 names) pass and only ASCII control
    // characters fail.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

HttpRequest CHttpDownloader::MakeRequest(HttpMethod method, const std::string& url) const {
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.user_agent = std::string(LoadString(StringTable::Runtime, strings::runtime::kUserAgent));
    if (use_auth_) request.auth = HttpBasicAuth{user_, password_, NormaliseUrl(base_url_)};
    switch (proxy_mode_) {
        case 1:
            request.proxy.mode = HttpProxyMode::kSystem;
            break;
        case 2:
            request.proxy.mode = HttpProxyMode::kManual;
            request.proxy.host_port = proxy_;
            break;
        default:
            request.proxy.mode = HttpProxyMode::kNone;
            break;
    }
    request.max_redirects = 0;
    request.connect_timeout = connect_timeout_;
    request.read_timeout = read_timeout_;
    request.max_body_bytes = max_bytes_;
    return request;
}

void CHttpDownloader::Download(const std::string& name, const std::string& url, bool notify) {
    std::string request_url;
    std::string file_name;
    if (mode_ == kScriptPage) {
        std::string base = NormaliseUrl(base_url_);
        request_url = base + (base.ends_with('/') ? "" : "/") + name;
        file_name = "temp.html";
    } else {
        request_url = NormaliseUrl(url);
        file_name = name;
    }
    // The name is checked before any folder or network access, so a bad name never creates a
    // temporary file.
    if (!IsPlainFileName(file_name)) {
        throw CDownloadException(CDownloadException::kInternet, 200, "not a plain file name: " + file_name);
    }
    if (stop_ && stop_->IsSet()) throw CDownloadException(CDownloadException::kStopped, 200, "stopped");

    FileInFolder file(target_folder_, file_name);
    if (!file.is_open()) {
        throw CDownloadException(CDownloadException::kInternet, 200,
                                 "cannot write in " + target_folder_ + ": " + std::strerror(errno));
    }
    const bool text = TextMode();
    bool write_failed = false;
    // In text mode every CR and LF is dropped, so the stored text has no line ends. write_failed
    // lets the check after Perform tell a disk failure apart from a network one.
    auto sink = [&](std::string_view block) {
        if (text) {
            std::string kept;
            kept.reserve(block.size());
            for (char c : block) {
                if (c != '\r' && c != '\n') kept += c;
            }
            write_failed = !file.Write(kept);
        } else {
            write_failed = !file.Write(block);
        }
        return !write_failed;
    };
    auto progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        if (!progress_on_ || !progress_) return;
        if (total) progress_->object_size.store(*total, std::memory_order_relaxed);
        progress_->bytes_received.store(received, std::memory_order_relaxed);
    };

    HttpClient client;
    if (stop_) stop_->Attach(&client);
    HttpResult result = client.Perform(MakeRequest(HttpMethod::kGet, request_url), sink, progress);
    if (stop_) stop_->Detach(&client);

    // The checks run in this order: stop, write, transport, status. Any failure while the flag is
    // set counts as stopped, whatever error the client gave.
    if (result.error == HttpError::kStopped || (!result.ok() && stop_ && stop_->IsSet())) {
        throw CDownloadException(CDownloadException::kStopped, 200, "stopped");
    }
    if (write_failed) {
        throw CDownloadException(CDownloadException::kInternet, 200, "cannot write " + file_name);
    }
    if (!result.ok()) throw CDownloadException(CDownloadException::kInternet, 200, result.message);
    const int status = result.response.status;
    // Without `notify`, the body of a non-200 answer is committed like a good one.
    if (status != 200 && notify) {
        if (status_listener_) status_listener_(status, request_url);
        throw CDownloadException(CDownloadException::kHttpStatus, status,
                                 "HTTP status " + std::to_string(status));
    }
    // Every earlier throw leaves `file` uncommitted, so its destructor removes the partial
    // download.
    if (!file.Commit(KnownServerTime(result.response.last_modified))) {
        throw CDownloadException(CDownloadException::kInternet, 200,
                                 "cannot save " + file_name + ": " + std::strerror(errno));
    }
    if (progress_on_ && progress_) progress_->bytes_received.store(0, std::memory_order_relaxed);
}

bool CHttpDownloader::IsUnchanged(const std::string& url, std::uint64_t& size, std::time_t local_time) {
    std::string request_url = url.empty() ? NormaliseUrl(base_url_) + "/" : NormaliseUrl(url);
    HttpClient client;
    if (stop_) stop_->Attach(&client);
    HttpResult result = client.Perform(MakeRequest(HttpMethod::kHead, request_url));
    if (stop_) stop_->Detach(&client);
    // An error page says nothing about the file, so anything but 200 counts as changed.
    if (!result.ok() || result.response.status != 200) return false;
    // A missing Content-Length counts as 0. With a local size of 5120, a server size of 5120 and
    // times one second apart, the result is true. A server size of 6000 gives false and leaves
    // 6000 in `size`. A non-200 answer returns false with `size` untouched.
    const std::uint64_t server_size = result.response.content_length.value_or(0);
    const std::optional<std::time_t> server_time = KnownServerTime(result.response.last_modified);
    if (server_size == size && server_time && std::llabs(*server_time - local_time) <= kTimeTolerance) {
        return true;
    }
    size = server_size;
    return false;
}

}  // namespace skenvara
