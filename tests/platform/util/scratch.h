#pragma once
// A scratch folder for one test and a guard that puts an environment variable back.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace skenvara::testing {

using test::ScratchDir;

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class EnvGuard {
public:
    // Sets `name` to `value`, or unsets it for nullopt; the old value comes back at the end of the scope.
    EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace skenvara::testing
