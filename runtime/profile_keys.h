#pragma once
// Every value of the runtime's settings files: its section, its name and its default, each written once
// here. The names are those that every earlier version's files hold, so that they read the same; never
// rename one. The screen saver's own file (one per saver) holds the "Settings" section; the machine
// calibration lies in the file that all the user's savers share, outside any section.
#include <array>

#include "runtime/profile_store.h"

namespace skenvara::profile {

inline constexpr const char kSettings[] = "Settings";

// The exit rules of the settings dialog (1 = on): any input ends the saver under Standard, else only
// the input whose own value is on.
inline constexpr IntSetting kStandard{kSettings, "Standard", 1};
inline constexpr IntSetting kMouseMove{kSettings, "MouseMove", 0};
inline constexpr IntSetting kButtonDown{kSettings, "ButtonDown", 0};
inline constexpr IntSetting kDoubleClick{kSettings, "DoubleClick", 0};
inline constexpr IntSetting kKeyDown{kSettings, "KeyDown", 0};
inline constexpr IntSetting kEscape{kSettings, "Escape", 0};
// The five custom exit conditions in the order of their check boxes.
inline constexpr std::array<const IntSetting*, 5> kCustomExits = {&kMouseMove, &kButtonDown, &kDoubleClick,
                                                                  &kKeyDown, &kEscape};
inline constexpr IntSetting kMute{kSettings, "Mute", 0};

// Updates from the web: 1 = never. The proxy: 0 none, 1 the browser's, 2 the address and port below.
inline constexpr IntSetting kUpdateStatus{kSettings, "UpdateStatus", 0};
inline constexpr IntSetting kProxyStatus{kSettings, "ProxyStatus", 1};
inline constexpr TextSetting kProxyAddress{kSettings, "ProxyAddress"};
inline constexpr IntSetting kProxyPort{kSettings, "ProxyPort", 0};

// HTTP authentication over the settings block's: with UseAuth 0 (or none stored) the block decides. A
// user name or password that is not stored is the block's: read those two with Find. A password is
// stored here only when the user chose so (it lives in the keyring otherwise).
inline constexpr IntSetting kUseAuth{kSettings, "UseAuth", 0};
inline constexpr TextSetting kUsername{kSettings, "Username"};
inline constexpr TextSetting kPassword{kSettings, "Password"};

// The update location once a redirect moved it; none stored: the settings block's (read with Find).
inline constexpr TextSetting kRemoteSite{kSettings, "RemoteSite"};
// Seconds since 1970 of the last update check that found nothing new; 0 for none yet.
inline constexpr IntSetting kLastUpdate{kSettings, "LastUpdate", 0};
// 1 once an update run failed: no further run in this saver session (each start writes 0).
inline constexpr IntSetting kSessionStatus{kSettings, "SessionStatus", 0};
// What the update-configuration file said: the interval by its unit (0 minutes, 1 hours, 2 days; none:
// no interval), and the redirect.
inline constexpr IntSetting kIntervalTime{kSettings, "IntervalTime", 0};
inline constexpr IntSetting kIntervalType{kSettings, "IntervalType", -1};
inline constexpr TextSetting kRedirectValue{kSettings, "RedirectValue"};
// While the download screen waits, how often a server that could not be reached is tried again.
inline constexpr IntSetting kServerRetrySeconds{kSettings, "ServerRetrySeconds", 60};

// The machine calibration: the signature of the machine it was measured on, and its count.
inline constexpr TextSetting kSysInfo{"", "SysInfo"};
inline constexpr IntSetting kTimes{"", "Times", 0};

}  // namespace skenvara::profile
