#pragma once
// The scene's commands in play order. The list owns them and tells each command which list holds it.
#include <memory>
#include <vector>

#include "engine/model/command.h"

namespace skenvara {

class CCommandList {
public:
    CCommandList() = default;
    ~CCommandList() { RemoveAll(); }
    CCommandList(const CCommandList&) = delete;
    CCommandList& operator=(const CCommandList&) = delete;

    size_t size() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }
    CCommand* at(size_t index) const { return commands_.at(index).get(); }
    CCommand* operator[](size_t index) const { return commands_[index].get(); }

    CCommand* Append(std::unique_ptr<CCommand> command);
    // Inserts before `index` (at the end when index >= size()).
    CCommand* Insert(size_t index, std::unique_ptr<CCommand> command);
    // Takes the command out of the list and hands it to the caller.
    std::unique_ptr<CCommand> Remove(size_t index);
    // Deletes every command, first to last.
    void RemoveAll();
    // Moves every command of `other` to the end of this list.
    void TakeAll(CCommandList& other);
    // Gives every command its position as its list index, so that references can be written as indexes.
    void Number();
    // Numbers the list, then checks each command in play order up to the first that fails: its index, or
    // size() when every command passes.
    size_t CheckAll();
    // The position of `command` in the list, or -1.
    int IndexOf(const CCommand* command) const;

private:
    std::vector<std::unique_ptr<CCommand>> commands_;
};

}  // namespace skenvara
