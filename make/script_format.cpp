/*
 * Writes the pieces of a scene script that every record shares and derives file names and URLs
 * from the screen saver URL. Colours become zero-padded decimal triplets, display modes become
 * three-letter tokens, and numbers get two decimals whatever the process locale is. The URL
 * helpers build on each other: ScriptNameFromUrl first adds a scheme through WithHttpScheme so
 * that host and path can be split at "://". It falls back to "zorv.html" whenever no usable file
 * name is found.
 */
#include "make/script_format.h"

#include <charconv>
#include <cstdio>

#include "engine/records/command_param.h"
#include "platform/util/text_util.h"

namespace skenvara {
std::string FormatScriptColour(ColorRef colour) {
    char buf[16];
    // Each component is padded to three digits, so red 5, green 128, blue 255 gives "005/128/255".
    std::snprintf(buf, sizeof buf, "%03d/%03d/%03d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return buf;
}

// Only modes 0 and 2 depend on the axis; 1 and 3 to 5 give the same token for x and y.
const char* PositionToken(int mode, bool x_axis) {
    switch (mode) {
        case 0:
            return x_axis ? "LFT" : "TOP";
        case 1:
            return "CTR";
        case 2:
            return x_axis ? "RGT" : "BTM";
        case 3:
            return "RND";
        case 4:
            return "RNP";
        case 5:
            return "ABS";
        default:
            return "???";
    }
}

bool HasHttpScheme(std::string_view url) {
    return HasPrefixNoCase(url, "http://") || HasPrefixNoCase(url, "https://");
}

std::string WithHttpScheme(std::string_view url) {
    if (HasHttpScheme(url)) return std::string(url);
    return "http://" + std::string(url);
}

std::string BaseUrlFromUrl(std::string_view url) {
    const size_t i = url.rfind('/');
    const size_t j = url.rfind('.');
    if (j != std::string_view::npos && i != std::string_view::npos && j > i && i > 7)
        return std::string(url.substr(0, i));
    return std::string(url);
}

std::string ScriptNameFromUrl(std::string_view url) {
    const std::string full = WithHttpScheme(url);
    const size_t scheme_end = full.find("://");
    // "://" is always found here, because WithHttpScheme guarantees one of the two schemes in
    // front.
    std::string_view rest = std::string_view(full).substr(scheme_end + 3);
    const size_t host_end = rest.find_first_of("/?#");
    // An empty host, or a URL with nothing after the scheme, has no file name to take.
    if (host_end == 0 || rest.empty()) return "zorv.html";
    // A query or fragment straight after the host, or no path at all, also falls back.
    if (host_end == std::string_view::npos || rest[host_end] != '/') return "zorv.html";
    std::string_view path = rest.substr(host_end);
    path = path.substr(0, path.find_first_of("?#"));
    // The path starts with "/", so rfind always succeeds; "example.com/a/show.html?x=1" ends as
    // "show.html".
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.find('.') == std::string_view::npos || !IsPlainFileName(name)) return "zorv.html";
    return std::string(name);
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length of 3 keeps the NUL in the set; a plain literal would stop before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string FormatFixed2(double value, int width) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    std::string text(buf, res.ptr);
    // Pads on the left only: 3.14159 at width 7 gives "   3.14", and a longer text is left as it
    // is.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace skenvara
