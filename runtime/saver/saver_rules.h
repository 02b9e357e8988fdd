#pragma once
// The runtime's decisions, free of any window system: which mode a command line asks for, whose
// credentials the update run sends, whether the update interval has passed, how each player type starts,
// and when input ends the saver. The Qt program feeds them events and acts on the answers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "saver_file/scr_payload.h"

namespace skenvara {

// Skips one leading "-" or "/" of `word` and compares the rest with `letter`, ignoring ASCII case.
bool MatchCommandLineSwitch(std::string_view word, std::string_view letter);

enum class RuntimeMode {
    Settings,  // the settings dialog (or nothing, when the settings-dialog byte is set)
    Preview,   // a child of the window `window_id`
    Run,       // full screen, or inside `window_id` when it is nonzero (the X11 screen saver daemons)
    Password,  // change of the saver password: the screen locker owns passwords here
    Quit,
};

struct RuntimeCommand {
    RuntimeMode mode = RuntimeMode::Quit;
    bool show_settings_dialog = false;
    uint64_t window_id = 0;  // Preview, or Run inside a foreign window
    bool root = false;       // "-root" without a window: draw on the root window
};

// Reads the arguments after the program name. The word is the first two characters of the first argument
// ("/c:1234" is "/c"); besides the four letters, "-root"/"--root" and "-window-id N"/"--window-id N" run
// inside a window that the screen saver daemon owns (`xscreensaver_window`, the daemon's environment
// variable, in decimal or 0x hex, names it when given). A missing or malformed window number quits.
RuntimeCommand ParseRuntimeCommand(const std::vector<std::string>& args, const char* xscreensaver_window,
                                   uint8_t settings_dialog_byte);

// A window number in decimal, or hex with a 0x prefix; nullopt when it is not a whole number above 0.
std::optional<uint64_t> ParseWindowId(std::string_view text);

struct Credentials {
    bool use_authorisation = false;
    std::string user_name;
    std::string password;
    bool operator==(const Credentials&) const = default;
};

// `UseAuth` nonzero: authorisation on, with the profile's user name and password where they are set and
// the block's otherwise. `UseAuth` 0: on exactly when the block names a user, with the block's values.
Credentials ResolveAuthorisation(int use_auth, const std::optional<std::string>& profile_user,
                                 const std::optional<std::string>& profile_password,
                                 const ScrSettingsBlock& block);

// Whole minutes since the last update check have reached the interval.
bool IsUpdateExpired(int64_t now, int64_t last_update, int interval_minutes);

// What the saver window's update timer knows when it ticks (times in seconds since 1970).
struct UpdateTiming {
    int64_t now = 0;
    int64_t last_update = 0;  // the profile's LastUpdate
    int64_t last_start = 0;   // when the window last started a run; 0 for none
    int interval_minutes = 0;
    bool waiting_for_scene = false;  // the download screen is up: nothing else is shown
    int retry_seconds = 60;
};
// Whether the tick starts a run: once the interval has passed since the later of the last update and the
// last run started, so that a run that could not reach the server is tried again at the next update
// time; and, while the download screen waits, also retry_seconds after the last run started. (A run that
// completed wrote a later LastUpdate; one that failed otherwise is refused by the controller.)
bool IsUpdateDue(const UpdateTiming& timing);

// What run mode asks of the program while it decides how to start a player type.
class SaverStarter {
public:
    virtual ~SaverStarter() = default;
    virtual bool SceneFileExists(const std::string& path) = 0;
    // Loads the scene at `path`, or the one appended to the program's own file for an empty path.
    virtual bool LoadScript(const std::string& path) = 0;
    // Starts the saver in the download-first mode; 1 on success, 0 on failure.
    virtual int StartSaverDownloadFirst() = 0;
    virtual void SetProgressStatus(int code, const std::string& text) = 0;
};

struct RunStartContext {
    int player_type = 0;
    bool no_update = false;     // UpdateStatus 1: never download
    bool always_check = false;  // from the settings block
    bool expired = false;
    std::string scene_path;  // the cached scene of the latest update
};

// Results: 2 a scene is loaded (start the saver normally); 1 the saver started in download-first mode;
// 0 end the program.
int RunBuiltInPlayer(SaverStarter& s, const RunStartContext& c);
int RunTamskPlayer(SaverStarter& s, const RunStartContext& c);
int DecideRunStart(SaverStarter& s, const RunStartContext& c);

// Exit-condition profile values (1 = on).
struct ExitProfile {
    int standard = 1;
    int mouse_move = 0;
    int button_down = 0;
    int double_click = 0;
    int key_down = 0;
    int escape = 0;
};

enum class ExitCondition { MouseMove, ButtonDown, DoubleClick, KeyDown };

// Windows virtual-key numbers; the window maps its toolkit's keys onto them.
constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;
constexpr int kVkSpace = 32;
constexpr int kVkF4 = 115;
constexpr int kVkF12 = 123;

// Player type 3 closes on keys only, whatever the profile; other types close when `Standard` is 1 or the
// condition's own value is 1.
bool ExitConditionCloses(ExitCondition condition, int player_type, const ExitProfile& profile);

// The saver window's input rules, with the one piece of state they need: the first mouse position.
class SaverInputRules {
public:
    SaverInputRules(int player_type, ExitProfile profile) : player_type_(player_type), profile_(profile) {}

    // Each returns true when the saver is to close.
    bool OnMouseMove(int x, int y);
    bool OnButtonDown() const {
        return ExitConditionCloses(ExitCondition::ButtonDown, player_type_, profile_);
    }
    bool OnDoubleClick() const {
        return ExitConditionCloses(ExitCondition::DoubleClick, player_type_, profile_);
    }
    struct KeyResult {
        bool close = false;
        bool take_exit_url = false;  // the exit URL becomes the one opened at exit
    };
    KeyResult OnKeyDown(int vk, int exit_key_mode) const;
    // Alt with a key: Alt+F4 is swallowed, other keys test KeyDown.
    bool OnSysKeyDown(int vk) const;
    // After a refused close: the next small movement from here must not close at once.
    void SetMouseReference(int x, int y) {
        ref_x_ = x;
        ref_y_ = y;
    }

private:
    int player_type_;
    ExitProfile profile_;
    int ref_x_ = -1;
    int ref_y_ = -1;
};

// The URL without its file name: the URL before its last "/" when a "." follows that "/" and the "/"
// lies at position 8 or later; otherwise the whole URL.
std::string GetUrlFolder(std::string_view url);

}  // namespace skenvara
