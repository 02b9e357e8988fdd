#include "make/saver/scr_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/notifier.h"
#include "platform/file_io.h"
#include "platform/unique_fd.h"
#include "platform/util/path_util.h"
#include "platform/util/text_util.h"

namespace skenvara {

namespace {

constexpr size_t kRuntimeCap = size_t(1) << 30;

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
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
    struct stat st {};
    if (runtime_path_.empty() || ::stat(runtime_path_.c_str(), &st) != 0 || st.st_size == 0) return -1;
    ByteBuffer runtime;
    if (!ReadFileBytes(runtime_path_, runtime, nullptr, kRuntimeCap)) return -2;
    // Only the program itself: a runtime that already carries a payload must not pass it on.
    const auto length = ElfImageLength(runtime);
    if (!length) return -2;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (create ? O_TRUNC : O_APPEND);
    UniqueFd fd(::open(path.c_str(), flags, 0644));
    if (fd.get() < 0) return -3;
    if (!WriteAll(fd.get(), runtime.data(), static_cast<size_t>(*length))) return -3;
    return fd.Close() ? 1 : -3;
}

int CScreenSaverMaker::AppendProjectFile(const std::string& path) {
    ByteBuffer project;
    if (project_path_.empty() || !ReadFileBytes(project_path_, project)) return -1;
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (fd.get() < 0) return -2;
    const uint8_t reserved[4] = {0, 0, 0, 0};
    if (!WriteAll(fd.get(), reserved, 4) || !WriteAll(fd.get(), project.data(), project.size())) return -2;
    return fd.Close() ? 1 : -2;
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
    auto status = [&](const char* text) {
        if (progress) progress->SetStatus(text);
    };
    auto fail = [&](const char* message, const std::string& tmp) {
        if (message) ShowStopMessage(message);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        if (progress) progress->Close();
        return false;
    };

    std::string folder = settings.local_folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string path = folder + GetFileTitlePart(GetFileNamePart(settings.file_name)) + ".scr";
    if (made_path) *made_path = path;

    status("Creating SCR data file, step 1...");
    std::string tmp = folder + ".skenvara-scr-XXXXXX";
    {
        const int fd = ::mkstemp(tmp.data());
        if (fd < 0) return fail("Error during file read/write operation!", {});
        ::close(fd);
    }
    switch (WriteRuntimeImage(tmp, true)) {
        case 1:
            break;
        case -1:
            return fail("Runtime resource not found!", tmp);
        case -2:
            return fail("Runtime resource cannot be accessed!", tmp);
        case -3:
            return fail("Error during file read/write operation!", tmp);
        default:
            return fail("Unknown error!", tmp);
    }

    status("Creating SCR data file, step 2...");
    if (settings.ss_type != 1) {
        switch (AppendProjectFile(tmp)) {
            case 1:
                break;
            case -1:
                return fail("File not found!", tmp);
            case -2:
                return fail("Error during file read/write operation!", tmp);
            default:
                return fail("Unknown error!", tmp);
        }
    }
    if (!WriteSettingsBlock(tmp, settings, 0)) return fail(nullptr, tmp);

    // The logo and icon patches of the installer's custom branding come here (steps 3 and 4).
    status("Creating SCR data file, step 3...");
    status("Creating SCR data file, step 4...");

    // A screen saver file is a program: it must be executable to be started by the daemon.
    if (::chmod(tmp.c_str(), 0755) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0)
        return fail("Error during file read/write operation!", tmp);
    if (progress) progress->Step();
    return true;
}

}  // namespace skenvara
