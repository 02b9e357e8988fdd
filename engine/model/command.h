#pragma once
// The script command model: every command of a scene is one object of the sixteen classes derived from
// CCommand. Commands copy, store, check, describe and run themselves; commands that refer to an
// Image/Text or a Media keep a target pointer that the target tracks in its dependents list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/records/command_param.h"
#include "resources/string_ids.h"

namespace skenvara {

class DeviceContext;
class CSceneThread;
class CCommandList;
class CDependentList;

enum CommandType : int32_t {
    kCmdImageText = 0,
    kCmdShow = 1,
    kCmdMove = 2,
    kCmdHide = 3,
    kCmdWait = 4,
    kCmdCls = 5,
    kCmdRepeat = 6,
    kCmdUntil = 7,
    kCmdLine = 8,
    kCmdMedia = 9,
    kCmdPlay = 10,
    kCmdStop = 11,
    kCmdComment = 12,
    kCmdUrl = 13,
    kCmdShowHtml = 14,
    kCmdHideHtml = 15,
};
constexpr int kCommandTypeCount = 16;
// Whether a table with one row per command type (each row naming its `type`) lists them in type order,
// so that a row's index is its type code.
template <class Row, size_t N>
constexpr bool HasOneRowPerCommandType(const Row (&rows)[N]) {
    if (N != kCommandTypeCount) return false;
    for (size_t code = 0; code < N; ++code)
        if (rows[code].type != static_cast<int>(code)) return false;
    return true;
}
// The display name of type `code` is this string id plus the code.
constexpr int kTypeNameStringBase = strings::builder::kCommandTypeNameImageText;
static_assert(strings::builder::kCommandTypeNameHideHtml - kTypeNameStringBase == kCommandTypeCount - 1,
              "the command type names are one run of ids in type order");

// Opaque handle of the window that owns a dialog; the engine never looks inside.
using DialogParent = void*;

class CCommand {
public:
    explicit CCommand(CommandType type) : type_(type) {}
    virtual ~CCommand() = default;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // Copies the values of another command of the same class. The base copies the label and the indent,
    // never the type, the list index or the disabled flag.
    virtual void CopyFrom(const CCommand& other);
    virtual void Save(ArchiveWriter& ar) const;
    virtual void Load(ArchiveReader& ar);
    // Validates and prepares the command before a play or a make; false stops the caller (which has seen
    // the command's own message).
    virtual bool Check();
    // Appends the line shown in the scene list.
    virtual void Describe(std::string& out) const;
    // Runs the command in the player. `position` is the player's loop position, which Until rewrites.
    // Nonzero lets the step mode pause after the command.
    virtual bool Execute(DeviceContext& dc, int& position, CSceneThread& player) = 0;
    virtual std::unique_ptr<CCommand> CreateNew() const = 0;
    // What the user is told when Execute failed on the way (memory ran out for a picture); empty when
    // nothing is to be shown, and the failure goes to standard error only.
    virtual std::string FailureText() const { return {}; }

    // Image/Text and Media record the commands that refer to them.
    virtual void AddDependent(CCommand* command) {}
    virtual void RemoveDependent(CCommand* command) {}
    // Show, Move, Hide, Play and Stop refer to a target.
    virtual void SetTarget(CCommand* target) {}
    virtual void ClearTarget() {}
    virtual CCommand* GetTarget() const { return nullptr; }
    int GetTargetIndex() const;

    // Image/Text and Media own the list of commands that refer to them; others have none.
    virtual CDependentList* GetDependents() { return nullptr; }
    const CDependentList* GetDependents() const { return const_cast<CCommand*>(this)->GetDependents(); }
    // The type codes that may refer to this command (Show/Move/Hide for an Image/Text, Play/Stop for a
    // Media); the archive reader refuses any other.
    virtual bool AcceptsDependent(int type) const { return false; }

    // Opens the command's dialog on a copy and copies it back on OK; returns the dialog's result.
    virtual int Edit(DialogParent parent);

    void SetDisabled(bool disabled) { disabled_ = disabled ? 1 : 0; }
    bool IsDisabled() const { return disabled_ != 0; }
    CommandType GetType() const { return type_; }
    int GetIndex() const { return index_; }
    void SetIndex(int index) { index_ = index; }
    // The list that holds the command, or null; kept by CCommandList.
    const CCommandList* GetList() const { return list_; }

    CCommandLabel label;
    int32_t indent = 0;

protected:
    // The type name, the label part and " [".
    void DescribeBase(std::string& out) const;
    // A copy of this command for a dialog to edit: every value, and the same target (not registered
    // with it). Derived commands whose dialogs need more override it.
    virtual std::unique_ptr<CCommand> MakeEditCopy() const;
    // Takes back what the dialog changed; the default copies the whole copy back.
    virtual void ApplyEdit(const CCommand& edited) { CopyFrom(edited); }

private:
    friend class CCommandList;
    CommandType type_;
    int index_ = -1;
    int32_t disabled_ = 0;
    const CCommandList* list_ = nullptr;
};

// The display name of a command type ("Image/Text", "Show", ...).
std::string CommandTypeName(int type);

// The commands that refer to an Image/Text or a Media. Holds no ownership of the commands themselves.
class CDependentList {
public:
    void Add(CCommand* command) { entries_.push_back(command); }
    // Removes the first entry for `command` and clears its target; false when it is not listed.
    bool Remove(CCommand* command);
    // Clears every dependent's target and empties the list (the owner is going away).
    void ClearAll();
    void Save(ArchiveWriter& ar) const;
    const std::vector<CCommand*>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

private:
    std::vector<CCommand*> entries_;
};

// A command whose settings live in one embedded settings object.
template <class Param>
class CParamCommand : public CCommand {
public:
    explicit CParamCommand(CommandType type) : CCommand(type) {}

    void CopyFrom(const CCommand& other) override {
        CCommand::CopyFrom(other);
        param.CopyFrom(static_cast<const CParamCommand&>(other).param);
    }
    void Save(ArchiveWriter& ar) const override {
        CCommand::Save(ar);
        param.Save(ar);
    }
    void Load(ArchiveReader& ar) override {
        CCommand::Load(ar);
        param.Load(ar);
    }
    bool Check() override {
        if (IsDisabled()) return true;
        const bool label_ok = label.Check();
        const bool param_ok = param.Check();
        return label_ok && param_ok;
    }
    // Type name, label part, the settings' text and "]".
    void Describe(std::string& out) const override {
        DescribeBase(out);
        param.Describe(out);
        out += "]";
    }

    Param param;

protected:
    // The dialog edits the settings and the label; both come back on OK.
    void ApplyEdit(const CCommand& edited) override {
        const auto& e = static_cast<const CParamCommand&>(edited);
        param.CopyFrom(e.param);
        label.CopyFrom(e.param.label);
    }
    std::unique_ptr<CCommand> MakeEditCopy() const override {
        auto copy = CCommand::MakeEditCopy();
        auto& c = static_cast<CParamCommand&>(*copy);
        c.param.label.CopyFrom(label);
        return copy;
    }
};

}  // namespace skenvara
