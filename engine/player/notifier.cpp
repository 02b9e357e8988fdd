/*
 * Routes engine messages to the notifier last given to SetNotifier, or, while none is set, to a
 * fallback that prints the text to stderr and always answers IDOK.
 */
#include "engine/player/notifier.h"

#include <atomic>
#include <cstdio>

namespace skenvara {
namespace {
std::atomic<Notifier*> g_notifier{nullptr};
}

int StderrNotifier::MessageBox(std::string_view text, MessageIcon, MessageButtons) {
    std::fprintf(stderr, "skenvara: %.*s\n", static_cast<int>(text.size()), text.data());
    return IDOK;
}

Notifier& GetNotifier() {
    static StderrNotifier fallback;
    Notifier* n = g_notifier.load(std::memory_order_acquire);
    return n ? *n : fallback;
}

void SetNotifier(Notifier* notifier) {
    g_notifier.store(notifier, std::memory_order_release);
}

}  // namespace skenvara
