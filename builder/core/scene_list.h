#pragma once
// The scene list's editing logic over a plain line model: one line per command of the document's list,
// in the same order, with a selection and a caret line. The list widget draws these lines and forwards
// the user's actions here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/core/scene_doc.h"
#include "builder/core/scene_payload.h"

namespace skenvara {

class SceneList {
public:
    // Answers a Yes/No question with IDYES or IDNO.
    using AskFn = std::function<int(const std::string& question)>;

    explicit SceneList(CSceneDoc& doc);

    // Rebuilds the lines from the document's list (after New and Open): nothing selected, caret on 0.
    void Refill();
    size_t GetCount() const { return selected_.size(); }
    CCommand* GetCommand(size_t line) const { return doc_.GetCommandList().at(line); }

    bool IsSelected(size_t line) const { return selected_.at(line); }
    void SetSel(size_t line, bool selected) { selected_.at(line) = selected; }
    void DeselectAll();
    std::vector<size_t> GetSelectedLines() const;
    int GetCaret() const { return caret_; }
    void SetCaret(int line) { caret_ = line; }

    // Inserts before the caret line, or appends when `add`; the new line alone is selected and becomes
    // the caret line. The list takes ownership. Returns the line index.
    size_t InsertCommand(std::unique_ptr<CCommand> command, bool add);
    // The question DeleteSelected asks for `count` selected lines.
    static std::string DeleteQuestion(size_t count);
    // Deletes the selected lines, after asking through `ask` when `ask_first`. False when nothing was
    // selected or the answer was not Yes.
    bool DeleteSelected(bool ask_first, const AskFn& ask);

    // Recomputes every command's indent by the options' tab size.
    void Indent();
    // True when the scene may be played. Otherwise the offending line alone is selected and made the
    // caret line, after a message through the engine notifier (or the command's own Check).
    bool CheckScene();

    // Enables (deactivate = false) or disables the selected commands; marks the scene modified.
    void SetActivation(bool deactivate);
    void ActivateAll();

    // The project path with ".txt" appended, and the text written there.
    static std::string DumpFileName(const std::string& project_path);
    std::string DumpText() const;
    // Writes the dump beside the project. `save` is the GUI's Save command, run when the scene has no path
    // yet. False (after the SaveSceneFirst message) when there is still no path, or on a write error; true
    // and nothing written for an empty list. `written` receives the file name.
    bool DumpScene(const std::function<void()>& save, std::string* written = nullptr,
                   std::string* error = nullptr);

    // The clipboard and drag transfers.
    // The selected lines' commands as a copy payload; for a cut, targets outside the selection are written
    // as their indices once the selected lines are gone.
    ByteBuffer CopyPayload(bool cut);
    // Where a paste goes: after the one selected line, else at the end.
    size_t PastePosition() const;
    // Reads a copy payload and inserts it at `position`; false (nothing changed) when it is refused.
    bool Paste(std::span<const uint8_t> bytes, size_t position, std::string* error = nullptr);
    // Inserts a checked payload at `position`: links inside the payload are kept; a link outside it goes to
    // this scene's line of that index when its type fits. Only the new lines are selected, the last is
    // the caret line.
    void PasteFrom(ScenePayload payload, size_t position);
    // Moves the lines `moved_descending` (highest first) to the drop-target line `target_line`, or to the
    // end (-1); `pressed_line` is the line the drag started on. The moved lines are selected.
    void MoveLines(const std::vector<size_t>& moved_descending, int target_line, int pressed_line);
    // The drop-target line's command takes `target` (a line of this list) as its target; only that line
    // is selected. False when either does not fit.
    bool LinkLine(size_t line, CCommand* target);

private:
    void SelectOnly(size_t line);
    // Inserts `commands` from line `at` on, selected alone, the last as the caret line; the scene is
    // indented again and marked modified.
    void InsertSelected(size_t at, std::vector<std::unique_ptr<CCommand>>& commands);

    CSceneDoc& doc_;
    std::vector<bool> selected_;
    int caret_ = 0;
};

}  // namespace skenvara
