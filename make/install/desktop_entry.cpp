#include "make/install/desktop_entry.h"

#include <algorithm>

#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A string value: a backslash is the escape character.
std::string StringValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One argument of Exec: in double quotes, where '"', '`', '$' and '\' take a backslash and a percent
// sign is doubled (a field code otherwise). The string escape then doubles each backslash again.
std::string ExecArgument(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return StringValue(out + "\"");
}

}  // namespace

std::optional<std::string> ScreenSaverDesktopEntry(const std::string& name, const std::string& path,
                                                   const std::string& icon) {
    auto absolute = [](const std::string& file) {
        return !file.empty() && file[0] == '/' && !HasControl(file);
    };
    if (!absolute(path) || (!icon.empty() && !absolute(icon)) || name.empty() || HasControl(name))
        return std::nullopt;
    // MATE runs only programs in its own folders (it looks a bare name up there and refuses a path
    // elsewhere): the command names the file, which runs once an administrator links it there.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           StringValue(name) +
           "\n"
           "Comment=" +
           StringValue(std::string(LoadString(StringTable::Runtime, strings::runtime::kSaverEntryComment))) +
           "\nTryExec=" + StringValue(path) + "\nExec=" + ExecArgument(path.substr(path.rfind('/') + 1)) +
           " -root\n" + (icon.empty() ? std::string() : "Icon=" + StringValue(icon) + "\n") +
           "Terminal=false\n"
           "StartupNotify=false\n"
           "Categories=Screensaver;\n"
           // A reserved category: the entry must name the desktops that read it.
           "OnlyShowIn=MATE;\n";
}

}  // namespace skenvara
