#pragma once
// Windows that open whole on any screen at any scale. Left to itself the toolkit opens a window at its
// layout's size capped at two thirds of the screen, so that a layout asking for more is squeezed, and lets
// a window whose layout cannot shrink that far run off the screen's edge. Here a window opens at its
// layout's size (and wide enough for its caption) as far as the screen's free area allows, keeps its
// layout's least size, and when even that does not fit, its contents scroll.
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace skenvara {

// The room a title bar takes beside the caption: the icon and the window's buttons.
inline constexpr int kTitleBarExtra = 150;

// The width `window`'s title bar needs to show its current caption whole.
int CaptionWidth(const QWidget* window);

// The room for a window's contents on `window`'s screen: its available area less the window manager's
// frame (as a shown window has it, else the toolkit's own guess).
QSize ScreenRoom(const QWidget* window);

// `place` moved (and, where it is larger, cut to size) so that it lies inside `area`.
QRect KeptInside(QRect place, const QRect& area);

// Sizes `window` for showing as above; a window whose layout's least size exceeds the room gets its
// contents in a scroll area. Leaves fixed-size, frameless, maximised and full-screen windows and popups as
// they are; a main window's size is only kept inside the room.
void FitToScreen(QWidget* window);

// A visible window grows, within the room, to show its new caption whole (a hidden one gets that width
// when FitToScreen sizes it).
void KeepCaptionWhole(QWidget* window);

// Fits every window of the application when it first shows (FitToScreen). The program's application
// object owns one for as long as it shows windows.
class ScreenFit : public QObject {
public:
    ScreenFit();
    ~ScreenFit() override;
    ScreenFit(const ScreenFit&) = delete;
    ScreenFit& operator=(const ScreenFit&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace skenvara
