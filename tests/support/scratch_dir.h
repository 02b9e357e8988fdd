#pragma once
// A private folder under /tmp for one test, removed with everything in it at the end. Header-only, so
// that test programs which link no test support library can use it too.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace skenvara::test {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "skenvara-test") {
        std::string templ = "/tmp/" + prefix + "-XXXXXX";
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace skenvara::test
