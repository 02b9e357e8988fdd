/*
 * Edits the document's command list while keeping selected_, one flag per command, in step with
 * it: each insert, removal and move changes both at the same index, so GetCount matches the list's
 * size. Edits that change the scene re-indent it and set the document's modified flag. Clipboard
 * and drag transfers use scene_payload's writers and readers: CopyPayload numbers and serialises
 * the selected lines, Paste checks the bytes before PasteFrom links and inserts them, and
 * MoveLines pulls lines out and reinserts them through InsertSelected.
 */
#include "builder/core/scene_list.h"

#include <algorithm>

#include "engine/base/notifier.h"
#include "engine/scene/scene_text.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

SceneList::SceneList(CSceneDoc& doc) : doc_(doc) {
    Refill();
}

void SceneList::Refill() {
    // Every line starts unselected, and the caret goes to 0 even when the list is empty.
    selected_.assign(doc_.GetCommandList().size(), false);
    caret_ = 0;
}

void SceneList::DeselectAll() {
    selected_.assign(selected_.size(), false);
}

void SceneList::SelectOnly(size_t line) {
    DeselectAll();
    // at() throws std::out_of_range for a line past the end, before the caret is moved.
    selected_.at(line) = true;
    caret_ = static_cast<int>(line);
}

std::vector<size_t> SceneList::GetSelectedLines() const {
    std::vector<size_t> lines;
    for (size_t i = 0; i < selected_.size(); ++i)
        if (selected_[i]) lines.push_back(i);
    return lines;
}

size_t SceneList::InsertCommand(std::unique_ptr<CCommand> command, bool add) {
    // Appending is also the fallback when the caret lies outside the lines: caret -1, or caret 5
    // in a 5-line list, inserts at index 5.
    size_t index = selected_.size();
    if (!add && caret_ >= 0 && static_cast<size_t>(caret_) < selected_.size())
        index = static_cast<size_t>(caret_);
    doc_.GetCommandList().Insert(index, std::move(command));
    // The flag goes in at the command's index so that the later lines' flags stay aligned with
    // their commands; SelectOnly then clears them all.
    selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(index), false);
    SelectOnly(index);
    Indent();
    doc_.SetModifiedFlag();
    return index;
}

std::string SceneList::DeleteQuestion(size_t count) {
    std::string text = LoadString(strings::builder::kDeleteCommandQuestion);
    if (count > 1) text += 's';
    text += '?';
    return text;
}

