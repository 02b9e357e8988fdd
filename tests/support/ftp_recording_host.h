#pragma once
// Records what the FTP client (and an upload run, with FtpUploadHost as `Base`) shows: the status lines as
// they come, the notes as values, and each file's last progress. Thread-safe: the client may run on a
// thread of the test's own.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ftp/ftp_client.h"

namespace skenvara::test {

template <class Base = FtpClientHost>
class RecordingFtpHost : public Base {
public:
    void AppendStatus(const std::string& text) override {
        std::lock_guard lock(mutex_);
        status_ += text + "\n";
    }
    void ShowNote(const FtpNote& note) override {
        std::lock_guard lock(mutex_);
        notes_.push_back(note);
        status_ += "[note " + std::to_string(static_cast<int>(note.kind)) + "] " + note.subject + "\n";
    }
    void SetFileProgress(int percent, const std::string& name) override {
        std::lock_guard lock(mutex_);
        if (percent < 0 || percent > 100) bad_percent = true;
        if (!name.empty()) last_percent[name] = percent;
    }

    // Status lines and notes in the order they came.
    std::string status() const {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::vector<FtpNote> notes() const {
        std::lock_guard lock(mutex_);
        return notes_;
    }
    size_t CountNotes(FtpNoteKind kind) const {
        const auto all = notes();
        return static_cast<size_t>(
            std::count_if(all.begin(), all.end(), [kind](const FtpNote& n) { return n.kind == kind; }));
    }
    bool HasNote(const FtpNote& note) const {
        const auto all = notes();
        return std::find(all.begin(), all.end(), note) != all.end();
    }

    std::map<std::string, int> last_percent;
    bool bad_percent = false;

protected:
    mutable std::mutex mutex_;

private:
    std::string status_;
    std::vector<FtpNote> notes_;
};

}  // namespace skenvara::test
