/*
 * Combines a line edit with a pair of auto-repeating arrow buttons into one widget; the buttons
 * and the Up and Down keys in the edit all go through Step. Step rewrites the text only after
 * BindInteger has set a range, and it emits stepped whenever the widget is enabled, so a dialog
 * can react to each step whether bound or not.
 */
#include "builder/dialogs/common/arrow_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "builder/dialogs/common/field_values.h"

namespace skenvara {

ArrowField::ArrowField(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        // NoFocus keeps the arrows out of the tab chain and leaves the focus in the edit while
        // they are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
    }
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_);
    row->addLayout(arrows);
    // Focusing the whole widget focuses the edit, so focus set on the field reaches the text.
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    connect(up_, &QToolButton::clicked, this, [this] { Step(true); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(false); });
}

void ArrowField::BindInteger(int lo, int hi) {
    bound_ = true;
    lo_ = lo;
    hi_ = hi;
}

void ArrowField::Step(bool up) {
    if (!isEnabled()) return;
    // StepBoundInteger works from the current text and the lo..hi range; its result replaces the
    // text whole.
    if (bound_) edit_->setText(QString::number(StepBoundInteger(edit_->text().toStdString(), up, lo_, hi_)));
    emit stepped(up);
}

bool ArrowField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up);
            // Consuming the key stops the line edit from handling Up and Down itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace skenvara
