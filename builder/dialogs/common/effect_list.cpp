/*
 * Fills a combo box with every effect name in id order, so that a row index equals the effect id.
 */
#include "builder/dialogs/common/effect_list.h"

#include <QComboBox>

#include "engine/painting/effect_names.h"

namespace skenvara {

void FillEffectList(QComboBox* list, int effect) {
    list->clear();
    for (int id = 0; id < kEffectCount; ++id) list->addItem(QString::fromUtf8(GetEffectName(id)));
    list->setCurrentIndex(effect >= 0 && effect < kEffectCount ? effect : 0);
}

}  // namespace skenvara
