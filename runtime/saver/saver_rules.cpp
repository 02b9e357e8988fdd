/*
 * Decides the runtime's choices from plain inputs: the mode the command line asks for, the
 * credentials to use, when an update is due, how a run starts per player type, and which input
 * ends the saver. Only SaverInputRules keeps state, the mouse's first position. A run's start acts
 * through SaverStarter.
 */
#include "runtime/saver/saver_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/util/text_util.h"

namespace skenvara {

bool MatchCommandLineSwitch(std::string_view word, std::string_view letter) {
    // One leading '-' or '/' is dropped and the rest compared ignoring case, so "/S", "-s" and "s"
    // all match "s".
    if (!word.empty() && (word[0] == '-' || word[0] == '/')) word.remove_prefix(1);
    return EqualsNoCase(word, letter);
}

std::optional<uint64_t> ParseWindowId(std::string_view text) {
    // Twenty characters is the longest 64-bit decimal. A sign or leading space is refused because
    // strtoull would accept it.
    if (text.empty() || text.size() > 20) return std::nullopt;
    const std::string s(text);
    if (s[0] == '-' || s[0] == '+' || s[0] == ' ') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    // Base 0 also takes hex with 0x and octal with a leading 0; trailing text, overflow and the id
    // 0 are refused.
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || end != s.c_str() + s.size() || v == 0) return std::nullopt;
    return v;
}

RuntimeCommand ParseRuntimeCommand(const std::vector<std::string>& args, const char* xscreensaver_window,
                                   uint8_t settings_dialog_byte) {
    RuntimeCommand cmd;
    if (!args.empty()) {
        const std::string& first = args[0];
        if (first == "-root" || first == "--root") {
            cmd.mode = RuntimeMode::Run;
            cmd.root = true;
            // With the daemon's window id given, the saver plays in that window instead of the
            // root; an id that does not parse gives a default RuntimeCommand.
            if (xscreensaver_window && *xscreensaver_window) {
                const auto id = ParseWindowId(xscreensaver_window);
                if (!id) return RuntimeCommand{};
                cmd.window_id = *id;
                cmd.root = false;
            }
            return cmd;
        }
        if (first == "-window-id" || first == "--window-id") {
            const auto id = args.size() >= 2 ? ParseWindowId(args[1]) : std::nullopt;
            if (!id) return RuntimeCommand{};
            cmd.mode = RuntimeMode::Run;
            cmd.window_id = *id;
            return cmd;
        }
    }
    // Only the first two characters count, so "/c:123" selects settings and "/scr" runs.
    const std::string word = args.empty() ? std::string() : args[0].substr(0, 2);
    if (args.empty() || MatchCommandLineSwitch(word, "c")) {
        cmd.mode = RuntimeMode::Settings;
        cmd.show_settings_dialog = settings_dialog_byte == 0;
    } else if (MatchCommandLineSwitch(word, "p")) {
        const auto id = args.size() >= 2 ? ParseWindowId(args[1]) : std::nullopt;
        if (!id) return RuntimeCommand{};
        cmd.mode = RuntimeMode::Preview;
        cmd.window_id = *id;
    } else if (MatchCommandLineSwitch(word, "s")) {
        cmd.mode = RuntimeMode::Run;
        // The daemon may start the "/s" form inside its own window as well.
        if (xscreensaver_window && *xscreensaver_window) {
            // Unlike -root, an unreadable daemon id here is ignored and the saver still runs.
            if (const auto id = ParseWindowId(xscreensaver_window)) cmd.window_id = *id;
        }
    } else if (MatchCommandLineSwitch(word, "a")) {
        cmd.mode = RuntimeMode::Password;
    }
    return cmd;
}

Credentials ResolveAuthorisation(int use_auth, const std::optional<std::string>& profile_user,
                                 const std::optional<std::string>& profile_password,
                                 const ScrSettingsBlock& block) {
    Credentials c;
    // With UseAuth on, each field is the profile's when stored, else the block's. With it off, the
    // block alone decides, and authorisation is on only when its user name is not empty.
    if (use_auth != 0) {
        c.use_authorisation = true;
        c.user_name = profile_user.value_or(block.user_name);
        c.password = profile_password.value_or(block.password);
    } else {
        c.use_authorisation = !block.user_name.empty();
        c.user_name = block.user_name;
        c.password = block.password;
    }
    return c;
}

bool IsUpdateExpired(int64_t now, int64_t last_update, int interval_minutes) {
    // Whole minutes, truncated: 119 seconds since the last update count as 1, so an interval of 2
    // is not yet expired.
    return (now - last_update) / 60 >= interval_minutes;
}

