#pragma once
// Opening web pages in the user's browser, and what the programs ask about that browser. The desktop's
// own choice of browser stands behind xdg-open, so the "browser" the programs see is xdg-open.
#include <string>
#include <string_view>

namespace skenvara {

// Whether OpenUrlInBrowser would hand `url` on: only http:// and https:// addresses with a host, without
// control characters. Local files, scripts and other schemes are never opened from a scene or a page.
bool IsBrowsableUrl(std::string_view url);

// Starts xdg-open with `url` as its only argument (no shell), without waiting for it; the process is
// reaped in the background. False when the URL is refused, xdg-open is not installed or cannot start.
bool OpenUrlInBrowser(std::string_view url);

// Starts xdg-open with `argument` (an address, a file or a folder) as its only argument (no shell), in a
// session of its own with a clean signal state, without waiting for it. Returns its process id, which the
// caller reaps (xdg-open ends with a non-zero status when nothing opened the argument), or -1 when
// xdg-open is not installed or cannot start.
int StartDesktopOpener(std::string_view argument);

// The full path of an executable `name` found on PATH (or the usual system folders when PATH is unset),
// "" when there is none.
std::string FindExecutableOnPath(std::string_view name);

// The browser program: the path of xdg-open, or "" when it is not installed. Both ways of asking give
// the same answer here.
std::string GetDefaultVerbBrowserPath();
std::string GetOpenVerbBrowserPath();

class CBrowserProxyInfo {
public:
    virtual ~CBrowserProxyInfo() = default;
    // Sets `folder` to the folder of the browser program and returns 0 (a browser with no known proxy
    // store of its own), or returns -1 when there is no browser program.
    int FindBrowserExecutable(std::string* folder);
    // The HTTP (http true) or FTP proxy of the Internet settings (ReadInternetProxySettings).
    bool ReadBrowserProxy(std::string* host, int* port, bool http);
};

}  // namespace skenvara
