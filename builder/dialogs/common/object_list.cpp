#include "builder/dialogs/common/object_list.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "builder/controls/builder_string.h"
#include "builder/dialogs/common/dialog_support.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/model/command_list.h"
#include "resources/string_ids.h"

namespace skenvara {

ObjectList::ObjectList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text: a scene of thousands of objects is laid out without measuring each.
    setUniformItemSizes(true);
}

void ObjectList::Fill(const CCommandList& list, CommandType kind, const CCommand* target) {
    clear();
    commands_.clear();
    QStringList names;
    for (size_t i = 0; i < list.size(); ++i) {
        CCommand* c = list[i];
        if (c->GetType() != kind) continue;
        std::string name;
        if (kind == kCmdImageText)
            static_cast<const CImageText*>(c)->AppendShortName(name, false);
        else if (kind == kCmdMedia)
            static_cast<const CMedia*>(c)->AppendName(name);
        names.append(name.empty() ? QStringLiteral("?") : ToQString(name));
        commands_.push_back(c);
    }
    // One insertion for all rows: row by row, a scene of thousands of objects relays the list thousands of
    // times.
    addItems(names);
    const auto at = std::find(commands_.begin(), commands_.end(), target);
    if (target && at != commands_.end()) setCurrentRow(static_cast<int>(at - commands_.begin()));
}

CCommand* ObjectList::SelectedCommand() const {
    const QList<QListWidgetItem*> rows = selectedItems();
    if (rows.isEmpty()) return nullptr;
    const int r = row(rows.front());
    return r >= 0 && size_t(r) < commands_.size() ? commands_[size_t(r)] : nullptr;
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
