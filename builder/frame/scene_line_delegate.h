#pragma once
// Draws a line of the scene list: icon at the left, description after indent x 8 + 3 pixels, in the
// options' font and colour for the command's kind and state.
#include <QStyledItemDelegate>

#include "engine/builder_options.h"

namespace skenvara {

class SceneLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SceneLineDelegate(const CBuilderOptions& options, QObject* parent)
        : QStyledItemDelegate(parent), options_(options) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CBuilderOptions& options_;
};

}  // namespace skenvara
