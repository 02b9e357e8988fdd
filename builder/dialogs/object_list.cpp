/*
 * Lists the commands of one type from a command list, with each row holding a pointer to its
 * command, and returns the selected one. A press with Ctrl held clears the selection instead of
 * selecting, so the list can be left with nothing chosen.
 */
#include "builder/dialogs/object_list.h"

#include <QLabel>
#include <QMouseEvent>

#include "builder/controls/builder_string.h"
#include "builder/dialogs/dialog_support.h"
#include "engine/command_list.h"
#include "engine/image_text.h"
#include "engine/media.h"
#include "resources/string_ids.h"

namespace skenvara {

ObjectList::ObjectList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ObjectList::Fill(const CCommandList& list, CommandType kind, const CCommand* target) {
    clear();
    for (size_t i = 0; i < list.size(); ++i) {
        CCommand* c = list[i];
        // Only commands of the requested type get rows. Other kinds leave the name empty, which
        // shows as "?".
        if (c->GetType() != kind) continue;
        std::string name;
        if (kind == kCmdImageText)
            static_cast<const CImageText*>(c)->AppendShortName(name, false);
        else if (kind == kCmdMedia)
            static_cast<const CMedia*>(c)->AppendName(name);
        auto* item = new QListWidgetItem(name.empty() ? QStringLiteral("?") : ToQString(name), this);
        // The row holds the command's address as an untyped pointer, and SelectedCommand casts it
        // back.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(c)));
        // The row of `target` becomes current. A null target, or one not in the list, leaves no
        // row current.
        if (c == target) setCurrentItem(item);
    }
}

CCommand* ObjectList::SelectedCommand() const {
    const QList<QListWidgetItem*> rows = selectedItems();
    if (rows.isEmpty()) return nullptr;
    // Single selection means at most one row is selected, so the first selected row is the choice.
    return static_cast<CCommand*>(rows.front()->data(Qt::UserRole).value<void*>());
}

void ObjectList::SetDeselectTip(QLabel* label) {
    label->setToolTip(BuilderString(strings::builder::kDeselectTip));
}

void ObjectList::mousePressEvent(QMouseEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        clearSelection();
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

}  // namespace skenvara
