#pragma once
// Reading the wizard's image and media files on a thread of their own, so that the page keeps painting and
// its progress dialog's Cancel answers during a long load. No widgets here: the page hands each file that
// was read over to its window thread itself (WizardLoadRun in loading_dlg.h does).
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/commands/image_text.h"
#include "engine/commands/media.h"

namespace skenvara {

enum class WizardLoadJob { Images, Media };

// One file as the loader read it.
struct WizardLoadedFile {
    size_t index = 0;  // its place in the list the load was given
    std::string path;
    // Image jobs: the picture with its thumbnail (an icon or cursor file has none); null when the file
    // could not be read or decoded.
    std::unique_ptr<CImageText> image;
    // Media jobs: the media; null when CMedia::LoadFile refused the file (an MP3 that does not decode
    // included).
    std::unique_ptr<CMedia> media;
    // Media jobs: the sound device was found busy before this file or before an earlier one of the load.
    bool device_busy = false;
};

class WizardLoader {
public:
    // Both are called on the loader thread: `Deliver` once per file read, in list order, and `Finished`
    // once at the end, after the last file or after a cancel.
    using Deliver = std::function<void(WizardLoadedFile)>;
    using Finished = std::function<void()>;

    WizardLoader() = default;
    // A running load is cancelled and joined: the thread never outlives its owner.
    ~WizardLoader();
    WizardLoader(const WizardLoader&) = delete;
    WizardLoader& operator=(const WizardLoader&) = delete;

    // Media jobs ask it before each file until it once answers true (then the device counts as busy for
    // the rest of the load). Unset: never busy.
    void SetDeviceBusyQuery(std::function<bool()> query) { busy_query_ = std::move(query); }

    // Starts reading `paths` in order on a new thread; a load still running is cancelled and joined first.
    void Start(std::vector<std::string> paths, WizardLoadJob job, Deliver deliver, Finished finished);
    // The load stops after the file in hand. Callable from any thread.
    void Cancel() { cancel_.store(true); }
    bool cancelled() const { return cancel_.load(); }
    // Waits for the thread to end (nothing when none runs).
    void Join();
    bool running() const { return thread_.joinable(); }

    // Reads one file as the loader does.
    static WizardLoadedFile LoadOne(const std::string& path, WizardLoadJob job);

private:
    void Run(std::vector<std::string> paths, WizardLoadJob job, Deliver deliver, Finished finished);

    std::function<bool()> busy_query_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

// Add Folder's files: the files of `folder` with the extensions bmp, jpg, png, tga, pcx in that order,
// matched without case (cameras write ".JPG"), each extension's names sorted; paths with one separator
// after the folder, also for "/".
std::vector<std::string> GatherFolderImages(const std::string& folder);

}  // namespace skenvara
