#pragma once
// The scene list: one owner-drawn line per command of the document, in play order, with the command's
// icon and description indented by its loop nesting, in the options' font and colour for its kind. The
// editing rules live in SceneList; this view draws its lines and keeps the two selections in step.
#include <QDialog>
#include <QListView>
#include <QMimeData>
#include <QTimer>
#include <functional>
#include <memory>

#include "builder/core/line_look.h"
#include "builder/core/scene_list.h"
#include "builder/frame/make_driver.h"
#include "builder/frame/scene_list_model.h"

namespace skenvara {

class BuilderServices;
class SceneLineDelegate;
class CSceneDataSource;

class CSceneView : public QListView {
    Q_OBJECT
public:
    CSceneView(BuilderServices& services, CSceneDoc& doc, QWidget* parent = nullptr);
    ~CSceneView() override;

    SceneList& List() { return list_; }
    SceneListModel& Model() { return model_; }
    int GetCount() const { return static_cast<int>(list_.GetCount()); }
    int GetSelCount() const { return static_cast<int>(list_.GetSelectedLines().size()); }
    int GetCaret() const { return list_.GetCaret(); }
    bool IsSelected(int line) const;
    // Selects exactly these lines; the caret goes to `caret` (or stays).
    void SelectLines(const std::vector<size_t>& lines, int caret = -1);
    void SelectAll();
    // The text a line shows: its description after one space per indent unit.
    QString LineText(int line) const;

    // Empties and refills the lines from the document (after New and Open).
    void OnInitialUpdate();
    // The operations of the scene list; each keeps the view, the selection and the document in step.
    size_t InsertCommand(std::unique_ptr<CCommand> command, bool add);
    bool DeleteSelected(bool ask);
    void EditLine(int line);
    void Refresh();
    void Indent();
    bool CheckScene();
    void SetActivation(bool deactivate);
    void ActivateAll();
    // Writes the dump beside the project, running `save` first when the scene has no path; opens the
    // written file with the desktop's default program.
    bool DumpScene(const std::function<void()>& save);
    // After the options changed (the options dialog's OK): fonts measured again, every line laid out
    // again, the selection, the caret line and both scroll positions kept, the indents recomputed.
    void OptionsChanged();
    // The Options dialog on a copy of the options; on OK the copy is taken and OptionsChanged runs.
    bool EditOptions();

    // Cut (`cut`) and Copy: the selected lines go to the clipboard as copied scene lines, written now; a
    // cut then deletes them without asking. False when nothing was selected.
    bool CopyToClipboard(bool cut);
    // Pastes copied scene lines after the one selected line, else at the end; a beep and no change when
    // the clipboard holds none or they are damaged.
    bool Paste();
    // True when the clipboard holds copied scene lines.
    static bool ClipboardHasScene();

    // The Make commands: screen saver (false, false), empty player (true, false), version 4.0 (false,
    // true). The frame's Save (`save_for_make`, returning the path, "" when cancelled) runs first.
    bool MakeScreenSaver(bool empty_player, bool version_400);
    void SetSaveForMake(std::function<std::string()> save) { save_for_make_ = std::move(save); }
    MakeHooks& make_hooks() { return make_hooks_; }
    // What the last finished Make run made.
    const MakeOutcome& last_make() const { return last_make_; }

    void SetContextActions(const QList<QAction*>& actions) { context_actions_ = actions; }

    // Drag and drop. A drag of the selected lines starts when the mouse moves with the left button down
    // on a line; the drop side decides copy, move or link by the effect rule.
    // True while a drag started here runs (the builder answers hand-overs "busy" meanwhile).
    bool dragging() const { return drag_ != nullptr; }
    // The first and last steps of a drag, apart so that tests can drop without the desktop's drag loop:
    // the data of the selected lines' drag with `pressed_line` under the press, and its end.
    CSceneDataSource* BeginDrag(int pressed_line);
    void EndDrag();
    // The line's icon, the time and its description on teal, which is transparent.
    QPixmap BuildDragImage(int line) const;
    // How line `line` is drawn now.
    LineLook GetLineLook(int line) const;
    const LineDragState& drag_over() const { return drag_over_; }
    // False while a drag runs from here or is over the list.
    bool FocusRectShown() const { return !drag_ && !drag_over_.over; }
    // One step of the auto-scroll in the margins along the list's edges (the scroll timer's); false when
    // there was nothing to scroll that way.
    bool AutoScrollStep();

signals:
    // The selection, the caret line or the line count changed.
    void stateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Copies the list's selection and caret into the view, or the view's into the list.
    void PushSelection();
    void PullSelection();
    void AfterChange();

    // The drag that started here: its serial, the dragged lines and commands, and the whole list as it
    // stood, so that a drop never acts on a list that changed meanwhile.
    struct OwnDrag {
        uint32_t serial = 0;
        int pressed_line = -1;
        std::vector<size_t> lines;
        std::vector<CCommand*> commands;
        std::vector<const CCommand*> snapshot;
    };
    void StartDrag();
    bool ListUnchanged() const;
    ByteBuffer RenderDragPayload(const QString& format) const;
    bool IsOwnDrag(const QMimeData* data) const;
    DropEffect Effect(Qt::KeyboardModifiers modifiers) const;
    bool EnteredSelected(int line) const;
    void TrackDragOver(QPoint point);
    void HighlightLine(int line, bool on);
    void SetLineSelected(int line, bool on);
    void EndDragOver();
    bool ApplyDrop(DropEffect effect, const QMimeData* data);

    BuilderServices& services_;
    CSceneDoc& doc_;
    SceneList list_;
    SceneListModel model_;
    SceneLineDelegate* delegate_;
    QList<QAction*> context_actions_;
    bool syncing_ = false;
    std::function<std::string()> save_for_make_;
    MakeHooks make_hooks_;
    MakeOutcome last_make_;

    bool press_pending_ = false;
    QPoint press_point_;
    int pressed_line_ = -1;
    std::unique_ptr<OwnDrag> drag_;
    LineDragState drag_over_;
    bool drag_from_here_ = false;
    std::vector<bool> entered_selection_;
    int entered_caret_ = -1;
    QTimer* scroll_timer_ = nullptr;
    QPoint scroll_direction_;  // -1, 0 or 1 across and down
    QPoint last_drag_point_;
};

}  // namespace skenvara
