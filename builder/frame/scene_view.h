#pragma once
// The scene list: one owner-drawn line per command of the document, in play order, with the command's
// icon and description indented by its loop nesting, in the options' font and colour for its kind. The
// editing rules live in SceneList; this view draws its lines and keeps the two selections in step.
#include <QDialog>
#include <QListView>
#include <functional>
#include <memory>

#include "builder/core/scene_list.h"
#include "builder/frame/make_driver.h"
#include "builder/frame/scene_list_model.h"

namespace skenvara {

class SceneLineDelegate;

class CSceneView : public QListView {
    Q_OBJECT
public:
    explicit CSceneView(CSceneDoc& doc, QWidget* parent = nullptr);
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
    // Tests answer the dialog through `SetOptionsDialogRunnerForTesting`.
    bool EditOptions();
    using OptionsDialogRunner = std::function<int(QDialog& dialog)>;
    static void SetOptionsDialogRunnerForTesting(OptionsDialogRunner runner);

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

    // The player's calibration count (start-up's LoadOrMeasureCalibration); the preview copies it.
    uint32_t calibration_count() const { return calibration_count_; }
    void SetCalibrationCount(uint32_t count) { calibration_count_ = count; }

signals:
    // The selection, the caret line or the line count changed.
    void stateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Copies the list's selection and caret into the view, or the view's into the list.
    void PushSelection();
    void PullSelection();
    void AfterChange();

    CSceneDoc& doc_;
    SceneList list_;
    SceneListModel model_;
    SceneLineDelegate* delegate_;
    QList<QAction*> context_actions_;
    bool syncing_ = false;
    uint32_t calibration_count_ = 0;
    std::function<std::string()> save_for_make_;
    MakeHooks make_hooks_;
    MakeOutcome last_make_;
};

}  // namespace skenvara
