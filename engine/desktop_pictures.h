#pragma once
// Pictures of the machine a screen saver runs on: its desktop as it was when the saver started, and its
// wallpaper. The runtime shows them in place of the pictures a scene marks as "desktop" or "wallpaper";
// the program installs a source (the runtime's start-up snapshots), tests install a fixture.
#include <string>

#include "platform/byte_buffer.h"

namespace skenvara {

enum class DesktopPicture { Desktop, Wallpaper };

class DesktopPictureSource {
public:
    virtual ~DesktopPictureSource() = default;
    // The picture's encoded bytes and a display name for it; false when there is none.
    virtual bool GetPicture(DesktopPicture which, ByteBuffer& bytes, std::string& name) = 0;
};

DesktopPictureSource* GetDesktopPictureSource();
// Installs `source` (not owned), or none.
void SetDesktopPictureSource(DesktopPictureSource* source);

}  // namespace skenvara
