#pragma once
// The scene list's rows for the list view: one per command of the document, in play order, showing the
// command's description and icon. The document's list is the only data; the model holds no copy of it.
#include <QAbstractListModel>

#include "builder/core/scene_doc.h"

namespace skenvara {

class SceneListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SceneListModel(CSceneDoc& doc, QObject* parent = nullptr)
        : QAbstractListModel(parent), doc_(doc) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    CCommand* CommandAt(int row) const;
    // After the list changed under the model.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    CSceneDoc& doc_;
};

}  // namespace skenvara
