/*
 * Pure rules behind the Make dialog. They read a MakeChoices copy of the controls and answer with
 * enabled states, the id of a folder status text, or the first Make check that fails, so they can
 * be tested without widgets.
 */
#include "builder/frame/make_rules.h"

#include <sys/stat.h>

#include "platform/util/path_util.h"
#include "platform/util/text_util.h"
#include "resources/string_ids.h"

namespace skenvara {

bool MakeButtonEnabled(const MakeChoices& c) {
    if (c.folder.empty() || c.file_name.empty()) return false;
    // An empty player or a standard screen saver needs no URL and cannot take the Internet files,
    // so src alone leaves Make off.
    if (c.empty_player || c.player_type == 2) return c.scr || c.exe;
    return !c.url.empty() && (c.scr || c.exe || c.src);
}

MakeEnabling MakeControlsEnabled(const MakeChoices& c, bool authenticate) {
    MakeEnabling e;
    e.internet = c.empty_player || c.player_type != 2;
    e.authentication = e.internet;
    e.credentials = e.authentication && authenticate;
    e.upload = e.internet && c.src;
    return e;
}

int FolderStatusId(std::string_view folder) {
    using namespace strings::builder;
    if (folder.empty()) return 0;
    // A folder text made only of slashes, such as "//", counts as the root.
    if (folder.find_first_not_of('/') == std::string_view::npos) return kMakeFolderRoot;
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    // A failing stat and an entry that is not a directory both read as missing.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kMakeFolderMissing;
    return FolderHasEntries(path) ? kMakeFolderNotEmpty : kMakeFolderEmpty;
}

MakeCheck CheckMakeChoices(const MakeChoices& c) {
    // Every folder that cannot be made is refused, a short one too: the files could not be written there.
    if (!CreateFolderPath(c.folder)) return MakeCheck::FolderNotMade;
    if (!IsIdentifierText(c.file_name)) return MakeCheck::BadFileName;
    return MakeCheck::Ok;
}

}  // namespace skenvara
