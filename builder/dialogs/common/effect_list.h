#pragma once
// The transition effect list of the object dialogs: the 88 effect names in id order, so that a row is an
// effect id.
class QComboBox;

namespace skenvara {

// Fills `list` with the effect names and selects `effect` (the first row for an id out of range).
void FillEffectList(QComboBox* list, int effect);

}  // namespace skenvara
