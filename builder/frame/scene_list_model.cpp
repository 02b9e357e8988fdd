/*
 * Exposes the document's command list as a flat Qt list model. There is one row per command, its
 * text comes from the command's description, and its icon is chosen by the command's type.
 */
#include "builder/frame/scene_list_model.h"

#include <string>

#include "builder/frame/command_icons.h"

namespace skenvara {

int SceneListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows, which keeps the model flat.
    return parent.isValid() ? 0 : static_cast<int>(doc_.GetCommandList().size());
}

CCommand* SceneListModel::CommandAt(int row) const {
    const CCommandList& list = doc_.GetCommandList();
    // Rows outside 0..size-1 give null, and data turns that into an empty QVariant.
    return row >= 0 && static_cast<size_t>(row) < list.size() ? list[static_cast<size_t>(row)] : nullptr;
}

QVariant SceneListModel::data(const QModelIndex& index, int role) const {
    const CCommand* command = CommandAt(index.row());
    if (!command) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        std::string text;
        command->Describe(text);
        return QString::fromStdString(text);
    }
    if (role == Qt::DecorationRole) return SmallImage(kFirstCommandImage + command->GetType());
    return {};
}

}  // namespace skenvara
