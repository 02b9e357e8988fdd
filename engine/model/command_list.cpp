#include "engine/model/command_list.h"

namespace skenvara {

CCommand* CCommandList::Append(std::unique_ptr<CCommand> command) {
    return Insert(commands_.size(), std::move(command));
}

CCommand* CCommandList::Insert(size_t index, std::unique_ptr<CCommand> command) {
    command->list_ = this;
    ForgetLoops();
    CCommand* raw = command.get();
    if (index > commands_.size()) index = commands_.size();
    commands_.insert(commands_.begin() + static_cast<std::ptrdiff_t>(index), std::move(command));
    return raw;
}

std::unique_ptr<CCommand> CCommandList::Remove(size_t index) {
    std::unique_ptr<CCommand> command = std::move(commands_.at(index));
    commands_.erase(commands_.begin() + static_cast<std::ptrdiff_t>(index));
    command->list_ = nullptr;
    ForgetLoops();
    return command;
}

void CCommandList::RemoveAll() {
    // Every command goes, so each target can forget its dependents in one sweep; a referring command
    // destroyed later finds no target to leave. Left to the commands, each would search its target's list,
    // which costs a scene of many Shows of one picture the square of their number.
    Count(commands_.size());
    for (auto& command : commands_)
        if (CDependentList* dependents = command->GetDependents()) dependents->ClearAll();
    // First to last, each command still able to reach the ones after it while it goes.
    for (auto& command : commands_) command.reset();
    commands_.clear();
    ForgetLoops();
}

void CCommandList::TakeAll(CCommandList& other) {
    commands_.reserve(commands_.size() + other.commands_.size());
    for (auto& command : other.commands_) {
        command->list_ = this;
        commands_.push_back(std::move(command));
    }
    other.commands_.clear();
    other.ForgetLoops();
    ForgetLoops();
}

void CCommandList::Number() {
    Count(commands_.size());
    for (size_t i = 0; i < commands_.size(); ++i) commands_[i]->SetIndex(static_cast<int>(i));
}

size_t CCommandList::CheckAll() {
    Number();
    size_t i = 0;
    while (i < commands_.size() && commands_[i]->Check()) ++i;
    Count(i);
    return i;
}

int CCommandList::IndexOf(const CCommand* command) const {
    for (size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i].get() == command) {
            Count(i + 1);
            return static_cast<int>(i);
        }
    Count(commands_.size());
    return -1;
}

int CCommandList::OpenRepeatAt(size_t position) const {
    if (position > commands_.size()) return -1;
    if (open_repeats_.size() != commands_.size() + 1) {
        // A Repeat opens a loop and an Until closes the innermost open one; an Until with none open
        // closes nothing. The innermost open Repeat before a position is where the backward count from
        // there reaches zero.
        Count(commands_.size());
        open_repeats_.assign(commands_.size() + 1, -1);
        std::vector<int32_t> open;
        for (size_t i = 0; i < commands_.size(); ++i) {
            open_repeats_[i] = open.empty() ? -1 : open.back();
            const int type = commands_[i]->GetType();
            if (type == kCmdRepeat) open.push_back(static_cast<int32_t>(i));
            if (type == kCmdUntil && !open.empty()) open.pop_back();
        }
        open_repeats_[commands_.size()] = open.empty() ? -1 : open.back();
    }
    return open_repeats_[position];
}

}  // namespace skenvara
