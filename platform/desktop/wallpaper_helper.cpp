/*
 * Finds the desktop's wallpaper file, style and background colour by running each desktop's
 * settings tool through the CommandRunner and parsing what it prints. Lookup puts the desktops
 * named in XDG_CURRENT_DESKTOP first, stops at the first one whose tool answers, and caches that
 * answer (or its absence) in setting_ for every later call of GetWallpaperInfo, GetDesktopColour
 * and HasSetting. The free functions turn printed GVariant strings, URIs, xfconf arrays and colour
 * text into paths, styles and ColorRef values.
 */
#include "platform/desktop/wallpaper_helper.h"

#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/util/text_util.h"

namespace skenvara {

namespace {

// A GVariant string as gsettings prints it: 'text' or "text" with backslash escapes.
std::string UnquoteVariant(const std::string& printed) {
    std::string text(Trim(printed));
    // Text not wrapped in a matching pair of quotes comes back trimmed but otherwise as printed.
    if (text.size() < 2 || (text.front() != '\'' && text.front() != '"') || text.back() != text.front())
        return text;
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        // A backslash is dropped and the next character kept as is, so 'it\'s' gives it's; a
        // backslash just before the closing quote stays, since i + 2 must still lie inside the
        // quotes.
        if (text[i] == '\\' && i + 2 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// A picture URI or a plain path to a local path; "" for anything that is no local file.
std::string LocalPath(const std::string& uri_or_path) {
    if (uri_or_path.empty() || uri_or_path.front() == '/') return uri_or_path;
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(uri_or_path));
    return url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Red lands in the low byte: (255, 128, 0) gives 0x000080FF.
ColorRef ColorRefOf(int red, int green, int blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}

// xfconf-query prints an array as a header line and one value a line; the values alone, in order.
std::vector<double> ArrayValues(const std::string& printed) {
    std::vector<double> values;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        line = std::string(Trim(line));
        // Any line holding a colon, such as the header, is skipped.
        if (line.empty() || line.find(':') != std::string::npos) continue;
        char* end = nullptr;
        const double v = std::strtod(line.c_str(), &end);
        // Only a line that strtod consumes whole counts, so a value followed by other text is
        // dropped rather than read in part.
        if (end && *end == '\0') values.push_back(v);
    }
    return values;
}

int Channel(double fraction) {
    // Rounds to nearest after clamping: 0.5 gives 128, 1.2 gives 255.
    return static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 255.0 + 0.5);
}

}  // namespace

int GnomeWallpaperStyle(const std::string& picture_options) {
    if (picture_options == "wallpaper") return kWallpaperTiled;
    for (const char* stretched : {"stretched", "scaled", "zoom", "spanned"})
        if (picture_options == stretched) return kWallpaperStretched;
    return kWallpaperCentred;
}

int XfceWallpaperStyle(int image_style) {
    if (image_style == 2) return kWallpaperTiled;
    if (image_style >= 3 && image_style <= 6) return kWallpaperStretched;
    return kWallpaperCentred;
}

std::optional<ColorRef> ParseColourText(const std::string& text) {
    const std::string t(Trim(text));
    if (t.empty() || t.front() != '#') return std::nullopt;
    const size_t digits = t.size() - 1;
    // Only two or four hex digits a channel are accepted; width is that count.
    if (digits != 6 && digits != 12) return std::nullopt;
    const size_t width = digits / 3;
    int channel[3] = {};
    for (int c = 0; c < 3; ++c) {
        // The top two hex digits of each channel.
        const int high = HexDigit(t[1 + c * width]);
        const int low = HexDigit(t[2 + c * width]);
        for (size_t k = 1 + c * width; k < 1 + (c + 1) * width; ++k)
            if (HexDigit(t[k]) < 0) return std::nullopt;
        // Only each channel's top byte is kept: #12345678abcd gives red 0x12, green 0x56, blue
        // 0xab; a bad low digit still rejects the whole text.
        channel[c] = high * 16 + low;
    }
    return ColorRefOf(channel[0], channel[1], channel[2]);
}

CWallpaperHelper::CWallpaperHelper(CommandRunner& runner, std::string current_desktop)
    : runner_(runner), current_desktop_(std::move(current_desktop)) {}

CWallpaperHelper::CWallpaperHelper(CommandRunner& runner)
    : CWallpaperHelper(runner, [] {
          // With the variable unset the list is empty and Lookup keeps its default order.
          const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
          return std::string(desktop ? desktop : "");
      }()) {}

std::string CWallpaperHelper::GetWallpaperInfo(int& style) {
    // Reset first so a caller sees centred whenever no path comes back, including a desktop whose
    // settings say there is no picture.
    style = kWallpaperCentred;
    const std::optional<Setting>& setting = Lookup();
    if (!setting || setting->path.empty()) return {};
    style = setting->style;
    return setting->path;
}

ColorRef CWallpaperHelper::GetDesktopColour() {
    const std::optional<Setting>& setting = Lookup();
    // A desktop that answered without a parsable colour also gives black.
    return setting && setting->colour ? *setting->colour : ColorRef{0};
}

bool CWallpaperHelper::HasSetting() {
    return Lookup().has_value();
}

std::string CWallpaperHelper::Ask(std::initializer_list<const char*> argv, bool* ok) {
    const CommandResult result = runner_.Run(std::vector<std::string>(argv.begin(), argv.end()), kAskLimit);
    *ok = result.ran && result.exit_code == 0;
    return *ok ? result.output : std::string();
}

std::optional<CWallpaperHelper::Setting> CWallpaperHelper::AskGSettings(const char* schema,
                                                                        const char* picture_key,
                                                                        bool key_is_uri) {
    bool ok = false;
    const std::string picture = UnquoteVariant(Ask({"gsettings", "get", schema, picture_key}, &ok));
    if (!ok) return std::nullopt;  // no such schema: not this desktop
    Setting setting;
    // When this query fails options is "", which is not "none", so the picture stays with centred
    // style.
    const std::string options = UnquoteVariant(Ask({"gsettings", "get", schema, "picture-options"}, &ok));
    // "none" shows no picture at all, only the colour.
    if (options != "none") {
        // The URI keys go through LocalPath, which empties anything that is not a local file;
        // MATE's key is used as printed.
        setting.path = key_is_uri ? LocalPath(picture) : picture;
        setting.style = GnomeWallpaperStyle(options);
    }
    const std::string colour = UnquoteVariant(Ask({"gsettings", "get", schema, "primary-color"}, &ok));
    // Unparsable colour text leaves colour empty rather than black.
    if (ok) setting.colour = ParseColourText(colour);
    return setting;
}

std::optional<CWallpaperHelper::Setting> CWallpaperHelper::AskXfconf() {
    bool ok = false;
    const std::string list = Ask({"xfconf-query", "-c", "xfce4-desktop", "-l"}, &ok);
    // No listing means xfconf is not this desktop.
    if (!ok) return std::nullopt;
    // One backdrop a monitor and workspace; the first one (in name order) stands for the desktop.
    std::vector<std::string> backdrops;
    std::istringstream lines(list);
    constexpr std::string_view kImage = "/last-image";
    for (std::string line; std::getline(lines, line);) {
        line = std::string(Trim(line));
        // Each property ending in /last-image names one backdrop by its prefix; a line that is
        // that suffix alone has no prefix and is skipped.
        if (line.size() > kImage.size() && line.ends_with(kImage))
            backdrops.push_back(line.substr(0, line.size() - kImage.size()));
    }
    if (backdrops.empty()) return std::nullopt;
    // Sorting makes the choice independent of the order xfconf-query lists properties.
    std::sort(backdrops.begin(), backdrops.end());
    const std::string& base = backdrops.front();
    Setting setting;
    const std::string path(
        Trim(Ask({"xfconf-query", "-c", "xfce4-desktop", "-p", (base + "/last-image").c_str()}, &ok)));
    const std::string style_text(
        Trim(Ask({"xfconf-query", "-c", "xfce4-desktop", "-p", (base + "/image-style").c_str()}, &ok)));
    // The next Ask overwrites the path query's ok, so only the style query decides; a failure
    // counts as 1 (centred, picture shown), while text that is no number reads as 0 and hides the
    // picture.
    const int image_style = ok ? std::atoi(style_text.c_str()) : 1;
    if (image_style != 0) {  // 0 shows no picture
        setting.path = path;
        setting.style = XfceWallpaperStyle(image_style);
    }
    std::vector<double> rgba =
        ArrayValues(Ask({"xfconf-query", "-c", "xfce4-desktop", "-p", (base + "/rgba1").c_str()}, &ok));
    // rgba1 holds fractions: 0.2, 0.4, 0.6 give 51, 102, 153.
    if (rgba.size() >= 3) {
        setting.colour = ColorRefOf(Channel(rgba[0]), Channel(rgba[1]), Channel(rgba[2]));
    } else {
        // Older versions keep 16-bit channels.
        rgba =
            ArrayValues(Ask({"xfconf-query", "-c", "xfce4-desktop", "-p", (base + "/color1").c_str()}, &ok));
        if (rgba.size() >= 3)
            setting.colour =
                ColorRefOf(Channel(rgba[0] / 65535), Channel(rgba[1] / 65535), Channel(rgba[2] / 65535));
    }
    return setting;
}

const std::optional<CWallpaperHelper::Setting>& CWallpaperHelper::Lookup() {
    // The tools run once per helper; a lookup that found nothing is cached too and never retried.
    if (looked_up_) return setting_;
    looked_up_ = true;
    enum Desktop { kGnome, kMate, kCinnamon, kXfce };
    std::vector<Desktop> order = {kGnome, kMate, kCinnamon, kXfce};
    // The session's own desktop first: a GNOME schema is often installed beside another desktop.
    auto named = [&](std::string_view name) {
        std::string_view list = current_desktop_;
        while (!list.empty()) {
            const size_t colon = list.find(':');
            std::string_view item = list.substr(0, colon);
            // Names match exactly and case-sensitively, or after an X- prefix, so X-Cinnamon
            // selects Cinnamon.
            if (item == name || (item.starts_with("X-") && item.substr(2) == name)) return true;
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
        return false;
    };
    const std::pair<Desktop, const char*> names[] = {
        {kXfce, "XFCE"}, {kCinnamon, "Cinnamon"}, {kMate, "MATE"}, {kGnome, "GNOME"}};
    // Each named desktop is moved to the front in the order of `names`, so a later entry wins:
    // with GNOME and XFCE both named, in either order in the variable, the order becomes GNOME,
    // XFCE, MATE, Cinnamon.
    for (const auto& [desktop, name] : names) {
        if (!named(name)) continue;
        // find always succeeds: every desktop in `names` is in `order` exactly once.
        order.erase(std::find(order.begin(), order.end(), desktop));
        order.insert(order.begin(), desktop);
    }
    for (Desktop desktop : order) {
        switch (desktop) {
            case kGnome:
                setting_ = AskGSettings("org.gnome.desktop.background", "picture-uri", true);
                break;
            case kMate:
                setting_ = AskGSettings("org.mate.background", "picture-filename", false);
                break;
            case kCinnamon:
                setting_ = AskGSettings("org.cinnamon.desktop.background", "picture-uri", true);
                break;
            case kXfce:
                setting_ = AskXfconf();
                break;
        }
        // The first desktop whose tool answers ends the search, even when its setting holds no
        // picture.
        if (setting_) break;
    }
    return setting_;
}

}  // namespace skenvara
