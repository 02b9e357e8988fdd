#pragma once
// Where the Image/Text dialog gets its pictures: an image file read into a fresh item, and the desktop
// and wallpaper snapshots (the services can stand in, so that tests without an X server hand in a picture).
#include <functional>
#include <memory>
#include <string>

namespace skenvara {

class BuilderServices;
class CImageText;

enum class Snapshot { Desktop, Wallpaper };

// Writes a JPEG of the desktop, or of the wallpaper as `item` lays it out (its mixing mode tiles), to
// `path`; false when no picture could be made.
// The services' taker stands in for the X11 snapshots where it is set.
bool TakeSnapshot(BuilderServices& services, Snapshot kind, const CImageText& item, const std::string& path);

// A new item holding the picture file at `path` with its thumbnail, or null when the file cannot be read
// or does not decode.
std::unique_ptr<CImageText> LoadPicture(const std::string& path);

}  // namespace skenvara
