/*
 * Turns the update run's counters and status into the download screen's texts and bar lengths. The
 * counters are atomics read one at a time, so a text may pair values from different moments. The
 * status code and its text change together under the mutex, so StatusText never shows one code
 * with another's text.
 */
#include "runtime/saver/progress_screen.h"

#include <algorithm>
#include <cstdio>

namespace skenvara {

namespace {

// count parts of `total`, scaled to `scale`, truncated and held to 0..scale (a size of 0, or bytes beyond
// the announced size, must not divide by zero or overflow the bar).
int Scaled(int64_t part, int64_t total, int scale) {
    if (total <= 0 || part <= 0) return 0;
    // Object 4 of 10 gives part 3 and 3 * 600 / 10 = 180; 1500 bytes of an announced 1000 give
    // 900, held to 600.
    return static_cast<int>(std::clamp<int64_t>(part * scale / total, 0, scale));
}

}  // namespace

void CDownloadProgressScreen::SetStatus(int code, const std::string& text) {
    std::lock_guard lock(mutex_);
    status_code_ = code;
    status_text_ = text;
}

int CDownloadProgressScreen::status_code() const {
    std::lock_guard lock(mutex_);
    return status_code_;
}

std::string CDownloadProgressScreen::PercentText() const {
    const int count = object_count.load(), number = object_number.load();
    double percent = 0;
    // number - 1 objects are finished: object 4 of 10 reads 30%, and object 1 reads 0%.
    if (count > 0 && number > 1) percent = double(number - 1) / count * 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f%% completed", percent);
    return buf;
}

std::string CDownloadProgressScreen::ObjectText() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "Object %d/%d, size: %d, downloaded %d", object_number.load(),
                  object_count.load(), object_size.load(), bytes_downloaded.load());
    return buf;
}

std::string CDownloadProgressScreen::StatusText() const {
    std::lock_guard lock(mutex_);
    switch (status_code_) {
        case 0:
            return {};
        case -100:
            return "Warning! 'Do not check for updates' option enabled (check SCR settings dialog). No new "
                   "data "
                   "will be downloaded.";
        case kStatusUnreachable:
            return "The server cannot be reached, will try again in a minute";
        case -6:
            return "Redirecting to:" + status_text_ + ", please wait...";
        case -5:
            return "Warning! Update file is missing, will use default.";
        case -4:
            return "Error in script";
        case -3:
            return "Script parsing failed";
        case -2:
            return "Script tags are missing";
        case -1:
            return "Failed to download script file, check remote files";
        default:
            break;
    }
    // Negative codes without their own text show nothing; any positive code is shown with
    // status_text_ as the file name and the code in brackets.
    if (status_code_ < 0) return {};
    return "File: " + status_text_ + " does not exist on server [" + std::to_string(status_code_) + "]";
}

int CDownloadProgressScreen::ObjectBarLength() const {
    // The object being fetched is not yet counted as done, hence number - 1.
    return Scaled(int64_t(object_number.load()) - 1, object_count.load(), kBarWidth);
}

int CDownloadProgressScreen::ByteBarLength() const {
    return Scaled(bytes_downloaded.load(), object_size.load(), kBarWidth);
}

}  // namespace skenvara
