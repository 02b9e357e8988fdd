/*
 * Looks up the command editor of the engine services in force.
 */
#include "engine/model/command_dialogs.h"

#include "engine/base/engine_services.h"

namespace skenvara {

CommandEditor* GetCommandEditor() {
    return EngineServicesInForce().command_editor;
}

}  // namespace skenvara