bool SceneList::DeleteSelected(bool ask_first, const AskFn& ask) {
    const std::vector<size_t> lines = GetSelectedLines();
    if (lines.empty()) return false;
    // With ask_first and no ask function, the question cannot be answered Yes, so nothing is
    // deleted.
    if (ask_first && (!ask || ask(DeleteQuestion(lines.size())) != IDYES)) return false;
    CCommandList& list = doc_.GetCommandList();
    // Last to first, so that the earlier indexes stay valid; destroying a command unlinks its targets.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        list.Remove(*it);
        selected_.erase(selected_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    if (caret_ >= static_cast<int>(selected_.size()))
        caret_ = selected_.empty() ? 0 : static_cast<int>(selected_.size()) - 1;
    Indent();
    doc_.SetModifiedFlag();
    return true;
}

void SceneList::Indent() {
    IndentCommands(doc_.GetCommandList(), doc_.GetRegistry().GetOptions().tab_size);
}

bool SceneList::CheckScene() {
    CCommandList& list = doc_.GetCommandList();
    if (list.empty()) return true;
    // The first pass matches enabled Repeats against Untils and stops at the first Until with no
    // open Repeat, leaving line on it. An excess Until is reported at that line; a missing Until
    // is reported at the last line, since line then equals the size.
    int balance = 0;
    size_t line = 0;
    for (; line < list.size(); ++line) {
        const CCommand* command = list[line];
        if (command->IsDisabled()) continue;
        if (command->GetType() == kCmdRepeat) ++balance;
        if (command->GetType() == kCmdUntil && --balance < 0) break;
    }
    size_t failed = 0;
    if (balance != 0) {
        ShowStopMessage(
            LoadString(balance > 0 ? strings::builder::kMissingUntil : strings::builder::kMissingRepeat));
        failed = line < list.size() ? line : list.size() - 1;
    } else {
        // With the loops balanced, CheckAll returns the index of a failing line, or the list size
        // when every command passes.
        failed = list.CheckAll();
        if (failed == list.size()) return true;
    }
    SelectOnly(failed);
    return false;
}

void SceneList::SetActivation(bool deactivate) {
    for (size_t line : GetSelectedLines()) GetCommand(line)->SetDisabled(deactivate);
    doc_.SetModifiedFlag();
}

void SceneList::ActivateAll() {
    CCommandList& list = doc_.GetCommandList();
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetDisabled(false);
    doc_.SetModifiedFlag();
}

std::string SceneList::DumpFileName(const std::string& project_path) {
    return project_path + ".txt";
}

std::string SceneList::DumpText() const {
    return DumpSceneText(doc_.GetCommandList(), "\r\n");
}

bool SceneList::DumpScene(const std::function<void()>& save, std::string* written, std::string* error) {
    if (doc_.GetCommandList().empty()) return true;
    // The path is read again after save, since the save command may end without one.
    if (doc_.GetPathName().empty() && save) save();
    if (doc_.GetPathName().empty()) {
        ShowStopMessage(LoadString(strings::builder::kSaveSceneFirst));
        return false;
    }
    const std::string name = DumpFileName(doc_.GetPathName());
    const std::string text = DumpText();
    // The dump goes to the project path plus ".txt", so "scene.prj" gives "scene.prj.txt", written
    // with CRLF line ends.
    if (!WriteFileAtomically(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error))
        return false;
    if (written) *written = name;
    return true;
}

ByteBuffer SceneList::CopyPayload(bool cut) {
    const std::vector<size_t> lines = GetSelectedLines();
    CCommandList& list = doc_.GetCommandList();
    // A plain copy passes no cut lines, so every line is numbered by its own position; a cut
    // numbers the remaining lines as they will stand once the cut is done.
    NumberForCopy(list, cut ? lines : std::vector<size_t>{});
    std::vector<CCommand*> commands;
    commands.reserve(lines.size());
    for (size_t line : lines) commands.push_back(list[line]);
    return ScenePayloadBytes(commands);
}

size_t SceneList::PastePosition() const {
    const std::vector<size_t> lines = GetSelectedLines();
    return lines.size() == 1 ? lines.front() + 1 : GetCount();
}

bool SceneList::Paste(std::span<const uint8_t> bytes, size_t position, std::string* error) {
    std::optional<ScenePayload> payload = ReadScenePayload(bytes, doc_.GetRegistry(), error);
    if (!payload) return false;
    PasteFrom(std::move(*payload), position);
    return true;
}

void SceneList::PasteFrom(ScenePayload payload, size_t position) {
    CCommandList& list = doc_.GetCommandList();
    list.Number();
    std::vector<std::unique_ptr<CCommand>>& fresh = payload.commands;
    for (size_t i = 0; i < fresh.size(); ++i) {
        const PayloadLink& link = payload.links[i];
        // A negative index means no target. A flag-0 index past this scene, or naming a command of
        // the wrong type, is dropped and leaves the pasted command unlinked. Flag-1 indices were
        // checked for range and type by ReadScenePayload.
        if (link.index < 0) continue;
        const auto index = static_cast<size_t>(link.index);
        CCommand* target = nullptr;
        if (link.in_payload == 1)
            target = fresh[index].get();
        else if (index < list.size() && TargetFits(list[index]->GetType(), fresh[i]->GetType()))
            target = list[index];
        if (!target) continue;
        fresh[i]->SetTarget(target);
        // Both sides of the link are set: the dependent's target and the target's dependents.
        target->AddDependent(fresh[i].get());
    }
    // The position is clamped to the list size, so a position past the end appends.
    InsertSelected(std::min(position, list.size()), fresh);
}

void SceneList::InsertSelected(size_t at, std::vector<std::unique_ptr<CCommand>>& commands) {
    CCommandList& list = doc_.GetCommandList();
    DeselectAll();
    // The commands are moved out, leaving the vector's entries null. The flags inserted after them
    // are all true, so exactly the new lines end up selected.
    for (size_t i = 0; i < commands.size(); ++i) list.Insert(at + i, std::move(commands[i]));
    selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(at), commands.size(), true);
    // An empty batch leaves the caret where it was.
    if (!commands.empty()) caret_ = static_cast<int>(at + commands.size() - 1);
    Indent();
    doc_.SetModifiedFlag();
}

void SceneList::MoveLines(const std::vector<size_t>& moved_descending, int target_line, int pressed_line) {
    CCommandList& list = doc_.GetCommandList();
    const size_t position = target_line >= 0 ? static_cast<size_t>(target_line) : list.size();
    std::vector<std::unique_ptr<CCommand>> moved(moved_descending.size());
    // Filled from its end, so that the moved lines keep their order.
    size_t slot = moved.size();
    for (size_t line : moved_descending) {
        // Removing the highest line first keeps each lower index valid until it is used.
        moved[--slot] = list.Remove(line);
        selected_.erase(selected_.begin() + static_cast<std::ptrdiff_t>(line));
    }
    InsertSelected(MoveInsertPosition(moved_descending, position, pressed_line, target_line), moved);
}

bool SceneList::LinkLine(size_t line, CCommand* target) {
    CCommandList& list = doc_.GetCommandList();
    // IndexOf below zero means the target is not a command of this list.
    if (line >= list.size() || !target || list.IndexOf(target) < 0) return false;
    CCommand* dependent = list[line];
    if (!TargetFits(target->GetType(), dependent->GetType())) return false;
    dependent->SetTarget(target);
    target->AddDependent(dependent);
    SelectOnly(line);
    doc_.SetModifiedFlag();
    return true;
}

}  // namespace skenvara
