#pragma once
// Commands that refer to a target (Show, Move, Hide to an Image/Text; Play, Stop to a Media), and the
// targets themselves. The target pointer lives in the referring command's settings object; the target
// lists the command among its dependents.
#include "engine/model/command.h"

namespace skenvara {

// A command that others refer to: it owns the list of its dependents and clears their targets when it
// goes away, so that no command keeps a dangling target.
class TargetCommand : public CCommand {
public:
    using CCommand::CCommand;
    ~TargetCommand() override { dependents_.ClearAll(); }

    void AddDependent(CCommand* command) override { dependents_.Add(command); }
    void RemoveDependent(CCommand* command) override { dependents_.Remove(command); }
    CDependentList* GetDependents() override { return &dependents_; }
    // True when the command and every command that refers to it are disabled: nothing will use it.
    bool AllDisabled() const {
        if (!IsDisabled()) return false;
        for (const CCommand* c : dependents_.entries())
            if (!c->IsDisabled()) return false;
        return true;
    }

private:
    CDependentList dependents_;
};

template <class Param>
class ReferringCommand : public CParamCommand<Param> {
public:
    using CParamCommand<Param>::CParamCommand;
    ~ReferringCommand() override {
        if (CCommand* target = this->param.target) target->RemoveDependent(this);
    }

    // Leaves the old target first; joining the new target's dependents is the caller's step.
    void SetTarget(CCommand* target) override {
        if (CCommand* old = this->param.target) old->RemoveDependent(this);
        this->param.target = target;
    }
    void ClearTarget() override { this->param.target = nullptr; }
    CCommand* GetTarget() const override { return this->param.target; }
};

}  // namespace skenvara