bool IsUpdateDue(const UpdateTiming& t) {
    // While the download screen waits, a started run is retried after retry_seconds whatever the
    // interval. Otherwise the later of the last update and last start counts: start 4000, now
    // 4500, interval 10 gives 8 minutes, not due.
    if (t.waiting_for_scene && t.last_start != 0 && t.now - t.last_start >= t.retry_seconds) return true;
    return IsUpdateExpired(t.now, std::max(t.last_update, t.last_start), t.interval_minutes);
}

namespace {

int LoadedOrDownloadFirst(SaverStarter& s, bool loaded) {
    return loaded ? 2 : s.StartSaverDownloadFirst();
}

}  // namespace

int RunBuiltInPlayer(SaverStarter& s, const RunStartContext& c) {
    if (!c.no_update && c.always_check && c.expired) return s.StartSaverDownloadFirst();
    const bool loaded = s.SceneFileExists(c.scene_path) ? s.LoadScript(c.scene_path) : s.LoadScript({});
    return LoadedOrDownloadFirst(s, loaded);
}

int RunTamskPlayer(SaverStarter& s, const RunStartContext& c) {
    if (c.no_update) {
        // With updates off it reports status -100 and still tries the cached scene.
        s.SetProgressStatus(-100, {});
    } else if (c.always_check && c.expired) {
        return s.StartSaverDownloadFirst();
    }
    // No cached scene yet: the load fails and the saver waits for its first download.
    const bool loaded = !c.scene_path.empty() && s.LoadScript(c.scene_path);
    return LoadedOrDownloadFirst(s, loaded);
}

int DecideRunStart(SaverStarter& s, const RunStartContext& c) {
    switch (c.player_type) {
        case 0:
            return RunBuiltInPlayer(s, c);
        case 1:
            return RunTamskPlayer(s, c);
        case 2:
        case 3:
            return s.LoadScript({}) ? 2 : 0;
        default:
            return 0;
    }
}

bool ExitConditionCloses(ExitCondition condition, int player_type, const ExitProfile& p) {
    // Type 3 closes on a key only, whatever the profile says.
    if (player_type == 3) return condition == ExitCondition::KeyDown;
    int own = 0;
    switch (condition) {
        case ExitCondition::MouseMove:
            own = p.mouse_move;
            break;
        case ExitCondition::ButtonDown:
            own = p.button_down;
            break;
        case ExitCondition::DoubleClick:
            own = p.double_click;
            break;
        case ExitCondition::KeyDown:
            own = p.key_down;
            break;
    }
    return p.standard == 1 || own == 1;
}

bool SaverInputRules::OnMouseMove(int x, int y) {
    // The first move only records the position; later moves close only when they leave it, by any
    // distance.
    if (ref_x_ == -1 && ref_y_ == -1) {
        ref_x_ = x;
        ref_y_ = y;
        return false;
    }
    if (x == ref_x_ && y == ref_y_) return false;
    return ExitConditionCloses(ExitCondition::MouseMove, player_type_, profile_);
}

SaverInputRules::KeyResult SaverInputRules::OnKeyDown(int vk, int exit_key_mode) const {
    KeyResult r;
    const bool url_key = vk == kVkReturn || vk == kVkF12 || vk == kVkSpace;
    // Mode 0 takes the URL on Return, 1 on F12, 2 on Space and 3 on any of them; other modes never
    // do.
    r.take_exit_url = (exit_key_mode == 0 && vk == kVkReturn) || (exit_key_mode == 1 && vk == kVkF12) ||
                      (exit_key_mode == 2 && vk == kVkSpace) || (exit_key_mode == 3 && url_key);
    r.close = ExitConditionCloses(ExitCondition::KeyDown, player_type_, profile_);
    // Escape closes by its own setting even when key presses in general do not.
    if (!r.close && vk == kVkEscape && profile_.escape == 1) r.close = true;
    return r;
}

bool SaverInputRules::OnSysKeyDown(int vk) const {
    // A system F4 never closes here; other system keys follow the key-down rule.
    if (vk == kVkF4) return false;
    return ExitConditionCloses(ExitCondition::KeyDown, player_type_, profile_);
}

std::string GetUrlFolder(std::string_view url) {
    const size_t a = url.rfind('/');
    const size_t d = url.rfind('.');
    if (d == std::string_view::npos || a == std::string_view::npos || a >= d || a < 8)
        return std::string(url);
    return std::string(url.substr(0, a));
}

}  // namespace skenvara
