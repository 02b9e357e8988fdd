/*
 * Implements the command palette on a QTreeWidget. The registry builds the tree through the
 * PaletteTree callbacks, and each item stores its command pointer under a custom data role. Double
 * click, Enter, the context menu and dragging all act on the selected leaf one level below the
 * root. Editing goes through the leaf's prototype, and a drag serialises that prototype into a
 * copy-scene payload. Folder icons swap as items expand or collapse.
 */
#include "builder/frame/comm_view.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <algorithm>

#include "builder/core/scene_payload.h"
#include "builder/frame/command_icons.h"
#include "builder/frame/scene_data_source.h"
#include "engine/base/notifier.h"

namespace skenvara {
namespace {

// A role of its own keeps the command pointer apart from Qt's display and decoration roles.
constexpr int kCommandRole = Qt::UserRole + 1;

// Turns an opaque Item handle back into the tree item that InsertItem created for it.
QTreeWidgetItem* ItemOf(PaletteTree::Item item) {
    return static_cast<QTreeWidgetItem*>(item);
}

}  // namespace

CCommView::CCommView(CCommandRegistry& registry, QWidget* parent) : QTreeWidget(parent), registry_(registry) {
    setObjectName(QStringLiteral("palette"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(kSmallImageSize, kSmallImageSize));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // The registry must fill the tree before OnInitialUpdate, which needs the root and its first
    // child.
    registry_.FillCommandPalette(*this);
    connect(this, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* item) { item->setIcon(0, SmallImage(kOpenFolderImage)); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* item) { item->setIcon(0, SmallImage(kClosedFolderImage)); });
    OnInitialUpdate();
}

// The selected-image argument is ignored; the expand and collapse handlers swap the icon instead.
// A null parent adds a top-level item, which Root() takes as the palette root.
PaletteTree::Item CCommView::InsertItem(const std::string& text, int image, int, Item parent,
                                        CCommand* data) {
    auto* item = parent ? new QTreeWidgetItem(ItemOf(parent)) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(text));
    item->setIcon(0, SmallImage(image));
    // The pointer is kept as a void* in a QVariant; the item never deletes the command.
    item->setData(0, kCommandRole, QVariant::fromValue(static_cast<void*>(data)));
    return item;
}

CCommand* CCommView::GetItemData(Item item) const {
    return item ? static_cast<CCommand*>(ItemOf(item)->data(0, kCommandRole).value<void*>()) : nullptr;
}

void CCommView::SetItemData(Item item, CCommand* data) {
    if (item) ItemOf(item)->setData(0, kCommandRole, QVariant::fromValue(static_cast<void*>(data)));
}

QSize CCommView::sizeHint() const {
    // Every name, whether the root is expanded or not: the leaves lie one indentation in, after the icon.
    int names = 0;
    // QTreeWidgetItemIterator takes a non-const tree, hence the const_cast; the walk only reads
    // items.
    for (QTreeWidgetItemIterator it(const_cast<CCommView*>(this)); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
        // Example: a leaf at depth 1, with indentation 20, a 16-pixel icon and a 100-pixel name,
        // needs 2*20+16+100 = 156 pixels.
        names = std::max(names, (depth + 1) * indentation() + iconSize().width() +
                                    fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    // The item's own margins, the frame and room for a vertical scroll bar.
    const int width = names + 3 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8 +
                      2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Never narrower than half the default hint; the height is the default one.
    return QSize(std::max(width, QTreeWidget::sizeHint().width() / 2), QTreeWidget::sizeHint().height());
}

QTreeWidgetItem* CCommView::Leaf(int code) const {
    QTreeWidgetItem* root = Root();
    // Type codes index the root's children in order; a negative or too-large code gives null.
    return root && code >= 0 && code < root->childCount() ? root->child(code) : nullptr;
}

QTreeWidgetItem* CCommView::SelectedLeaf() const {
    QTreeWidgetItem* item = currentItem();
    // A current item that is not selected, or that is the root, yields no leaf.
    if (!item || !item->isSelected() || !item->parent()) return nullptr;
    // Anything deeper than the type leaves counts as its leaf.
    while (item->parent() && item->parent()->parent()) item = item->parent();
    return item;
}

bool CCommView::IsLeafSelected() const {
    return SelectedLeaf() != nullptr;
}

void CCommView::OnInitialUpdate() {
    QTreeWidgetItem* root = Root();
    if (!root) return;
    root->setExpanded(true);
    if (root->childCount()) setCurrentItem(root->child(0));
}

bool CCommView::EditCurrent() {
    QTreeWidgetItem* leaf = SelectedLeaf();
    CCommand* prototype = leaf ? GetItemData(leaf) : nullptr;
    if (!prototype) return false;
    // Any result other than IDOK, cancel included, returns false without the signal.
    if (prototype->Edit(static_cast<QWidget*>(this)) != IDOK) return false;
    emit prototypeAccepted();
    return true;
}

std::unique_ptr<CCommand> CCommView::TakeSelectedPrototype() {
    QTreeWidgetItem* leaf = SelectedLeaf();
    if (!leaf) return nullptr;
    return registry_.ReplacePrototype(leaf, *this);
}

void CCommView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The whole row of a leaf counts; the root and the space below the last leaf do nothing.
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && item->parent()) {
        setCurrentItem(item);
        EditCurrent();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CCommView::keyPressEvent(QKeyEvent* event) {
    // Auto-repeated Enter presses go to the base class, so holding the key opens the editor once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        EditCurrent();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CCommView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (QTreeWidgetItem* item = itemAt(at)) setCurrentItem(item);
    } else {
        // A menu opened from the keyboard appears near the viewport's top left instead of at the
        // event position.
        at = QPoint(5, 5);
    }
    // With no actions no menu opens, though a right click has already moved the current item.
    if (context_actions_.isEmpty()) return;
    QMenu menu(this);
    menu.addActions(context_actions_);
    menu.exec(viewport()->mapToGlobal(at));
}

QMimeData* CCommView::MakeDragData() const {
    QTreeWidgetItem* leaf = SelectedLeaf();
    CCommand* prototype = leaf ? GetItemData(leaf) : nullptr;
    if (!prototype) return nullptr;
    // The payload lists just this one prototype; the palette keeps its pointer.
    const ByteBuffer payload = ScenePayloadBytes({prototype});
    auto* data = new QMimeData;
    data->setData(
        QString::fromLatin1(kCopySceneFormat),
        QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size())));
    return data;
}

void CCommView::startDrag(Qt::DropActions) {
    QMimeData* data = MakeDragData();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The leaf's row as the tree draws it (icon and name), held a little right of the icon's middle.
    QRect row = visualItemRect(SelectedLeaf());
    // The width is capped at the icon, a 12-pixel gap and the name, so the image leaves out the
    // empty rest of the row.
    row.setWidth(std::min(row.width(),
                          kSmallImageSize + 12 + fontMetrics().horizontalAdvance(SelectedLeaf()->text(0))));
    QPixmap image = viewport()->grab(row);
    // If the grab yields nothing, the command type's small icon stands in.
    if (image.isNull()) image = SmallImage(kFirstCommandImage + GetItemData(SelectedLeaf())->GetType());
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(17, 9));
    CSceneDropSource(true).GiveFeedback(*drag);
    // Only the copy action is offered and used as the default, whatever actions the view passed
    // in.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

}  // namespace skenvara
