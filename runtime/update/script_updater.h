#pragma once
// One update run of a web screen saver: the update configuration (interval and redirect), the script
// page, the version check against the cache, the files the page names, and the compiled scene. The run
// works in a private staging folder that starts as a copy (hard links) of the latest version; it is
// published as a new version only when something really changed and everything was fetched and compiled,
// and removed otherwise. A run that cannot finish throws CZorvException with its run code.
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "runtime/profile_store.h"
#include "runtime/script_reader.h"
#include "runtime/update/http_downloader.h"
#include "runtime/update/version_cache.h"

namespace skenvara {

class CDownloadProgressScreen;

// The run codes.
enum RunCode {
    kRunInternetError = 0,  // the configuration or the page could not be fetched at all
    kRunNoPage = 1,         // neither the named page nor the default document
    kRunNoBlock = 2,        // the page holds no block
    kRunBadStatements = 3,  // reserved
    kRunBadObjects = 4,     // the object list could not be built (unknown version, unsafe name)
    kRunVersionCheck = 5,   // the cache cannot be used
    kRunBlockCopy = 6,      // the block could not be stored
    kRunStopped = 7,        // the stop signal came
    kRunCompileFailed = 8,  // the scene did not compile, or could not be published
    kRunRedirect = 9,       // the configuration moved the page to another folder
    kRunObjectFailed = 10,  // a file that the page names could not be fetched
};

class CZorvException : public std::exception {
public:
    CZorvException(int code, std::string message) : code_(code), message_(std::move(message)) {}
    int code() const { return code_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int code_;
    std::string message_;
};

// What a run needs to know, taken from the application when the run starts.
struct UpdateSettings {
    std::string base_url;
    std::string script_name = "zorv.html";
    std::string module_title;
    std::string cache_root;  // GetUpdateCacheRoot() outside tests
    bool use_auth = false;
    std::string user;
    std::string password;
    int proxy_mode = 1;  // 0 direct, 1 the environment's proxy, 2 `proxy`
    std::string proxy;   // "host:port"
    // Redirects of the update configuration this run may still follow (a session allows a few).
    int redirects_left = 3;
    std::chrono::milliseconds connect_timeout{15000};
    std::chrono::milliseconds read_timeout{30000};
    std::uint64_t max_object_bytes = 64ull * 1024 * 1024;
    std::uint64_t max_text_bytes = 4ull * 1024 * 1024;  // page, configuration, text items, pages
};

class CScriptUpdater {
public:
    static constexpr int kInitialScriptVersion = 360;
    static constexpr int kNewestReadableVersion = 500;

    CScriptUpdater(UpdateSettings settings, ProfileStore& profile,
                   CDownloadProgressScreen* progress = nullptr,
                   DownloadProgress* download_progress = nullptr);
    virtual ~CScriptUpdater();
    CScriptUpdater(const CScriptUpdater&) = delete;
    CScriptUpdater& operator=(const CScriptUpdater&) = delete;

    // The base URL with "http://" in front when it has no scheme.
    void Init(const std::string& base_url);
    // One run. Throws CZorvException.
    void Run(DownloadStop& stop);

    // After Run: something new was published.
    bool changed() const { return changed_; }
    // The scene published by this run, "" when nothing was.
    const std::string& new_scene_path() const { return new_scene_path_; }
    // The scene of the newest published version, "" when there is none.
    std::string LatestScenePath() const { return cache_.LatestScenePath(); }
    // The VERSION of the page, when it named one newer than this program reads; kInitialScriptVersion
    // otherwise.
    int script_version() const { return script_version_; }
    // From the configuration: the interval in minutes (0: none given).
    int update_interval() const { return update_interval_; }
    // After kRunRedirect: the new folder and page name.
    const std::string& redirect_base() const { return redirect_base_; }
    const std::string& redirect_script() const { return redirect_script_; }
    // The text-items URLs fetched in order (the position names the local copy).
    const std::vector<std::string>& text_item_urls() const { return text_item_urls_; }

private:
    [[noreturn]] void Fail(int code, int status, const std::string& status_text, const std::string& why);
    CHttpDownloader& Downloader(int mode, std::uint64_t max_bytes);
    void DownloadConfig();
    void DownloadPage();
    void CheckVersion();
    void FetchObjects();
    bool DownloadSizedObject(const std::string& name, const std::string& url);
    bool DownloadTextItem(const std::string& url);
    bool DownloadEmbeddedPage(const std::string& name, const std::string& url);
    // Fetches into the staging folder and tells whether the result differs from the latest version's copy.
    bool FetchAndCompare(const std::string& name, const std::string& url, int mode, std::uint64_t max_bytes,
                         bool* differs);
    bool SameAsLatest(const std::string& name) const;
    void CopyLatestFiles();
    void ThrowIfStopped();

    UpdateSettings settings_;
    ProfileStore& profile_;
    CDownloadProgressScreen* progress_;
    DownloadProgress* download_progress_;
    DownloadStop* stop_ = nullptr;
    VersionCache cache_;
    std::string base_url_;
    std::string staging_;
    std::string config_name_;
    std::string latest_folder_;  // "" when there is no published version
    bool changed_ = false;
    int script_version_ = kInitialScriptVersion;
    int update_interval_ = 0;
    std::string redirect_base_;
    std::string redirect_script_;
    std::string new_scene_path_;
    CScriptReader reader_;
    std::vector<std::string> text_item_urls_;
    CHttpDownloader downloader_;
};

}  // namespace skenvara
