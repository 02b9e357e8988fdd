#pragma once
// The make step that writes a screen saver file: a copy of the runtime program, the project's scene and
// the settings block with its offset and the settings-dialog byte (the layout is in
// saver_file/scr_payload.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "make/script_format.h"
#include "saver_file/scr_payload.h"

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
    uint8_t scr_settings = 0;   // the builder's "SCRSettings" value, low byte
    bool custom_image = false;  // the builder's "CustomImage": put the user's logo into the runtime
    bool custom_icon = false;   // the builder's "CustomIcon": put the user's icon into the programs
};

// The progress dialog of a make run, as the make step drives it.
class MakeProgress {
public:
    virtual ~MakeProgress() = default;
    virtual void SetStatus(std::string_view text) = 0;
    virtual void Step() {}
    // Hides and destroys the dialog after a failure.
    virtual void Close() {}
    // True once the user asked to stop: a step then ends before its next part, silently, and leaves no
    // partial file. May be asked from the thread that runs the steps.
    virtual bool cancelled() const { return false; }
};

// The whole record of a Make run: what the screen saver file records, and which files the run makes and
// what it does with them afterwards.
struct MakeSettings : ScrMakeSettings {
    bool generate_scr = true;   // the screen saver file
    bool generate_exe = false;  // the installer file
    bool generate_src = true;   // the Internet files
    bool v4_mode = false;       // the Internet files in the version 4.0 format
    std::string script_name;    // set by the Internet-files step
    bool rename = false;        // object files named after the screen saver file
    bool install = false;       // install the screen saver for this user
    bool upload = true;         // upload the Internet files
};

// The scene a Make run starts from, as the builder's scene list offers it.
class SceneToMake {
public:
    virtual ~SceneToMake() = default;
    // Saves the scene as the File Save command does and returns its path; "" when the save was cancelled.
    virtual std::string SaveForMake() = 0;
    // The scene checks; false after the user has been shown what is wrong.
    virtual bool CheckScene() = 0;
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
    // The installer program that an installer file starts with.
    void SetInstallerPath(std::string path) { installer_path_ = std::move(path); }

    // Writes "<local folder>/<file title>.scr". The file is built under a temporary name in that folder
    // and renamed into place only when it is whole, so a failed make leaves no partial file and keeps an
    // older one. Messages go through the notifier; `progress` may be null. `made_path` receives the path.
    bool MakeScr(MakeProgress* progress, const ScrMakeSettings& settings, std::string* made_path = nullptr);
    // Writes "<local folder>/<file title>.run": the installer program followed by the screen saver file
    // that MakeScr writes, byte for byte (its block offset counts from the runtime program), with that
    // file's CRC-32 in the installer's slot (SealInstallerFile), under a temporary name and renamed when
    // whole, as MakeScr.
    bool MakeInstaller(MakeProgress* progress, const ScrMakeSettings& settings,
                       std::string* made_path = nullptr);

    // Saves the scene; when it has no path afterwards tells the user "You have to save the scene." and
    // returns false; otherwise the scene's path becomes the project path and the scene checks decide.
    bool PrepareScene(SceneToMake& view);
    // The presentation savers' one-step make: "<title>.scr" and "<title>.run" beside the project, player
    // type 3 with no updates and no URL, the project always in the file. Only the logo, icon and
    // settings-dialog choices of `branding` are used. Each file is whole or absent; true when both were made.
    bool QuickMake(const ScrMakeSettings& branding);

    // Writes the runtime program (its ELF image, without anything appended to it) to `path`: a new file
    // when `create`, else appended. 1 done, -1 runtime not found or empty, -2 runtime unreadable or not a
    // program, -3 file error.
    int WriteRuntimeImage(const std::string& path, bool create);
    // Appends the reserved word 0 and the project file's bytes. 1 done, -1 project unreadable, -2 file error,
    // -3 a scene that the screen saver would refuse to start with (its loading checks, the same code;
    // scene_refusal() is the message that says why).
    int AppendProjectFile(const std::string& path);
    const std::string& scene_refusal() const { return scene_refusal_; }
    // Writes the installer program (its ELF image) to a new file at `path`. 1 done, -1 installer not found
    // or empty, -2 installer unreadable or not a program, -5 file error.
    int WriteInstallerImage(const std::string& path);
    // Appends the libraries that the screen saver needs and a system may lack (make/install/
    // carried_libraries.h), as this system has them, for the scene of the project. False with a reason
    // when the runtime program cannot tell them or one is missing here.
    bool AppendCarriedLibraries(const std::string& path, const ScrMakeSettings& settings, std::string* error);
    // Appends the settings block at P = the file's length, then P - `subtract` and the settings byte.
    static bool WriteSettingsBlock(const std::string& path, const ScrMakeSettings& settings,
                                   uint64_t subtract);

    // The user's logo (CustomLogoPath) into the slot of the program that starts at `position` in the file
    // at `path`. Only a bitmap file that fits the slot byte for byte is taken (FitsLogoSlot); when it is
    // missing or does not fit, or the program has no logo in its slot, the file stays as it was.
    // 1 done, -1 not done, and `why` names the file at fault and what is wrong.
    static int PatchCustomImage(const std::string& path, uint64_t position, std::string* why = nullptr);
    // The 16-colour 32 x 32 and 16 x 16 images of the user's icon file (CustomIconPath) into the slot of
    // the program at `position`; an icon file with only one of them replaces only that one. When the
    // file is missing or damaged, holds neither image, or an image does not fit the slot (FitsIconSlot),
    // the file stays as it was. 1 done, 0 not done, and `why` as above.
    static int PatchCustomIcon(const std::string& path, uint64_t position, std::string* why = nullptr);
    // The two patches as a make step runs them: a failure is reported to the user, once for each art
    // file in the life of this maker (one make), and the make goes on with the program's own logo or
    // icons.
    void InsertCustomImage(const std::string& path, uint64_t position);
    void InsertCustomIcon(const std::string& path, uint64_t position);

private:
    std::string project_path_;
    std::string runtime_path_;
    std::string installer_path_;
    std::string scene_refusal_;
    bool logo_reported_ = false;
    bool icon_reported_ = false;
};

}  // namespace skenvara
