/*
 * Loads the carried module at most once through call_once; library() and error() both trigger that
 * load, then read what it left.
 */
#include "platform/module/carried_module.h"

#include <cstdio>

#include "platform/module/embedded_module.h"

namespace skenvara {

void CarriedModule::Load() {
    std::call_once(once_, [this] {
        void* entry = LoadEmbeddedModuleEntry(name_, bytes_, entry_, error_);
        if (entry) library_ = call_(entry);
        if (!library_) {
            // An entry that returns null leaves error_ empty, so a reason is supplied.
            if (error_.empty()) error_ = "the module gave no library";
            std::fprintf(stderr, "skenvara: %s: %s\n", without_, error_.c_str());
        }
    });
}

void* CarriedModule::library() {
    Load();
    return library_;
}

std::string CarriedModule::error() {
    Load();
    return error_;
}

}  // namespace skenvara
