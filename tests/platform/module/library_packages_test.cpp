// A missing library is named with the Debian package that holds it; whether one loads here is asked
// without loading it into the asking program.
#include "platform/module/library_packages.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "platform/elf_image.h"
#include "platform/file_io.h"
#include "platform/module/library_probe.h"
#include "tests/support/scratch_dir.h"

namespace skenvara {
namespace {

TEST(LibraryPackagesTest, PackageOfEachLibrary) {
    const struct {
        const char* soname;
        const char* package;
    } cases[] = {
        {"libavcodec.so.59", "libavcodec59"},
        {"libswresample.so.4", "libswresample4"},
        {"libfluidsynth.so.3", "libfluidsynth3"},
        {"libSDL2-2.0.so.0", "libsdl2-2.0-0"},  // known: the rule would keep the capitals' name
        {"libmpg123.so.0", "libmpg123-0"},      // a name ending in a digit takes a dash
        {"libQt6Widgets.so.6", "libqt6widgets6"},
        {"libxcb-shm.so.0", "libxcb-shm0"},
        {"notalibrary", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DebianPackageOf(c.soname), c.package) << c.soname;
}

TEST(LibraryPackagesTest, LibraryNamedByTheLoader) {
    EXPECT_EQ(MissingLibraryOf("libavcodec.so.59: cannot open shared object file: No such file or directory"),
              "libavcodec.so.59");
    EXPECT_EQ(MissingLibraryOf("/opt/x/libfoo.so.1: cannot open shared object file: No such file"),
              "libfoo.so.1");
    // The loader's words when a program itself cannot start.
    EXPECT_EQ(MissingLibraryOf("/home/u/Pics.scr: error while loading shared libraries: libOpenGL.so.0: "
                               "cannot open shared object file: No such file or directory"),
              "libOpenGL.so.0");
    EXPECT_EQ(MissingLibraryOf("undefined symbol: av_frame_alloc"), "");
}

TEST(LibraryPackagesTest, ProbeLoadsInAChildOnly) {
    // The toolkit is there on every machine that builds these programs, and this test never loads it.
    ASSERT_EQ(::dlopen("libQt6Core.so.6", RTLD_LAZY | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(LibraryLoadError("libQt6Core.so.6"), "");
    EXPECT_EQ(::dlopen("libQt6Core.so.6", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "the probe loaded it here";

    const auto error = LibraryLoadError("libskenvara-absent.so.7");
    ASSERT_TRUE(error);
    EXPECT_EQ(MissingLine("movies", *error),
              "missing for movies: libskenvara-absent.so.7 (install the Debian package libskenvara-absent7)");
    EXPECT_EQ(MissingLine("movies", "undefined symbol: x"), "missing for movies: undefined symbol: x");
}

int FindCxxRuntime(dl_phdr_info* info, size_t, void* data) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "libstdc++.so"))
        *static_cast<std::string*>(data) = info->dlpi_name;
    return 0;
}

// The C++ runtime needs three libraries; in a copy two of them are given names no system has. Loading the
// copy stops at the first; the loader's trace names both, and finds the third.
TEST(LibraryPackagesTest, TraceNamesEveryMissingLibraryAtOnce) {
    std::string runtime;
    ::dl_iterate_phdr(FindCxxRuntime, &runtime);
    ASSERT_FALSE(runtime.empty());
    ByteBuffer bytes;
    ASSERT_TRUE(ReadFileBytes(runtime, bytes));
    const std::vector<std::string> needed = ElfNeededLibraries(bytes);
    for (const char* name : {"libm.so.6", "libc.so.6", "libgcc_s.so.1"})
        ASSERT_NE(std::find(needed.begin(), needed.end(), name), needed.end()) << name;
    std::string text(bytes.begin(), bytes.end());
    // Each name in place, at its own length (the version table names the same strings).
    for (const auto& [from, to] :
         {std::pair{"\0libm.so.6\0", "\0libQ.so.6\0"}, {"\0libgcc_s.so.1\0", "\0libgcc_Q.so.1\0"}}) {
        const std::string a(from, std::strlen(from + 1) + 2), b(to, std::strlen(to + 1) + 2);
        for (size_t at = text.find(a); at != std::string::npos; at = text.find(a, at))
            text.replace(at, a.size(), b);
    }
    test::ScratchDir dir;
    const std::string copy = dir / "libcopy.so";
    ASSERT_TRUE(WriteFileAtomically(copy, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}));

    ByteBuffer self;
    ASSERT_TRUE(ReadFileBytes("/proc/self/exe", self));
    const auto trace = TraceLibraries(ElfInterpreter(self), copy);
    ASSERT_TRUE(trace);
    std::vector<std::string> missing = trace->not_found;
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, (std::vector<std::string>{"libQ.so.6", "libgcc_Q.so.1"}));
    EXPECT_NE(std::find(trace->found.begin(), trace->found.end(), "libc.so.6"), trace->found.end());
    EXPECT_FALSE(TraceLibraries(ElfInterpreter(self), dir / "absent.so"));
    EXPECT_FALSE(TraceLibraries("", copy)) << "no loader";
}

}  // namespace
}  // namespace skenvara
