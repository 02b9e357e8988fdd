#pragma once
// What the download-first screen shows: the counters that the update run sets, the status it reports,
// and the texts and bar lengths made from them. The window paints them; the update run writes the
// counters from its own thread, so they are atomics (a stale value only shows a moment late).
#include <atomic>
#include <mutex>
#include <string>

namespace skenvara {

class CDownloadProgressScreen {
public:
    static constexpr int kBarWidth = 600;
    static constexpr int kBarHeight = 40;
    // The status of a run that could not reach the server (it is tried again).
    static constexpr int kStatusUnreachable = -7;

    std::atomic<int> object_count{0};
    std::atomic<int> object_number{0};  // 1-based; 0 before the first object
    std::atomic<int> bytes_downloaded{0};
    std::atomic<int> object_size{0};

    void SetStatus(int code, const std::string& text);
    int status_code() const;

    static const char* TitleText() { return "Downloading screen saver data"; }
    static const char* SubtitleText() { return "Please wait..."; }
    std::string PercentText() const;
    std::string ObjectText() const;
    // The red status line; "" when there is none to show.
    std::string StatusText() const;
    // Filled lengths of the object bar and the byte bar, 0..600.
    int ObjectBarLength() const;
    int ByteBarLength() const;

private:
    mutable std::mutex mutex_;
    int status_code_ = 0;
    std::string status_text_;
};

}  // namespace skenvara
