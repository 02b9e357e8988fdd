#pragma once
// The make step that writes a screen saver file: a copy of the runtime program, the project's scene and
// the settings block with its offset and the settings-dialog byte (the layout is in
// runtime/saver/scr_payload.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "make/script_format.h"
#include "runtime/saver/scr_payload.h"

namespace skenvara {

// The Make dialog's choices that the screen saver file records.
struct ScrMakeSettings {
    std::string file_name;     // the screen saver's name; the extension is replaced by ".scr"
    std::string local_folder;  // where the file goes
    int ss_type = 2;           // player type 0..3
    bool always_check = false;
    int interval_type = 0;  // 0 minutes, 1 hours, 2 days
    int interval = 0;
    std::string url;  // the screen saver's web address
    bool use_http_auth = false;
    std::string user_name;
    std::string password;
    uint8_t scr_settings = 0;  // the builder's "SCRSettings" value, low byte
};

// The progress dialog of a make run, as the make step drives it.
class MakeProgress {
public:
    virtual ~MakeProgress() = default;
    virtual void SetStatus(std::string_view text) = 0;
    virtual void Step() {}
    // Hides and destroys the dialog after a failure.
    virtual void Close() {}
};

// The settings block that `settings` makes.
ScrSettingsBlock MakeScrSettingsBlock(const ScrMakeSettings& settings);

class CScreenSaverMaker {
public:
    virtual ~CScreenSaverMaker() = default;

    // The saved project that is appended, and the runtime program that is copied.
    void SetProjectPath(std::string path) { project_path_ = std::move(path); }
    const std::string& project_path() const { return project_path_; }
    void SetRuntimePath(std::string path) { runtime_path_ = std::move(path); }

    // Writes "<local folder>/<file title>.scr". The file is built under a temporary name in that folder
    // and renamed into place only when it is whole, so a failed make leaves no partial file and keeps an
    // older one. Messages go through the notifier; `progress` may be null. `made_path` receives the path.
    bool MakeScr(MakeProgress* progress, const ScrMakeSettings& settings, std::string* made_path = nullptr);

    // Writes the runtime program (its ELF image, without anything appended to it) to `path`: a new file
    // when `create`, else appended. 1 done, -1 runtime not found or empty, -2 runtime unreadable or not a
    // program, -3 file error.
    int WriteRuntimeImage(const std::string& path, bool create);
    // Appends the reserved word 0 and the project file's bytes. 1 done, -1 project unreadable, -2 file error.
    int AppendProjectFile(const std::string& path);
    // Appends the settings block at P = the file's length, then P - `subtract` and the settings byte.
    static bool WriteSettingsBlock(const std::string& path, const ScrMakeSettings& settings,
                                   uint64_t subtract);

private:
    std::string project_path_;
    std::string runtime_path_;
};

}  // namespace skenvara
