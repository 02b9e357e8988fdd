/*
 * Loads wizard files on one worker thread. Start waits for any earlier run to end, and Run then
 * walks the paths in order, builds each entry with LoadOne and hands it to `deliver`. Each entry
 * carries its index in the path list so the receiver can place it. GatherFolderImages builds such
 * a path list from a folder's pictures.
 */
#include "builder/wizard/wizard_loader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "platform/imaging/icon_file.h"

namespace skenvara {

WizardLoader::~WizardLoader() {
    Cancel();
    // Joined so that the thread never outlives the loader whose members it uses.
    Join();
}

void WizardLoader::Join() {
    if (thread_.joinable()) thread_.join();
}

void WizardLoader::Start(std::vector<std::string> paths, WizardLoadJob job, Deliver deliver,
                         Finished finished) {
    Cancel();
    Join();
    // The flag is cleared only after the old thread has been joined, so that thread cannot see the
    // reset.
    cancel_.store(false);
    thread_ =
        std::thread(&WizardLoader::Run, this, std::move(paths), job, std::move(deliver), std::move(finished));
}

void WizardLoader::Run(std::vector<std::string> paths, WizardLoadJob job, Deliver deliver,
                       Finished finished) {
    bool busy = false;
    // The cancel flag is checked between files, so a file already being loaded finishes, and
    // `finished` still runs after a cancel.
    for (size_t i = 0; i < paths.size() && !cancel_.load(); ++i) {
        // For media, the busy query is repeated before each file until it first answers true, and
        // every later entry is then marked busy.
        if (job == WizardLoadJob::Media && !busy && busy_query_) busy = busy_query_();
        WizardLoadedFile file = LoadOne(paths[i], job);
        file.index = i;
        file.device_busy = busy;
        // `deliver` and `finished` run on the worker thread.
        if (deliver) deliver(std::move(file));
    }
    if (finished) finished();
}

WizardLoadedFile WizardLoader::LoadOne(const std::string& path, WizardLoadJob job) {
    WizardLoadedFile file;
    file.path = path;
    if (job == WizardLoadJob::Media) {
        auto media = std::make_unique<CMedia>();
        // A failed load still gives an entry with its path, but with neither object set.
        if (media->LoadFile(path, false)) file.media = std::move(media);
        return file;
    }
    auto image = std::make_unique<CImageText>();
    if (!image->LoadImageFile(path)) return file;
    // Icons and cursors are kept as they are; every other picture must decode into its thumbnail.
    if (!IsIconOrCursorFile(path) && !image->MakeThumbnail()) return file;
    file.image = std::move(image);
    return file;
}

std::vector<std::string> GatherFolderImages(const std::string& folder) {
    namespace fs = std::filesystem;
    static constexpr std::array<const char*, 5> kExtensions = {"bmp", "jpg", "png", "tga", "pcx"};
    std::array<std::vector<std::string>, kExtensions.size()> found;
    std::error_code ec;
    const fs::path base(folder);
    // An iteration error ends the walk, and the files found before it are kept.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        // Skips files with no extension or with only a dot.
        if (ext.size() < 2) continue;
        ext.erase(0, 1);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (size_t k = 0; k < kExtensions.size(); ++k) {
            if (ext == kExtensions[k]) found[k].push_back(it->path().filename().string());
        }
    }
    std::vector<std::string> paths;
    // Files come out grouped by extension in the array's order, each group sorted byte by byte:
    // "c.png", "B.jpg" and "a.jpg" give B.jpg, a.jpg, c.png.
    for (auto& names : found) {
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) paths.push_back((base / name).string());
    }
    return paths;
}

}  // namespace skenvara
