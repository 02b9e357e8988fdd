#pragma once
// The command palette: a tree with the root "Commands" and one leaf per command type, each leaf holding
// that type's prototype. Editing a leaf edits the prototype; when the dialog is accepted the frame takes
// the prototype into the scene and a fresh one takes its place.
#include <QMimeData>
#include <QTreeWidget>
#include <memory>

#include "engine/scene/command_registry.h"

namespace skenvara {

class CCommView : public QTreeWidget, public PaletteTree {
    Q_OBJECT
public:
    explicit CCommView(CCommandRegistry& registry, QWidget* parent = nullptr);

    // PaletteTree, as the registry fills and updates the tree.
    Item InsertItem(const std::string& text, int image, int selected_image, Item parent,
                    CCommand* data) override;
    CCommand* GetItemData(Item item) const override;
    void SetItemData(Item item, CCommand* data) override;

    QTreeWidgetItem* Root() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    // The leaf of type `code`, or null.
    QTreeWidgetItem* Leaf(int code) const;
    // True while a leaf (not the root) is selected.
    bool IsLeafSelected() const;
    // Selects the root's first child and expands the root.
    void OnInitialUpdate();

    // Edits the selected leaf's prototype; on OK emits prototypeAccepted. False when nothing was edited or
    // the dialog was cancelled.
    bool EditCurrent();
    // The selected leaf's prototype for the scene, a fresh default prototype staying in its place; null
    // when no leaf is selected.
    std::unique_ptr<CCommand> TakeSelectedPrototype();

    // Wide enough for the longest command name with the root expanded: the frame's splitter keeps the
    // palette at this width beside the scene list.
    QSize sizeHint() const override;

    // The actions of the context menu (Add, Insert, Preview), owned by the frame.
    void SetContextActions(const QList<QAction*>& actions) { context_actions_ = actions; }
    // What a drag of the selected leaf carries (null for no leaf): a copy payload of its prototype.
    QMimeData* MakeDragData() const;

signals:
    // The selected leaf's prototype was edited and accepted: the frame puts it into the scene.
    void prototypeAccepted();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A leaf drags a copy of its prototype (copy only); the root drags nothing.
    void startDrag(Qt::DropActions actions) override;

private:
    QTreeWidgetItem* SelectedLeaf() const;

    CCommandRegistry& registry_;
    QList<QAction*> context_actions_;
};

}  // namespace skenvara
