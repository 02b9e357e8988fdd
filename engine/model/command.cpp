/*
 * Gives commands their shared behaviour. Label, indent and disabled flag are saved and loaded in
 * that one order. A disabled command passes its check whatever its label. Edit runs the editor on
 * a copy and, only on OK, takes the values back and moves this command to the copy's target.
 */
#include "engine/model/command.h"

#include <algorithm>

#include "engine/base/notifier.h"
#include "engine/model/command_dialogs.h"
#include "platform/string_table.h"

namespace skenvara {

std::string CommandTypeName(int type) {
    // Play (10) reads string id kTypeNameStringBase + 10; the header's static_assert keeps these
    // ids in type order.
    return LoadString(kTypeNameStringBase + type);
}

void CCommand::CopyFrom(const CCommand& other) {
    label.CopyFrom(other.label);
    indent = other.indent;
}

void CCommand::Save(ArchiveWriter& ar) const {
    label.Save(ar);
    ar.WriteInt(indent);
    ar.WriteInt(disabled_);
}

void CCommand::Load(ArchiveReader& ar) {
    label.Load(ar);
    indent = ar.ReadInt();
    disabled_ = ar.ReadInt();
}

bool CCommand::Check() {
    return IsDisabled() || label.Check();
}

void CCommand::DescribeBase(std::string& out) const {
    out += CommandTypeName(type_);
    label.Describe(out);
}

void CCommand::Describe(std::string& out) const {
    DescribeBase(out);
}

int CCommand::GetTargetIndex() const {
    const CCommand* target = GetTarget();
    return target ? target->GetIndex() : -1;
}

std::unique_ptr<CCommand> CCommand::MakeEditCopy() const {
    std::unique_ptr<CCommand> copy = CreateNew();
    copy->CopyFrom(*this);
    // The copy only points at the target; it is never listed among the target's dependents, so that
    // dropping it on Cancel changes nothing.
    if (CCommand* target = GetTarget()) copy->SetTarget(target);
    return copy;
}

int CCommand::Edit(DialogParent parent) {
    CommandEditor* editor = GetCommandEditor();
    if (!editor) return IDCANCEL;
    std::unique_ptr<CCommand> copy = MakeEditCopy();
    const int result = editor->EditCommand(*copy, parent);
    if (result == IDOK) {
        CCommand* new_target = copy->GetTarget();
        CCommand* old_target = GetTarget();
        ApplyEdit(*copy);
        if (old_target || new_target) {
            // Leave the old target's dependents, take the dialog's target and join its dependents.
            if (old_target) old_target->RemoveDependent(this);
            // With a TargetCommand as old target, leaving its list also clears this command's
            // target, so SetTarget finds nothing more to leave, and the same target chosen again
            // is left and rejoined once.
            if (new_target) {
                SetTarget(new_target);
                new_target->AddDependent(this);
            }
        }
    }
    // Runs on OK and Cancel alike. The copy was never listed with its target, so clearing it keeps
    // its destructor from asking that target to drop it.
    copy->ClearTarget();
    return result;
}

bool CDependentList::Remove(CCommand* command) {
    auto it = std::find(entries_.begin(), entries_.end(), command);
    if (it == entries_.end()) return false;
    command->ClearTarget();
    entries_.erase(it);
    return true;
}

void CDependentList::ClearAll() {
    for (CCommand* c : entries_) c->ClearTarget();
    entries_.clear();
}

void CDependentList::Save(ArchiveWriter& ar) const {
    // Writes the count, then each dependent's index as set by CCommandList::Number; a command
    // never numbered writes -1.
    ar.WriteInt(static_cast<int32_t>(entries_.size()));
    for (const CCommand* c : entries_) ar.WriteInt(c->GetIndex());
}

}  // namespace skenvara
