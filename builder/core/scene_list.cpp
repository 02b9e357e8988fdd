#include "builder/core/scene_list.h"

#include "engine/notifier.h"
#include "engine/scene_text.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

SceneList::SceneList(CSceneDoc& doc) : doc_(doc) {
    Refill();
}

void SceneList::Refill() {
    selected_.assign(doc_.GetCommandList().size(), false);
    caret_ = 0;
}

void SceneList::DeselectAll() {
    selected_.assign(selected_.size(), false);
}

void SceneList::SelectOnly(size_t line) {
    DeselectAll();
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
    size_t index = selected_.size();
    if (!add && caret_ >= 0 && static_cast<size_t>(caret_) < selected_.size())
        index = static_cast<size_t>(caret_);
    doc_.GetCommandList().Insert(index, std::move(command));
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
        list.Number();
        for (failed = 0; failed < list.size(); ++failed)
            if (!list[failed]->Check()) break;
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
    if (doc_.GetPathName().empty() && save) save();
    if (doc_.GetPathName().empty()) {
        ShowStopMessage(LoadString(strings::builder::kSaveSceneFirst));
        return false;
    }
    const std::string name = DumpFileName(doc_.GetPathName());
    const std::string text = DumpText();
    if (!WriteFileAtomically(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error))
        return false;
    if (written) *written = name;
    return true;
}

}  // namespace skenvara
