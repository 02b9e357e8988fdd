#pragma once
// A session bus address that names no socket: a program started with it finds no session bus at once.
// Without any address, the D-Bus library would start a bus of its own (X11 autolaunch, forking the
// program's threads), which a test's outcome must not hang on. tests/CMakeLists.txt gives every test
// program the same address.

namespace skenvara::test {

inline constexpr char kNoSessionBusAddress[] = "unix:path=/nonexistent/skenvara-bus";

}  // namespace skenvara::test
