#pragma once
// Where Ruffle lies, and whether it is there: answered without the web engine, so that a player can ask
// before anything of the engine is loaded.
#include <QString>

namespace skenvara {

// The folder that holds Ruffle's ruffle.js: $SKENVARA_RUFFLE_DIR, else where scripts/install-deps puts it.
QString RuffleFolder();
// Whether Ruffle is there to play movies.
bool IsFlashInstalled();

}  // namespace skenvara
