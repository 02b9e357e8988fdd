#include "make/install/system_libraries.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/elf_image.h"
#include "platform/mapped_file.h"
#include "platform/module/library_probe.h"

namespace skenvara {

namespace {

namespace fs = std::filesystem;

struct Carried {
    std::string path;
    std::vector<std::string> needed;
};

// The ELF files of the folder (libraries at its top, plugins below) and what each needs.
std::vector<Carried> CarriedObjects(const std::string& folder, std::set<std::string>* names) {
    std::vector<Carried> objects;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        MappedFile file;
        if (!file.Open(it->path().string()) || !ElfImageLength(file.bytes())) continue;
        if (it.depth() == 0) names->insert(it->path().filename().string());
        objects.push_back({it->path().string(), ElfNeededLibraries(file.bytes())});
    }
    return objects;
}

}  // namespace

std::optional<std::vector<std::string>> MissingSystemLibraries(const std::string& saver,
                                                               const std::string& folder) {
    MappedFile program;
    if (!program.Open(saver)) return std::nullopt;
    const std::string loader = ElfInterpreter(program.bytes());
    // The program's own run path leads the loader to the carried folder.
    const auto traced = TraceLibraries(loader, saver);
    if (!traced) return std::nullopt;
    std::vector<std::string> missing = traced->not_found;
    std::set<std::string> known(traced->found.begin(), traced->found.end());
    known.insert(missing.begin(), missing.end());
    if (folder.empty()) return missing;
    // The modules and plugins load the rest. A carried library asked for by its name from the system is
    // traced; one trace settles everything below it, so most need none.
    std::set<std::string> carried;
    for (const Carried& object : CarriedObjects(folder, &carried)) {
        const bool asks_system =
            std::any_of(object.needed.begin(), object.needed.end(),
                        [&](const auto& name) { return !carried.count(name) && !known.count(name); });
        if (!asks_system) continue;
        const auto below = TraceLibraries(loader, object.path, folder);
        if (!below) return std::nullopt;
        known.insert(below->found.begin(), below->found.end());
        for (const std::string& name : below->not_found) {
            if (known.insert(name).second) missing.push_back(name);
        }
    }
    return missing;
}

}  // namespace skenvara
