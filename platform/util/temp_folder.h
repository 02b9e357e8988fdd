#pragma once
// The process's private temporary folder. Each process makes its own folder on first use ("skenvara-"
// and six random characters, mode 0700) under $TMPDIR, or /tmp when that is unset or unusable, so that no
// other user can foresee, replace or read the files in it. Files in it are created exclusively.
// The folder goes, with what is in it, when the process ends normally (exit, or a return from main);
// from then on no new one is made. CleanupTempFolder() removes it earlier.
#include <string>
#include <string_view>

namespace skenvara {

// The folder's path with a trailing "/", made on first use (thread-safe). "" with a reason in `error`
// when no folder can be made.
std::string GetTempFolderPath(std::string* error = nullptr);

// The folder's path followed by `name`; "" when there is no folder or `name` is not a plain file name
// (empty, ".", ".." or holding "/").
std::string GetTempFilePath(std::string_view name);

// Creates a new file "<prefix>XXXXXX<extension>" in the folder, exclusively, with a unique name, and opens
// it for reading and writing (close-on-exec). Returns the descriptor and sets `path`; -1 with a reason in
// `error` on failure. `extension` is "" or "." and up to 15 further characters, no "/".
int CreateTempFile(std::string_view prefix, std::string_view extension, std::string* path,
                   std::string* error = nullptr);

// Deletes the folder with everything in it, when this process made it (a forked child leaves its
// parent's folder alone). A later use makes a new folder, unless `for_good` (the process is ending while
// other threads may still run): then every later use fails. False when something could not be deleted.
bool CleanupTempFolder(bool for_good = false);

}  // namespace skenvara
