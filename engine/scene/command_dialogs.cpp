/*
 * Returns the command editor of the engine services currently in force.
 */
#include "engine/scene/command_dialogs.h"

#include "engine/player/engine_services.h"

namespace skenvara {

CommandEditor* GetCommandEditor() {
    return EngineServicesInForce().command_editor;
}

}  // namespace skenvara
