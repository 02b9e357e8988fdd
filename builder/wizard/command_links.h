#pragma once
// Linking a generated command to the object it acts on.
#include <memory>

#include "engine/model/command.h"

namespace skenvara {

// Makes `command` refer to `definition` and records it among the definition's dependents.
template <class T>
std::unique_ptr<T> Targeting(std::unique_ptr<T> command, CCommand* definition) {
    command->SetTarget(definition);
    definition->AddDependent(command.get());
    return command;
}

}  // namespace skenvara
