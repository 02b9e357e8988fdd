#include "make/saver/scr_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "engine/base/engine_services.h"
#include "engine/base/notifier.h"
#include "engine/scene/scene_media.h"
#include "make/install/carried_libraries.h"
#include "make/install/installer_payload.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "platform/unique_fd.h"
#include "platform/util/path_util.h"
#include "platform/util/text_util.h"
#include "resources/string_ids.h"
#include "saver_file/scene_loader.h"

namespace skenvara {

namespace {

constexpr size_t kRuntimeCap = size_t(1) << 30;

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes the program at `program` (its ELF image, without anything appended to it: a program that
// already carries a payload must not pass it on) to `path`: a new file when `create`, else appended.
// 1 done, -1 not found or empty, -2 unreadable or not a program, `file_error` when writing fails.
int WriteProgramImage(const std::string& program, const std::string& path, bool create, int file_error) {
    struct stat st {};
    if (program.empty() || ::stat(program.c_str(), &st) != 0 || st.st_size == 0) return -1;
    ByteBuffer bytes;
    if (!ReadFileBytes(program, bytes, nullptr, kRuntimeCap)) return -2;
    const auto length = ElfImageLength(bytes);
    if (!length) return -2;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (create ? O_TRUNC : O_APPEND);
    UniqueFd fd(::open(path.c_str(), flags, 0644));
    if (fd.get() < 0) return file_error;
    if (!WriteAll(fd.get(), bytes.data(), static_cast<size_t>(*length))) return file_error;
    return fd.Close() ? 1 : file_error;
}

// One made file: built under a temporary name in its folder and renamed into place only when it is whole,
// so that a failed make leaves no partial file and keeps an older one.
class MadeFile {
public:
    explicit MadeFile(MakeProgress* progress) : progress_(progress) {}
    ~MadeFile() {
        if (!tmp_.empty()) ::unlink(tmp_.c_str());
    }
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;

    const std::string& tmp() const { return tmp_; }

    // Shows the next part's status; false (the partial file dropped) when the user cancelled the make.
    bool Status(const char* text) {
        if (progress_ && progress_->cancelled()) return Fail({});
        if (progress_) progress_->SetStatus(text);
        return true;
    }
    // Shows `message` (none when empty), drops the partial file and closes the progress dialog.
    bool Fail(std::string_view message) {
        if (!message.empty()) ShowStopMessage(message);
        if (!tmp_.empty()) ::unlink(tmp_.c_str());
        tmp_.clear();
        if (progress_) progress_->Close();
        return false;
    }
    // True for the result 1 of a step; else fails with the message of `result` ("Unknown error!" for a
    // result without one).
    bool Check(int result, std::initializer_list<std::pair<int, const char*>> messages) {
        if (result == 1) return true;
        for (const auto& [code, message] : messages)
            if (code == result) return Fail(message);
        return Fail("Unknown error!");
    }
    // "<local folder>/<file title><extension>" and its temporary file.
    bool Start(const ScrMakeSettings& settings, const char* extension, std::string* made_path) {
        std::string folder = settings.local_folder;
        if (!folder.empty() && folder.back() != '/') folder += '/';
        path_ = folder + GetFileTitlePart(GetFileNamePart(settings.file_name)) + extension;
        if (made_path) *made_path = path_;
        std::string tmp = folder + ".skenvara-make-XXXXXX";
        const int fd = ::mkstemp(tmp.data());
        if (fd < 0) return Fail("Error during file read/write operation!");
        ::close(fd);
        tmp_ = tmp;
        return true;
    }
    // Made files are programs: executable, so that the daemon (or the user) can start them. A make
    // cancelled meanwhile keeps what was there before.
    bool Finish() {
        if (progress_ && progress_->cancelled()) return Fail({});
        if (::chmod(tmp_.c_str(), 0755) != 0 || ::rename(tmp_.c_str(), path_.c_str()) != 0)
            return Fail("Error during file read/write operation!");
        tmp_.clear();
        if (progress_) progress_->Step();
        return true;
    }

private:
    MakeProgress* progress_;
    std::string path_;
    std::string tmp_;
};

// What the scene checks show while the make step runs them: a make says nothing about a scene that the
// screen saver accepts, and tells what a failed check had to say with its refusal, in one message.
class CollectingNotifier : public Notifier {
public:
    int MessageBox(std::string_view text, MessageIcon, MessageButtons) override {
        texts_ += "\n";
        texts_ += text;
        return IDOK;
    }
    const std::string& texts() const { return texts_; }

private:
    std::string texts_;
};

// Loads the scene as the screen saver does when it starts, checks included, with the saver's registry (no
// thumbnails for the builder's lists); when it would not start, `refusal` says so for the
// user, with what the failed check had to say. No player runs during a make, and the builder keeps its
// other windows closed to input while the steps run (the progress window is modal), so nothing else
// notifies meanwhile.
bool SceneStartsInSaver(std::span<const uint8_t> project, std::string* refusal) {
    CollectingNotifier collector;
    std::string why;
    const bool starts = [&] {
        ScopedEngineServices collecting(EngineServicesInForce().With(&collector));
        return LoadSceneBytes(project, &why) != nullptr;
    }();
    if (!starts) {
        *refusal = FillMarks(LoadString(strings::builder::kMakeSceneRefused), {why}) + collector.texts();
    }
    return starts;
}

// The screen saver file's part of a made file: the runtime program, the project (unless the saver
// downloads its scene) and the settings block, with the messages of each failure.
bool WriteScreenSaver(CScreenSaverMaker& maker, MadeFile& file, const ScrMakeSettings& settings, bool create,
                      uint64_t subtract, const char* runtime_status, const char* project_status) {
    if (!file.Status(runtime_status)) return false;
    if (!file.Check(maker.WriteRuntimeImage(file.tmp(), create),
                    {{-1, "Runtime resource not found!"},
                     {-2, "Runtime resource cannot be accessed!"},
                     {-3, "Error during file read/write operation!"}}))
        return false;
    if (!file.Status(project_status)) return false;
    if (settings.ss_type != 1) {
        const int appended = maker.AppendProjectFile(file.tmp());
        if (appended == -3) return file.Fail(maker.scene_refusal());
        if (!file.Check(appended, {{-1, "File not found!"}, {-2, "Error during file read/write operation!"}}))
            return false;
    }
    return CScreenSaverMaker::WriteSettingsBlock(file.tmp(), settings, subtract) || file.Fail({});
}

}  // namespace

ScrSettingsBlock MakeScrSettingsBlock(const ScrMakeSettings& settings) {
    ScrSettingsBlock b;
    b.player_type = settings.ss_type;
    b.always_check = settings.always_check ? 1 : 0;
    b.reserved = 0;
    b.interval_unit = settings.interval_type;
    b.interval_value = settings.interval;
    b.base_url = BaseUrlFromUrl(WithHttpScheme(settings.url));
    b.script_name = ScriptNameFromUrl(settings.url);
    if (settings.use_http_auth) {
        b.user_name = settings.user_name;
        b.password = settings.password;
    }
    return b;
}

int CScreenSaverMaker::WriteRuntimeImage(const std::string& path, bool create) {
    return WriteProgramImage(runtime_path_, path, create, -3);
}

int CScreenSaverMaker::WriteInstallerImage(const std::string& path) {
    return WriteProgramImage(installer_path_, path, true, -5);
}

int CScreenSaverMaker::AppendProjectFile(const std::string& path) {
    ByteBuffer project;
    if (project_path_.empty() || !ReadFileBytes(project_path_, project)) return -1;
    // The builder's own checks can pass what the screen saver refuses when it loads the scene; a file
    // that would not start is not made.
    scene_refusal_.clear();
    if (!SceneStartsInSaver(project, &scene_refusal_)) return -3;
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (fd.get() < 0) return -2;
    const uint8_t reserved[4] = {0, 0, 0, 0};
    if (!WriteAll(fd.get(), reserved, 4) || !WriteAll(fd.get(), project.data(), project.size())) return -2;
    return fd.Close() ? 1 : -2;
}

bool CScreenSaverMaker::AppendCarriedLibraries(const std::string& path, const ScrMakeSettings& settings,
                                               std::string* error) {
    SceneMedia media;
    ByteBuffer project;
    if (!project_path_.empty() && ReadFileBytes(project_path_, project)) {
        // Quietly: a scene that does not load is refused with its reasons when the project is appended.
        CollectingNotifier quiet;
        std::unique_ptr<CCommandRegistry> scene;
        {
            ScopedEngineServices quietly(EngineServicesInForce().With(&quiet));
            scene = LoadSceneBytes(project);
        }
        if (scene) media = MediaOfScene(scene->GetCommandList());
    }
    std::vector<CarriedFile> files;
    // Types 0 and 1 fetch their scene from the web, with the password the keyring may hold.
    const bool web_updates = settings.ss_type == 0 || settings.ss_type == 1;
    if (!CollectCarriedFiles(runtime_path_, media, web_updates, &files, error)) return false;
    const std::vector<uint8_t> bundle = PackCarriedFiles(files);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (bundle.empty() || fd.get() < 0 || !WriteAll(fd.get(), bundle.data(), bundle.size()) || !fd.Close()) {
        if (error) *error = "Error during file read/write operation!";
        return false;
    }
    return true;
}

bool CScreenSaverMaker::WriteSettingsBlock(const std::string& path, const ScrMakeSettings& settings,
                                           uint64_t subtract) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    const uint64_t p = static_cast<uint64_t>(st.st_size);
    // The offset field is 32 bits wide: a file it cannot describe is refused, not written wrong.
    if (subtract > p || p - subtract > UINT32_MAX) return false;
    ArchiveWriter ar;
    WriteScrSettingsBlock(ar, MakeScrSettingsBlock(settings));
    uint8_t tail[5];
    PutLe32(tail, static_cast<uint32_t>(p - subtract));
    tail[4] = settings.scr_settings;
    const ByteBuffer& block = ar.bytes();
    if (!WriteAll(fd.get(), block.data(), block.size()) || !WriteAll(fd.get(), tail, sizeof tail))
        return false;
    return fd.Close();
}

bool CScreenSaverMaker::MakeScr(MakeProgress* progress, const ScrMakeSettings& settings,
                                std::string* made_path) {
    MadeFile file(progress);
    if (!file.Start(settings, ".scr", made_path) ||
        !WriteScreenSaver(*this, file, settings, true, 0, "Creating SCR data file, step 1...",
                          "Creating SCR data file, step 2..."))
        return false;

    if (!file.Status("Creating SCR data file, step 3...")) return false;
    if (settings.custom_image) InsertCustomImage(file.tmp(), 0);
    if (!file.Status("Creating SCR data file, step 4...")) return false;
    if (settings.custom_icon) InsertCustomIcon(file.tmp(), 0);
    return file.Finish();
}

bool CScreenSaverMaker::MakeInstaller(MakeProgress* progress, const ScrMakeSettings& settings,
                                      std::string* made_path) {
    MadeFile file(progress);
    if (!file.Status("Creating Installer data file, step 1...") || !file.Start(settings, ".run", made_path))
        return false;
    if (!file.Check(WriteInstallerImage(file.tmp()),
                    {{-1, "Runtime resource not found!"}, {-2, "Runtime resource cannot be accessed!"}}))
        return false;
    // Between the installer program and the screen saver: what the saver needs beyond a desktop's base.
    if (std::string why; !AppendCarriedLibraries(file.tmp(), settings, &why)) return file.Fail(why);
    // I: the block offset counts from the runtime program, as in the screen saver file.
    struct stat st {};
    if (::stat(file.tmp().c_str(), &st) != 0) return file.Fail("Error during file read/write operation!");
    const uint64_t installer_length = static_cast<uint64_t>(st.st_size);

    if (!file.Status("Creating Installer data file, step 2...")) return false;
    if (settings.custom_icon) InsertCustomIcon(file.tmp(), 0);
    if (!WriteScreenSaver(*this, file, settings, false, installer_length,
                          "Creating Installer data file, step 3...",
                          "Creating Installer data file, step 4..."))
        return false;

    if (!file.Status("Creating Installer data file, step 5...")) return false;
    if (settings.custom_image) InsertCustomImage(file.tmp(), installer_length);
    if (!file.Status("Creating SCR data file, step 6...")) return false;
    if (settings.custom_icon) InsertCustomIcon(file.tmp(), installer_length);
    // Last, over the bytes as they stay: the installer refuses a screen saver that arrived damaged.
    if (!SealInstallerFile(file.tmp())) return file.Fail("Error during file read/write operation!");
    return file.Finish();
}

}  // namespace skenvara
