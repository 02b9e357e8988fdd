#pragma once
// The scene's commands in play order. The list owns them and tells each command which list holds it.
#include <atomic>
#include <cstdint>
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
    CCommand* at(size_t index) const {
        Count(1);
        return commands_.at(index).get();
    }
    CCommand* operator[](size_t index) const {
        Count(1);
        return commands_[index].get();
    }
    // How many commands were looked at so far, by position or by the list's own passes: what walking the
    // list has cost, for tests and benchmarks to compare with its size.
    uint64_t lookups() const { return lookups_.load(std::memory_order_relaxed); }

    CCommand* Append(std::unique_ptr<CCommand> command);
    // Inserts before `index` (at the end when index >= size()).
    CCommand* Insert(size_t index, std::unique_ptr<CCommand> command);
    // Takes the command out of the list and hands it to the caller.
    std::unique_ptr<CCommand> Remove(size_t index);
    // Deletes every command, first to last. The targets' dependents are let go first, all at once, so
    // that no command searches its target's list on the way.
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
    // The Repeat that an Until at `position` (0..size()) loops back to: going back from the command
    // before it, every Until passed over takes one Repeat more, disabled ones included; -1 when the list
    // runs out first. Answered from a table made in one pass over the list and kept until the list
    // changes, so that checking every Until of a deeply nested scene costs one pass, not one per Until.
    int OpenRepeatAt(size_t position) const;

private:
    void ForgetLoops() { open_repeats_.clear(); }
    void Count(size_t commands) const { lookups_.fetch_add(commands, std::memory_order_relaxed); }

    std::vector<std::unique_ptr<CCommand>> commands_;
    // Per position (and one past the end): the innermost Repeat not yet closed there, or -1. Empty until
    // asked for; like the list itself, not to be used by two threads at once.
    mutable std::vector<int32_t> open_repeats_;
    mutable std::atomic<uint64_t> lookups_{0};
};

}  // namespace skenvara
