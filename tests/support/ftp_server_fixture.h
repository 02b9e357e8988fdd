#pragma once
// A test with pyftpdlib serving a folder of its own (skipped where pyftpdlib is missing), and local files
// to send to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ftp_server.h"
#include "tests/support/local_server.h"

namespace skenvara::test {

// `size` bytes that are not all alike; another `seed` gives other bytes.
inline std::string FtpTestBytes(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

inline bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

class FtpServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!FtpTestServer::Available(&why)) GTEST_SKIP() << why;
    }
    // Starts the server on root().
    void StartServer(const FtpServerOptions& options = {}) {
        server_ = std::make_unique<FtpTestServer>(root(), dir_.path(), options);
        std::string why;
        ASSERT_TRUE(server_->Start(&why)) << why;
    }
    std::string root() const { return dir_ / "root"; }
    // A file of FtpTestBytes(size, seed) in the test's local folder; its path.
    std::string LocalFile(const std::string& name, size_t size, int seed = 1) const {
        const std::string path = dir_ / ("local-" + name);
        WriteFile(path, FtpTestBytes(size, seed));
        return path;
    }

    ScratchDir dir_{"skenvara-ftp"};
    std::unique_ptr<FtpTestServer> server_;
};

}  // namespace skenvara::test
