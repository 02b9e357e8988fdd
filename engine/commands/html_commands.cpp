/*
 * Saves, loads, checks and plays the two web page commands, which share the player's PlayerPages.
 * ShowHTML resolves its rectangle, keeps a capture of what lies there, closes any open page, then
 * opens a URL or its embedded file through the web hosts. HideHTML closes the page and either
 * draws the page's last picture into the scene or puts the capture back. It can restore only a
 * capture that an earlier ShowHTML kept.
 */
#include "engine/commands/html_commands.h"

#include <unistd.h>

#include <cctype>
#include <string_view>

#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/painting/host_rect.h"
#include "engine/player/scene_thread.h"
#include "platform/string_table.h"
#include "platform/util/data_files.h"
#include "platform/util/path_util.h"
#include "resources/string_ids.h"

namespace skenvara {

// Defaults to a 640 x 480 window centred on the screen.
CShowHtml::CShowHtml() : CCommand(kCmdShowHtml) {
    display.start_x_mode = display.start_y_mode = kPosCentre;
    display.end_x_mode = display.end_y_mode = kPosAbsolute;
    display.end_x = 640;
    display.end_y = 480;
}

void CShowHtml::CopyFrom(const CCommand& other) {
    CCommand::CopyFrom(other);
    // other must be a CShowHtml; the cast is not checked.
    const auto& o = static_cast<const CShowHtml&>(other);
    data = o.data;
    name = o.name;
    display.CopyFrom(o.display);
    is_url = o.is_url;
    fullscreen = o.fullscreen;
}

// Load reads these fields in this order. A URL stops after its name, so only an embedded file
// writes its byte count and bytes.
void CShowHtml::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    display.Save(ar);
    ar.WriteInt(fullscreen);
    ar.WriteInt(is_url);
    ar.WriteScrambledString(name);
    if (is_url) return;
    ar.WriteInt(static_cast<int32_t>(data.size()));
    ar.WriteScrambledRaw(data);
}

void CShowHtml::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    display.Load(ar);
    fullscreen = ar.ReadInt();
    is_url = ar.ReadInt();
    name = ar.ReadScrambledString();
    // Cleared first so that a URL command keeps no bytes from an earlier page.
    data.clear();
    if (is_url) return;
    data = ar.ReadScrambledRaw(ar.ReadByteCount());
}

bool CShowHtml::LoadFile(const std::string& path, std::string* failure) {
    // Read before anything is freed: the page shown so far stays when the new one cannot be had.
    ReadWholeFileResult file = ReadWholeFile(path);
    if (!file.ok) {
        if (failure) *failure = std::move(file.message);
        return false;
    }
    data = std::move(file.bytes);
    // Linux file managers show a file by its whole name, extension included.
    name = GetFileNamePart(path);
    return true;
}

bool CShowHtml::Check() {
    // A URL passes even with an empty name; only an enabled file command with no bytes is refused.
    if (IsDisabled() || is_url || !data.empty()) return true;
    ShowStopMessage(LoadString(strings::builder::kChooseMedia));
    return false;
}

void CShowHtml::Describe(std::string& out) const {
    DescribeBase(out);
    // After the base text this gives, for example, File [page.html]].
    out += is_url ? "URL [" : "File [";
    out += name;
    out += "]]";
}

namespace {
constexpr size_t kMaxAddress = 511;

bool HasPrefixNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// An embedded page in a temporary file named for its kind; "" when it cannot be written.
std::string WritePageFile(const CShowHtml& page, const CSceneThread& player) {
    // MHT only when the last extension is exactly four bytes and matches ".mht" in any case.
    // "a.MHT" gives .mht, while "a.mhtml" and a name without a dot give .html.
    const size_t dot = page.name.rfind('.');
    const bool mht = dot != std::string::npos && HasPrefixNoCase(page.name.substr(dot), ".mht") &&
                     page.name.size() - dot == 4;
    TempDataFileResult file = WriteTempDataFile(page.data, mht ? ".mht" : ".html", player.string_table());
    return file.ok ? file.path : std::string();
}
}  // namespace

