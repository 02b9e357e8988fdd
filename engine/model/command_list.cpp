#include "engine/model/command_list.h"

namespace skenvara {

CCommand* CCommandList::Append(std::unique_ptr<CCommand> command) {
    return Insert(commands_.size(), std::move(command));
}

CCommand* CCommandList::Insert(size_t index, std::unique_ptr<CCommand> command) {
    command->list_ = this;
    CCommand* raw = command.get();
    if (index > commands_.size()) index = commands_.size();
    commands_.insert(commands_.begin() + static_cast<std::ptrdiff_t>(index), std::move(command));
    return raw;
}

std::unique_ptr<CCommand> CCommandList::Remove(size_t index) {
    std::unique_ptr<CCommand> command = std::move(commands_.at(index));
    commands_.erase(commands_.begin() + static_cast<std::ptrdiff_t>(index));
    command->list_ = nullptr;
    return command;
}

void CCommandList::RemoveAll() {
    // First to last, each command still able to reach the ones after it while it unlinks itself.
    for (auto& command : commands_) command.reset();
    commands_.clear();
}

void CCommandList::TakeAll(CCommandList& other) {
    commands_.reserve(commands_.size() + other.commands_.size());
    for (auto& command : other.commands_) {
        command->list_ = this;
        commands_.push_back(std::move(command));
    }
    other.commands_.clear();
}

void CCommandList::Number() {
    for (size_t i = 0; i < commands_.size(); ++i) commands_[i]->SetIndex(static_cast<int>(i));
}

size_t CCommandList::CheckAll() {
    Number();
    size_t i = 0;
    while (i < commands_.size() && commands_[i]->Check()) ++i;
    return i;
}

int CCommandList::IndexOf(const CCommand* command) const {
    for (size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i].get() == command) return static_cast<int>(i);
    return -1;
}

}  // namespace skenvara
