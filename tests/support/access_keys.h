#pragma once
// The access-key check of the display tests: within one window, no two controls answer the same Alt+letter
// (the underlined letter of a button, check box, radio button, group box title, tab or a label's buddy,
// and the menu bar's titles), nor two items of one menu. Where two do, pressing the letter only moves the
// focus between them. Disabled controls count, since they may be enabled while the other is.
#include <QStringList>

class QWidget;

namespace skenvara::test {

// One line for each key that more than one control of `window` (shown, or shown with it) or more than one
// item of one of its menus answers: "Alt+S: '&Settings...', '&Stop'". Empty when none.
QStringList ClashingAccessKeys(const QWidget* window);

}  // namespace skenvara::test
