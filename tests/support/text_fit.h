#pragma once
// The fit check of the display tests: every text of a window is drawn whole. For each visible text
// control (label, button, check box, radio button, group box title, line edit's placeholder, combo box
// item, tree item) the text's extent from the control's own font metrics is measured against the
// rectangle the control's style gives its contents, clipped by every parent up to the window; and the
// window's title against its width (a window manager's title bar cuts a title wider than the window).
// Texts inside a scroll area count as whole when they lie whole in its contents: scrolling shows them.
#include <QString>
#include <QStringList>

class QWidget;

namespace skenvara::test {

// One line for each text that does not fit: "class 'text': needs WxH, has WxH", empty when all fit.
QStringList TextsThatDoNotFit(const QWidget* window);

// One line for each way `window` does not sit whole on its screen: its frame leaves the screen's
// available area, or the window or a widget in it is smaller than its layout's least size, so that the
// layout draws its controls over each other. Empty when it sits whole.
QStringList PlacementFaults(const QWidget* window);

// The room a window manager's title bar takes beside the title: the icon and three buttons.
inline constexpr int kTitleBarChrome = 100;

}  // namespace skenvara::test
