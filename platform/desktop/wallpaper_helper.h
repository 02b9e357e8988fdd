#pragma once
// Where the desktop keeps its wallpaper. Linux has no setting that all desktops share: the GNOME family
// (GNOME, MATE, Cinnamon) keeps it in GSettings, XFCE in xfconf; both are asked through their command-line
// tools with a time limit. A desktop that says nothing leaves the picture that shows on the root window
// (wallpaper_export.h).
#include <chrono>
#include <optional>
#include <string>

#include "platform/canvas/colour.h"
#include "platform/desktop/command_runner.h"

namespace skenvara {

enum WallpaperStyle : int { kWallpaperCentred = 1, kWallpaperTiled = 2, kWallpaperStretched = 3 };

class CWallpaperHelper {
public:
    static constexpr std::chrono::milliseconds kAskLimit{2000};

    // `runner` is not owned. `current_desktop` is XDG_CURRENT_DESKTOP (":"-separated names): the desktop
    // it names is asked first.
    CWallpaperHelper(CommandRunner& runner, std::string current_desktop);
    // With the process's own XDG_CURRENT_DESKTOP.
    explicit CWallpaperHelper(CommandRunner& runner);

    // The wallpaper file and its style (kWallpaperCentred, Tiled or Stretched); "" (style centred) when no
    // desktop names a picture.
    std::string GetWallpaperInfo(int& style);
    // The desktop's colour behind the picture (0x00BBGGRR); black when no desktop names one.
    ColorRef GetDesktopColour();
    // Whether some desktop's settings answered (possibly with "no picture").
    bool HasSetting();

private:
    struct Setting {
        std::string path;
        int style = kWallpaperCentred;
        std::optional<ColorRef> colour;
    };
    // The first desktop that has its settings tool answers; nullopt when none does.
    const std::optional<Setting>& Lookup();
    std::optional<Setting> AskGSettings(const char* schema, const char* picture_key, bool key_is_uri);
    std::optional<Setting> AskXfconf();
    std::string Ask(std::initializer_list<const char*> argv, bool* ok);

    CommandRunner& runner_;
    std::string current_desktop_;
    bool looked_up_ = false;
    std::optional<Setting> setting_;
};

// "wallpaper" -> tiled; "stretched", "scaled", "zoom", "spanned" -> stretched; anything else centred.
int GnomeWallpaperStyle(const std::string& picture_options);
// xfconf image-style: 2 tiled; 3 stretched, 4 scaled, 5 zoomed, 6 spanned; others centred.
int XfceWallpaperStyle(int image_style);
// "#rrggbb" (or "#rrrrggggbbbb") -> 0x00BBGGRR.
std::optional<ColorRef> ParseColourText(const std::string& text);

}  // namespace skenvara
