/*
 * Runs one update into a fresh staging folder. It downloads the configuration and the script page,
 * checks the page's object list and seeds the folder with the latest published version's files. It
 * then fetches each listed object, and only when something differs does it compile the scene and
 * publish the folder as a new version. Every failure leaves through Fail, which throws
 * CZorvException with a run code, so the run ends at its first problem. changed_ starts false and
 * is set by CheckVersion and by any fetched file that differs from the latest version. An
 * unpublished staging folder is removed by the next Run or by the destructor.
 */
#include "runtime/update/script_updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/byte_buffer.h"
#include "platform/file_io.h"
#include "platform/http/http_client.h"
#include "platform/util/path_util.h"
#include "platform/util/text_util.h"
#include "runtime/profile_keys.h"
#include "runtime/saver/progress_screen.h"
#include "runtime/saver/saver_rules.h"
#include "runtime/scene_compiler.h"
#include "runtime/update_config_file.h"

namespace skenvara {

namespace {

// The same name CHttpDownloader saves the script page under.
constexpr char kPageFile[] = "temp.html";
// object_sizes entries equal to these mark an item kind instead of a size. Positive entries are
// sizes, and every other value fetches nothing.
constexpr int kTextItemKind = -100;
constexpr int kEmbeddedPageKind = -110;

std::string TextFileName(size_t position) {
    char name[32];
    // Position 7 gives "TextFile007.html"; positions above 999 get more digits.
    std::snprintf(name, sizeof name, "TextFile%03d.html", static_cast<int>(position));
    return name;
}

bool SameFileContents(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // lstat is used, so a symlink is never a regular file and compares as different. Different
    // sizes are different without reading anything.
    if (::lstat(a.c_str(), &sa) != 0 || ::lstat(b.c_str(), &sb) != 0) return false;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
    // Hard links made by CopyLatestFiles are the same inode and match without reading.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    const int fa = ::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    char ba[65536], bb[65536];
    // Compares block by block. Either file failing to open, a read error or reads of unequal
    // length count as different.
    while (same) {
        const ssize_t na = ::read(fa, ba, sizeof ba);
        const ssize_t nb = ::read(fb, bb, sizeof bb);
        if (na < 0 || na != nb)
            same = false;
        else if (na == 0)
            break;
        else
            same = std::memcmp(ba, bb, static_cast<size_t>(na)) == 0;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

}  // namespace

CScriptUpdater::CScriptUpdater(UpdateSettings settings, ProfileStore& profile,
                               CDownloadProgressScreen* progress, DownloadProgress* download_progress)
    : settings_(std::move(settings)),
      profile_(profile),
      progress_(progress),
      download_progress_(download_progress),
      cache_(settings_.cache_root, settings_.module_title) {}

CScriptUpdater::~CScriptUpdater() {
    // Whatever did not get published goes; a published staging folder has been renamed away.
    if (!staging_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(staging_, ec);
    }
}

void CScriptUpdater::Init(const std::string& base_url) {
    base_url_ = base_url.empty() ? std::string() : CHttpDownloader::NormaliseUrl(base_url);
    while (base_url_.size() > 8 && base_url_.ends_with('/')) base_url_.pop_back();
}

void CScriptUpdater::Fail(int code, int status, const std::string& status_text, const std::string& why) {
    // A status of 0 leaves the progress screen's status as it was. Fail never returns.
    if (progress_ && status != 0) progress_->SetStatus(status, status_text);
    throw CZorvException(code, why);
}

void CScriptUpdater::ThrowIfStopped() {
    if (stop_ && stop_->IsSet()) Fail(kRunStopped, 0, {}, "stopped");
}

CHttpDownloader& CScriptUpdater::Downloader(int mode, std::uint64_t max_bytes) {
    // The single downloader_ is fully reconfigured on every call. Each step therefore gets its own
    // mode and byte limit, and its target is the staging_ of that moment, which must already be
    // set.
    CHttpDownloader& d = downloader_;
    d.SetCredentials(settings_.use_auth, settings_.user, settings_.password);
    d.SetProxy(settings_.proxy_mode, settings_.proxy);
    d.SetBaseUrl(base_url_);
    d.SetTargetFolder(staging_);
    d.SetStop(stop_);
    d.SetProgress(download_progress_);
    d.SetTimeouts(settings_.connect_timeout, settings_.read_timeout);
    d.SetMaxBytes(max_bytes);
    d.SetMode(mode);
    d.SetStatusListener([this](int status, const std::string& url) {
        if (progress_) progress_->SetStatus(status, url);
    });
    return d;
}

void CScriptUpdater::Run(DownloadStop& stop) {
    // The results are cleared before anything can throw, so after a failure no result of an
    // earlier run remains.
    stop_ = &stop;
    changed_ = false;
    new_scene_path_.clear();
    redirect_base_.clear();
    redirect_script_.clear();
    if (progress_) {
        progress_->SetStatus(0, {});
        progress_->object_count = 0;
        progress_->object_number = 0;
    }
    if (base_url_.empty()) Fail(kRunNoPage, -1, {}, "no update URL");

    if (!staging_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(staging_, ec);
    }
    std::string why;
    // A new staging folder per run; the one left by a previous run is removed first.
    staging_ = cache_.MakeStagingFolder(&why);
    if (staging_.empty()) Fail(kRunVersionCheck, 0, {}, why);

    DownloadConfig();
    DownloadPage();

    const std::string page = staging_ + "/" + kPageFile;
    if (reader_.ExtractBlock(page, staging_ + "/" + cache_.BlockFileName()) != ScriptStatus::Ok)
        Fail(kRunNoBlock, -2, {}, "the page holds no block");
    reader_.SplitStatements();
    const ScriptStatus objects = reader_.CollectObjects();
    if (objects != ScriptStatus::Ok) {
        // Only a version newer than this program can read is kept in script_version_. Other object
        // list errors leave it unchanged.
        if (objects == ScriptStatus::BadVersion && reader_.script_version() > kNewestReadableVersion)
            script_version_ = reader_.script_version();
        Fail(kRunBadObjects, -4, {}, "the page's object list is not usable");
    }
    // Every name the server chose is checked here, once: it must be a plain name that cannot clash with
    // the files the run itself writes.
    for (const std::string& escaped : reader_.object_names) {
        std::string name;
        if (!UnescapeScriptText(escaped, name)) Fail(kRunBadObjects, -4, {}, "bad escape in an object name");
        // This stops an object from overwriting files the run itself writes: the scene, the block,
        // the page, the configuration and dot-named files such as the downloader's temporary ones.
        const bool reserved = name == cache_.SceneFileName() || name == cache_.BlockFileName() ||
                              name == kPageFile || name == config_name_ || name.starts_with(".");
        if (!CHttpDownloader::IsPlainFileName(name) || reserved)
            Fail(kRunBadObjects, -4, {}, "object name \"" + name + "\" is not allowed");
    }

    CheckVersion();
    ThrowIfStopped();
    FetchObjects();
    if (!changed_) return;  // the staging folder goes with the updater

    CSceneCompiler compiler(reader_, staging_, text_item_urls_);
    std::string error;
    const std::string scene = staging_ + "/" + cache_.SceneFileName();
    if (!compiler.Compile(scene, &error)) {
        if (compiler.script_version() > kNewestReadableVersion) script_version_ = compiler.script_version();
        Fail(kRunCompileFailed, 0, {}, "the scene does not compile: " + error);
    }
    ThrowIfStopped();
    // The page and the configuration were only needed by this run.
    ::unlink((staging_ + "/" + kPageFile).c_str());
    if (!config_name_.empty()) ::unlink((staging_ + "/" + config_name_).c_str());
    int number = -1;
    // Publish takes the staging folder as version `number`. staging_ is cleared so that the
    // destructor does not remove the published files.
    if (!cache_.Publish(staging_, &number, &error)) Fail(kRunCompileFailed, 0, {}, error);
    staging_.clear();
    new_scene_path_ = cache_.VersionFolder(number) + "/" + cache_.SceneFileName();
}

void CScriptUpdater::DownloadConfig() {
    const std::string& script = settings_.script_name;
    // The script name's title part plus "_config." plus its extension: title "zorv" and extension
    // "html" give "zorv_config.html". A name that is not plain skips the configuration.
    const std::string name = GetFileTitlePart(script) + "_config." + GetFileExtension(script, false);
    if (!CHttpDownloader::IsPlainFileName(name)) return;
    config_name_ = name;
    CHttpDownloader& d = Downloader(CHttpDownloader::kTextFile, settings_.max_text_bytes);
    try {
        // notify is false, so any answer's body is saved. Only a stop or a network failure ends
        // the run.
        d.Download(name, JoinUrl(base_url_, name), false);
    } catch (const CDownloadException& e) {
        if (e.code() == CDownloadException::kStopped) Fail(kRunStopped, 0, {}, "stopped");
        Fail(kRunInternetError, 0, {}, "configuration: " + e.message());
    }
    // A redirect that a later configuration no longer names must not linger in the profile.
    profile_.Set(profile::kRedirectValue, "");
    // An unparsable configuration keeps the default interval and, after the line above, no
    // redirect.
    if (!CUpdateConfigFile(staging_ + "/" + name).Parse(profile_)) return;
    const int minutes = GetUpdateIntervalMinutes(profile_);
    if (minutes > 0) update_interval_ = minutes;
    std::string redirect = GetRedirectValue(profile_);
    if (redirect.empty()) return;
    redirect = CHttpDownloader::NormaliseUrl(redirect);
    const std::string folder = GetUrlFolder(redirect);
    // A redirect into the folder already in use is ignored, so it cannot loop on itself.
    if (folder == GetUrlFolder(base_url_)) return;
    // Only within the origin the screen saver was made for (so never from https to http), and only a few
    // times per session, so that two configurations pointing at each other cannot keep the saver busy.
    const auto from = ParseUrlOrigin(base_url_);
    const auto to = ParseUrlOrigin(folder);
    if (!from || !to || !(*from == *to) || settings_.redirects_left <= 0) return;
    redirect_base_ = folder;
    redirect_script_ = GetUrlFileName(redirect);
    // A redirect URL with no file name uses "zorv.html". The redirect URL is the status text shown
    // on the progress screen.
    if (redirect_script_.empty()) redirect_script_ = "zorv.html";
    Fail(kRunRedirect, -6, redirect, "redirected to " + redirect);
}

void CScriptUpdater::DownloadPage() {
    CHttpDownloader& d = Downloader(CHttpDownloader::kScriptPage, settings_.max_text_bytes);
    std::string last_error;
    // The script name is tried first, then the base folder itself. Only an HTTP status failure
    // moves on to the next name. A stop or a network failure ends the run at once.
    for (const std::string& name : {settings_.script_name, std::string()}) {
        try {
            d.Download(name, {}, true);
            return;
        } catch (const CDownloadException& e) {
            if (e.code() == CDownloadException::kStopped) Fail(kRunStopped, 0, {}, "stopped");
            if (e.code() == CDownloadException::kInternet)
                Fail(kRunInternetError, 0, {}, "page: " + e.message());
            last_error = e.message();
        }
    }
    Fail(kRunNoPage, -1, {}, "page: " + last_error);
}

void CScriptUpdater::CheckVersion() {
    // A negative count means no version is published yet.
    if (cache_.ScanVersionFolders(&latest_folder_) < 0) {
        latest_folder_.clear();
        changed_ = true;  // nothing published yet: whatever this run fetches is new
        return;
    }
    CopyLatestFiles();
    // A block that differs from the latest version's means the page changed even if every object
    // stays the same.
    if (!SameAsLatest(cache_.BlockFileName())) changed_ = true;
}

bool CScriptUpdater::SameAsLatest(const std::string& name) const {
    // With no latest version, every fetched file counts as different.
    if (latest_folder_.empty()) return false;
    return SameFileContents(staging_ + "/" + name, latest_folder_ + "/" + name);
}

void CScriptUpdater::CopyLatestFiles() {
    // The staging folder starts as the latest version: files that are still current are hard links (or
    // copies where links cannot be made), and a download replaces a link by rename, never writing through
    // it into the published version.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(latest_folder_, ec)) {
        const std::string name = entry.path().filename();
        // is_regular_file follows links, so is_symlink is needed to skip a symlink to a regular
        // file. The scene and block are skipped because this run writes its own.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        if (name == cache_.SceneFileName() || name == cache_.BlockFileName() || name.starts_with("."))
            continue;
        const std::string from = latest_folder_ + "/" + name, to = staging_ + "/" + name;
        if (::link(from.c_str(), to.c_str()) != 0) {
            // A copy keeps the source's modification time so that IsUnchanged still compares it
            // with the server's time.
            std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
            struct stat st {};
            if (!ec && ::stat(from.c_str(), &st) == 0) {
                const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
                ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
            }
        }
    }
}

void CScriptUpdater::FetchObjects() {
    text_item_urls_.clear();
    const size_t count = reader_.object_names.size();
    if (progress_) {
        // Text items are not counted. For the list [object, text, object] the objects are numbered
        // 1 and 2 (index 2 + 1 - 1 text seen).
        progress_->object_count = static_cast<int>(count) - reader_.text_objects;
        progress_->object_number = 0;
    }
    int text_seen = 0;
    for (size_t i = 0; i < count; ++i) {
        std::string name, url;
        UnescapeScriptText(reader_.object_names[i], name);  // checked when the list was read
        const std::string& raw_url = reader_.object_urls[i];
        if (!UnescapeScriptText(raw_url, url)) url = raw_url;
        const int kind = reader_.object_sizes[i];
        if (kind == kTextItemKind) {
            ++text_seen;
        } else if (progress_) {
            progress_->object_size = std::max(0, kind);
            progress_->object_number = static_cast<int>(i) + 1 - text_seen;
        }
        bool ok = true;
        if (kind == kTextItemKind) {
            bool known = false;
            // Text items are deduplicated by their raw URL. Each new URL is stored before
            // DownloadTextItem runs, which derives the file name from its position.
            for (const std::string& u : text_item_urls_) known = known || u == raw_url;
            if (!known) {
                text_item_urls_.push_back(raw_url);
                ok = DownloadTextItem(url);
            }
        } else if (kind == kEmbeddedPageKind) {
            // An embedded page is fetched from the base URL plus its name; the listed URL is not
            // used.
            ok = DownloadEmbeddedPage(name, JoinUrl(base_url_, name));
        } else if (kind > 0) {
            ok = DownloadSizedObject(name, CHttpDownloader::NormaliseUrl(url));
        }
        // The stop check comes before the failure check, so a stopped download ends as
        // kRunStopped, not kRunObjectFailed.
        ThrowIfStopped();
        // A scene built without one of its files would not be the scene the page describes.
        if (!ok) Fail(kRunObjectFailed, 0, {}, "\"" + name + "\" could not be fetched");
    }
}

bool CScriptUpdater::FetchAndCompare(const std::string& name, const std::string& url, int mode,
                                     std::uint64_t max_bytes, bool* differs) {
    CHttpDownloader& d = Downloader(mode, max_bytes);
    try {
        // Any download exception, a stop included, gives false here. The caller then tells a stop
        // apart by checking the flag.
        d.Download(name, url, true);
    } catch (const CDownloadException&) {
        return false;
    }
    // Compared as stored (text items without their line ends), so that an unchanged file is unchanged.
    *differs = !SameAsLatest(name);
    return true;
}

bool CScriptUpdater::DownloadSizedObject(const std::string& name, const std::string& url) {
    const std::string local = staging_ + "/" + name;
    struct stat st {};
    // A regular file here is one linked or copied from the latest version. An unchanged server
    // file keeps it and changes nothing. Otherwise the server's size, capped at INT32_MAX, is
    // shown before the download.
    if (::lstat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        CHttpDownloader& d = Downloader(CHttpDownloader::kObject, settings_.max_object_bytes);
        if (d.IsUnchanged(url, size, st.st_mtim.tv_sec)) return true;
        if (progress_) progress_->object_size = static_cast<int>(std::min<std::uint64_t>(size, INT32_MAX));
    }
    bool differs = true;
    if (!FetchAndCompare(name, url, CHttpDownloader::kObject, settings_.max_object_bytes, &differs))
        return false;
    if (differs) changed_ = true;
    return true;
}

bool CScriptUpdater::DownloadTextItem(const std::string& url) {
    // Called right after the URL was stored, so this is that URL's position: the third distinct
    // text URL becomes TextFile002.html.
    const std::string name = TextFileName(text_item_urls_.size() - 1);
    bool differs = true;
    if (!FetchAndCompare(name, url, CHttpDownloader::kTextFile, settings_.max_text_bytes, &differs))
        return false;
    if (differs) changed_ = true;
    return true;
}

bool CScriptUpdater::DownloadEmbeddedPage(const std::string& name, const std::string& url) {
    bool differs = true;
    // kPageFile mode keeps line ends, since only the script page and text files are stored without
    // them.
    if (!FetchAndCompare(name, url, CHttpDownloader::kPageFile, settings_.max_text_bytes, &differs))
        return false;
    if (differs) changed_ = true;
    return true;
}

}  // namespace skenvara
