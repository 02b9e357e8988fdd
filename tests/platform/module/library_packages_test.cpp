// A missing library is named with the Debian package that holds it; whether one loads here is asked
// without loading it into the asking program.
#include "platform/module/library_packages.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/module/library_probe.h"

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

}  // namespace
}  // namespace skenvara
