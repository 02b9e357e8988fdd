#pragma once
// A German locale (decimal comma) for tests of number formatting, built with localedef into a private
// folder when the system has none, so that a fresh machine runs these tests instead of skipping them.
#include <string>

namespace skenvara::test {

// Switches the process (LC_ALL) to de_DE.UTF-8 for its lifetime; active() is false when neither the system
// nor localedef can provide it.
class ScopedGermanLocale {
public:
    ScopedGermanLocale();
    ~ScopedGermanLocale();
    ScopedGermanLocale(const ScopedGermanLocale&) = delete;
    ScopedGermanLocale& operator=(const ScopedGermanLocale&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
    std::string folder_;
};

}  // namespace skenvara::test
