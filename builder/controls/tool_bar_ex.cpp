#include "builder/controls/tool_bar_ex.h"

#include <QAction>

namespace skenvara {

CToolBarEx::CToolBarEx(const QString& title, QWidget* parent) : QToolBar(title, parent) {
    setObjectName(title);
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
