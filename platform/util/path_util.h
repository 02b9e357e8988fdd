#pragma once
// Paths and folders. Paths use "/" as the separator; a "folder part" keeps its trailing "/". Folder names
// are compared exactly, since Linux file systems tell "Foo" from "foo": a case-blind match would report a
// folder as present that a later open cannot find.
#include <string>
#include <string_view>

namespace skenvara {

// The extension of the file name part (the text after its last "."), "" when there is none; lower-cased
// (ASCII letters) when asked. A "." in a folder name above the file does not count.
std::string GetFileExtension(std::string_view path, bool lower);

// The path up to and including its last "/", "" when there is none.
std::string GetFolderPart(std::string_view path);

// The path after its last "/", the whole path when there is none.
std::string GetFileNamePart(std::string_view path);

// The file name part without the text from its last "." on.
std::string GetFileTitlePart(std::string_view path);

// `folder` without the "/" at its end (as many as there are), but the root "/" stays itself.
std::string WithoutTrailingSlashes(std::string_view folder);

// True when `path` names something that exists and is not a folder.
bool FileExists(std::string_view path);

// True when `folder` holds a subfolder called `name` (a plain name, not a path).
bool FolderHasSubfolder(std::string_view folder, std::string_view name);

// True when `folder` lists any entry besides "." and "..".
bool FolderHasEntries(std::string_view folder);

// Creates every missing folder of `path`, walking it from the root (or from the working folder for a
// relative path). Empty components ("a//b", a trailing "/") are skipped. False at the first folder that
// cannot be made, e.g. when a component exists as a file.
bool CreateFolderPath(std::string_view path);

// Empties `folder`: deletes every file in it and every subfolder after emptying it the same way, in name
// order; the folder itself is kept. Symbolic links are deleted, never followed. Stops at the first entry
// that cannot be deleted and returns false, leaving the rest. True when everything went, or when the folder
// does not exist; false for an empty path or the root folder.
bool DeleteFolderTree(std::string_view folder);

}  // namespace skenvara
