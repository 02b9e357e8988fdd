/*
 * Supplies the notifier in force, or falls back to one that prints each message to standard error
 * and answers IDOK.
 */
#include "engine/base/notifier.h"

#include <cstdio>

#include "engine/base/engine_services.h"

namespace skenvara {

int StderrNotifier::MessageBox(std::string_view text, MessageIcon, MessageButtons) {
    std::fprintf(stderr, "skenvara: %.*s\n", static_cast<int>(text.size()), text.data());
    return IDOK;
}

Notifier& GetNotifier() {
    static StderrNotifier fallback;
    Notifier* n = EngineServicesInForce().notifier;
    return n ? *n : fallback;
}

}  // namespace skenvara
