#include "builder/controls/tool_bar_ex.h"

#include <QAction>
#include <QLayout>

namespace skenvara {

CToolBarEx::CToolBarEx(const QString& title, QWidget* parent) : QToolBar(title, parent) {
    setObjectName(title);
    // Buttons sit edge to edge, as on a classic toolbar: with the style's gaps thirteen 48-pixel buttons
    // would not fit the builder's first-start width.
    if (layout()) layout()->setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
}

int CToolBarEx::SeparatorCount() const {
    int count = 0;
    for (const QAction* action : actions())
        if (action->isSeparator()) ++count;
    return count;
}

QSize CToolBarEx::sizeHint() const {
    QSize size = QToolBar::sizeHint();
    if (orientation() == Qt::Vertical) size.rheight() += kVerticalSeparatorExtra * SeparatorCount();
    return size;
}

}  // namespace skenvara
