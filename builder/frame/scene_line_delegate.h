#pragma once
// Draws a line of the scene list: icon at the left, description after indent x 8 + 3 pixels, in the
// options' font and colour for the command's kind and state, kept inside the list's row limit.
#include <QStyledItemDelegate>

#include <QString>
#include <functional>

#include "builder/core/line_look.h"
#include "engine/scene/builder_options.h"

namespace skenvara {

class SceneLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SceneLineDelegate(const CBuilderOptions& options, QObject* parent)
        : QStyledItemDelegate(parent), options_(options) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Where the look of a line comes from while a drag may be over the list; without one, the selection.
    void SetLookSource(std::function<LineLook(int line)> source) { look_ = std::move(source); }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A line's description and where it starts, from the line's left edge: indent x 8 + 3 pixels after
    // the icon, moved left or cut with "  >>" where it would reach past the row limit (FitTextToWidth).
    struct FittedText {
        int x;
        QString text;
    };
    FittedText Fit(const CCommand& command, const QString& description) const;

private:
    const CBuilderOptions& options_;
    std::function<LineLook(int line)> look_;
};

}  // namespace skenvara
