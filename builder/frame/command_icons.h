#pragma once
// The builder's pictures, drawn in code: the 16 x 16 images of the palette and the scene list (two folder
// images, then one per command type) and the 48 x 48 toolbar buttons.
#include <QIcon>
#include <QPixmap>

namespace skenvara {

constexpr int kClosedFolderImage = 0;
constexpr int kOpenFolderImage = 1;
// The image of a command type is its code plus this.
constexpr int kFirstCommandImage = 2;
constexpr int kSmallImageSize = 16;
constexpr int kToolImageSize = 48;

// Image `index` of the small image list (a blank image outside 0..17).
QPixmap SmallImage(int index);

enum class ToolPicture {
    New,
    Open,
    Save,
    Cut,
    Copy,
    Paste,
    Current,
    Add,
    Insert,
    Delete,
    Preview,
    Wizard,
    Start
};
QIcon ToolIcon(ToolPicture picture);

}  // namespace skenvara
