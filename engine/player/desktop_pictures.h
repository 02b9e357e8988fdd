#pragma once
// Pictures of the machine a screen saver runs on: its desktop as it was when the saver started, and its
// wallpaper. The runtime shows them in place of the pictures a scene marks as "desktop" or "wallpaper";
// it hands its source (the start-up snapshots) to each player it makes, in the player's hosts.
#include <string>

#include "platform/byte_buffer.h"

namespace skenvara {

enum class DesktopPicture { Desktop, Wallpaper };

class DesktopPictureSource {
public:
    virtual ~DesktopPictureSource() = default;
    // The picture's encoded bytes and a display name for it; false when there is none. Asked from the
    // player thread of every player the source was given to, possibly at the same time.
    virtual bool GetPicture(DesktopPicture which, ByteBuffer& bytes, std::string& name) = 0;
};

}  // namespace skenvara
