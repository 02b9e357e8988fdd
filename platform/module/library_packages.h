#pragma once
// Words a user can act on when a library is missing: the Debian package that holds it.
#include <string>
#include <string_view>

namespace skenvara {

// The library named in a loader's message ("libavcodec.so.59: cannot open shared object file: ...", or at
// a program's start "PROGRAM: error while loading shared libraries: libavcodec.so.59: cannot open ..."),
// or "" when it names none.
std::string MissingLibraryOf(std::string_view loader_message);

// The Debian package that holds the library `soname`: known ones by name, others by Debian's naming rule
// for library packages (libfoo.so.3 in libfoo3, libfoo-1.2.so.0 in libfoo-1.2-0).
std::string DebianPackageOf(std::string_view soname);

// One line for what `what` lacks: "missing for WHAT: LIBRARY (install the Debian package PACKAGE)" when
// `loader_message` names a library, else "missing for WHAT: MESSAGE".
std::string MissingLine(std::string_view what, std::string_view loader_message);

// "missing for WHAT: LIBRARY (install the Debian package PACKAGE)" for the library file name `library`.
std::string MissingLibraryLine(std::string_view what, std::string_view library);

}  // namespace skenvara
