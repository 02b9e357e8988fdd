#include "builder/dialogs/common/object_list.h"

#include <QAbstractListModel>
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

// The rows are the commands themselves, and a row's name is made when the view first asks for it: a
// scene of thousands of objects shows a screenful of them, so opening the list costs one pass over the
// scene rather than a name and an item for every object.
class ObjectList::Rows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void Reset(const CCommandList& list, CommandType kind) {
        beginResetModel();
        kind_ = kind;
        commands_.clear();
        for (size_t i = 0; i < list.size(); ++i)
            if (CCommand* c = list[i]; c->GetType() == kind) commands_.push_back(c);
        names_.assign(commands_.size(), QString());
        endResetModel();
    }
    CCommand* command(int row) const {
        return row >= 0 && size_t(row) < commands_.size() ? commands_[size_t(row)] : nullptr;
    }
    int row_of(const CCommand* target) const {
        const auto at = std::find(commands_.begin(), commands_.end(), target);
        return target && at != commands_.end() ? static_cast<int>(at - commands_.begin()) : -1;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(commands_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !command(index.row())) return {};
        return Name(size_t(index.row()));
    }

private:
    // A name is never empty, so an empty entry is one not made yet.
    const QString& Name(size_t row) const {
        QString& name = names_[row];
        if (!name.isEmpty()) return name;
        std::string text;
        if (kind_ == kCmdImageText)
            static_cast<const CImageText*>(commands_[row])->AppendShortName(text, false);
        else if (kind_ == kCmdMedia)
            static_cast<const CMedia*>(commands_[row])->AppendName(text);
        name = text.empty() ? QStringLiteral("?") : ToQString(text);
        return name;
    }

    CommandType kind_ = kCmdImageText;
    std::vector<CCommand*> commands_;
    mutable std::vector<QString> names_;
};

ObjectList::ObjectList(QWidget* parent) : QListView(parent), rows_(new Rows(this)) {
    setModel(rows_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text: a scene of thousands of objects is laid out without measuring each.
    setUniformItemSizes(true);
}

void ObjectList::Fill(const CCommandList& list, CommandType kind, const CCommand* target) {
    rows_->Reset(list, kind);
    if (const int row = rows_->row_of(target); row >= 0) SelectRow(row);
}

CCommand* ObjectList::SelectedCommand() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? nullptr : rows_->command(rows.front().row());
}

int ObjectList::count() const {
    return rows_->rowCount();
}

QString ObjectList::RowText(int row) const {
    return rows_->index(row).data().toString();
}

QRect ObjectList::RowRect(int row) const {
    return visualRect(rows_->index(row));
}

void ObjectList::SelectRow(int row) {
    selectionModel()->setCurrentIndex(rows_->index(row), QItemSelectionModel::ClearAndSelect);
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
    QListView::mousePressEvent(event);
}

}  // namespace skenvara
