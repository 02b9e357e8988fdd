#pragma once
// Fetches one update file at a time into a cache folder, with the server's modification time as the file
// time, and tells with a HEAD request whether a server file still matches a local copy. A server time more
// than a day ahead of this machine's clock counts as unknown, like a missing one. A download streams
// into a temporary file in the target folder and is renamed into place only when it is whole, so a failed
// or stopped transfer never leaves a partial or stale file under the wanted name.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

#include "platform/http/http_client.h"

namespace skenvara {

class CDownloadException : public std::exception {
public:
    enum Code { kInternet = 0, kStopped = 1, kHttpStatus = 2 };

    CDownloadException(int code, int http_status, std::string message)
        : code_(code), http_status_(http_status), message_(std::move(message)) {}
    int code() const { return code_; }
    // The server's status for kHttpStatus; 200 otherwise.
    int http_status() const { return http_status_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int code_;
    int http_status_;
    std::string message_;
};

// The byte counters the download progress screen paints from another thread.
struct DownloadProgress {
    std::atomic<std::uint64_t> object_size{0};
    std::atomic<std::uint64_t> bytes_received{0};
};

// The update run's stop signal. Setting it ends the transfer under way at once (also one stalled in a
// connect or a read), and every later transfer until it is reset.
class DownloadStop {
public:
    void Set();
    void Reset();
    bool IsSet() const { return set_.load(std::memory_order_acquire); }

private:
    friend class CHttpDownloader;
    void Attach(HttpClient* client);
    void Detach(HttpClient* client);

    std::atomic<bool> set_{false};
    std::mutex mutex_;
    HttpClient* active_ = nullptr;
};

class CHttpDownloader {
public:
    enum Mode { kScriptPage = 0, kObject = 1, kTextFile = 3, kPageFile = 4 };

    CHttpDownloader() = default;
    virtual ~CHttpDownloader() = default;
    CHttpDownloader(const CHttpDownloader&) = delete;
    CHttpDownloader& operator=(const CHttpDownloader&) = delete;

    void SetCredentials(bool use_auth, std::string user, std::string password);
    // 0 direct, 1 the system's proxy settings, 2 `host_port`; any other mode connects directly.
    void SetProxy(int mode, std::string host_port);
    void SetBaseUrl(std::string base_url);
    void SetTargetFolder(std::string folder);
    void SetMode(int mode);
    void SetStop(DownloadStop* stop) { stop_ = stop; }
    void SetProgress(DownloadProgress* progress) { progress_ = progress; }
    // Told the status and the URL of an answer refused with kHttpStatus (the progress screen shows them).
    void SetStatusListener(std::function<void(int status, const std::string& url)> listener) {
        status_listener_ = std::move(listener);
    }
    void SetMaxBytes(std::uint64_t max_bytes) { max_bytes_ = max_bytes; }
    // Connect time-out, and the longest wait for a byte once connected.
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds read) {
        connect_timeout_ = connect;
        read_timeout_ = read;
    }

    // Fetches one file and saves it as `name` in the target folder ("temp.html" for the script page, whose
    // `name` is the page appended to the base URL). With `notify`, a status other than 200 fails with
    // kHttpStatus; without it the body of any answer is saved. Throws CDownloadException.
    void Download(const std::string& name, const std::string& url, bool notify);

    // True when the server's file has `size` bytes and a modification time within two seconds of
    // `local_time` (UTC). Without a known server time it is false: the file must be fetched and compared.
    // On false `size` holds the server's size. Never throws; any failure is false.
    bool IsUnchanged(const std::string& url, std::uint64_t& size, std::time_t local_time);

    // "http://" put in front of a URL without a scheme; the scheme of one with it in lower case.
    static std::string NormaliseUrl(const std::string& url);
    // A plain file name: not empty, not "." or "..", no slash, backslash, colon or control character.
    static bool IsPlainFileName(const std::string& name);

private:
    HttpRequest MakeRequest(HttpMethod method, const std::string& url) const;
    bool TextMode() const { return mode_ == kScriptPage || mode_ == kTextFile; }

    bool use_auth_ = false;
    std::string user_;
    std::string password_;
    int proxy_mode_ = 0;
    std::string proxy_;
    std::string base_url_;
    std::string target_folder_;
    int mode_ = kObject;
    bool progress_on_ = true;
    DownloadStop* stop_ = nullptr;
    DownloadProgress* progress_ = nullptr;
    std::function<void(int, const std::string&)> status_listener_;
    std::uint64_t max_bytes_ = 64ull * 1024 * 1024;
    std::chrono::milliseconds connect_timeout_{15000};
    std::chrono::milliseconds read_timeout_{30000};
};

}  // namespace skenvara