std::string PageAddress(const std::string& url, bool runtime) {
    std::string address = url;
    // The prefix goes on before the cut, so it counts toward the 511 bytes.
    if (runtime && !HasPrefixNoCase(address, "http://") && !HasPrefixNoCase(address, "https://"))
        address.insert(0, "http://");
    if (address.size() > kMaxAddress) {
        size_t cut = kMaxAddress;
        while (cut > 0 && (static_cast<unsigned char>(address[cut]) & 0xC0) == 0x80) --cut;
        address.resize(cut);
    }
    return address;
}

bool CShowHtml::Execute(DeviceContext& dc, int&, CSceneThread& player) {
    Rect rect;
    const Size window = AreaOf(player.window());
    // Full screen solves the display against the screen size, and the rectangle covers the whole
    // screen.
    if (fullscreen) {
        const Size screen = player.environment().ScreenSize();
        display.Solve(screen.cx, screen.cy, player.environment(), player.flavour());
        rect = HostRect(0, 0, screen.cx, screen.cy, window);
    } else {
        display.Solve(display.end_x, display.end_y, player.environment(), player.flavour());
        rect = HostRect(display.start_x, display.start_y, display.end_x, display.end_y, window);
    }
    PlayerPages& pages = player.pages();
    // The previous capture is dropped first. When Capture gives nothing, no area is kept, and
    // HideHTML then has nothing to restore.
    pages.ReleaseSavedArea();
    if (std::optional<Surface> under = dc.Capture(rect)) pages.SaveArea(std::move(*under), rect);

    if (pages.page()) {
        // The builder gives the old page time to go before the new one opens; the runtime only a moment.
        const bool runtime = player.flavour() == EngineFlavour::Runtime;
        if (runtime) player.Sleep(100);
        pages.KillPage();
        player.Sleep(runtime ? 100 : 5000);
    }
    // A page of no size shows nothing: no host is made for it.
    if (rect.IsEmpty() || player.StopRequested()) return true;
    WebHosts* web = pages.ShowingHosts();
    if (!web) return true;
    // A URL page records no file; a file page records the temporary file's path with the page.
    // Every path returns true, and position is not used.
    if (is_url) {
        pages.SetPage(web->ShowPage(rect, PageAddress(name, player.flavour() == EngineFlavour::Runtime), {}),
                      {});
        return true;
    }
    const std::string file = WritePageFile(*this, player);
    if (file.empty()) return true;
    pages.SetPage(web->ShowPage(rect, {}, file), file);
    return true;
}

void CHideHtml::CopyFrom(const CCommand& other) {
    CCommand::CopyFrom(other);
    restore_background = static_cast<const CHideHtml&>(other).restore_background;
}

void CHideHtml::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    ar.WriteInt(restore_background);
}

void CHideHtml::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    restore_background = ar.ReadInt();
}

void CHideHtml::Describe(std::string& out) const {
    DescribeBase(out);
    if (restore_background) out += "Restore Background";
    out += "]";
}

bool CHideHtml::Execute(DeviceContext& dc, int&, CSceneThread& player) {
    PlayerPages& pages = player.pages();
    if (HtmlPage* page = pages.page()) {
        player.Sleep(200);
        // Without a restore the area stays as the page left it: its last picture goes into the scene
        // beneath, which is all that shows once the page has closed.
        if (!restore_background && pages.HasSavedArea()) {
            // LastPicture gets the stop event and 2000; a picture, when one comes, is drawn at the
            // saved area's corner, and otherwise nothing is drawn.
            if (std::optional<Surface> last = page->LastPicture(player.stop_event(), 2000)) {
                const Rect& at = pages.saved_rect();
                dc.BitBlt(at.left, at.top, last->width(), last->height(), *last, 0, 0, kSrcCopy);
            }
        }
        pages.KillPage();
        player.Sleep(1000);
    }
    // With restore off, the saved area is neither drawn nor released here; it stays until the next
    // ShowHTML releases it.
    if (restore_background && pages.HasSavedArea()) {
        const Rect& at = pages.saved_rect();
        const Surface& saved = pages.saved_pixels();
        dc.BitBlt(at.left, at.top, saved.width(), saved.height(), saved, 0, 0, kSrcCopy);
        pages.ReleaseSavedArea();
    }
    return true;
}

}  // namespace skenvara
