#pragma once
// Loading a shared object that the program file carries inside itself (module_blob.S): a made screen saver
// is one copy of the program file, so what it loads on demand travels with it. A module is loaded once and
// never unloaded, and its libraries are mapped only then, so that a program pays for what it uses.
#include <span>
#include <string>

namespace skenvara {

// Maps `bytes` (a shared object's file) as module `name` and returns its handle for dlsym; null, with
// `error` saying why (the missing library by name), when it cannot be loaded.
void* LoadEmbeddedModule(const char* name, std::span<const unsigned char> bytes, std::string& error);

// The address of `entry` in the module, or null with `error` saying why.
void* LoadEmbeddedModuleEntry(const char* name, std::span<const unsigned char> bytes, const char* entry,
                              std::string& error);

}  // namespace skenvara
