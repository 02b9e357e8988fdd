#pragma once
// Window managers cut a caption wider than its window: a small window grows to show its caption whole.
class QWidget;

namespace skenvara {

// The room a title bar takes beside the caption: the icon and the window's buttons.
inline constexpr int kTitleBarExtra = 150;

// Raises `window`'s least width so that its current caption fits in its title bar.
void KeepCaptionWhole(QWidget* window);

}  // namespace skenvara
