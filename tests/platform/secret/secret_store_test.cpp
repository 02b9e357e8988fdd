// The keyring on a private session bus (tests/support/with_keyring.sh starts one with an unlocked
// gnome-keyring), and the honest answer when there is no bus.
#include "platform/secret/secret_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/no_session_bus.h"

namespace skenvara {
namespace {

// Tests that need the live keyring: they skip when the environment flag says the tools are absent,
// but fail when the flag is unset and the service does not answer.
class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("SKENVARA_NO_KEYRING"))
            GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is missing (scripts/install-deps)";
        ASSERT_TRUE(SecretServiceAvailable()) << "the keyring of with_keyring.sh does not answer";
    }
};

TEST_F(SecretStoreTest, StoreLookupReplaceDelete) {
    const SecretKey key{"skenvara-test", "Aurora", "Password"};
    std::string value = "unchanged";
    // Relies on the key being absent when the test starts; a missing key must also leave the
    // output string untouched.
    EXPECT_EQ(LookupSecret(key, &value), SecretResult::NotFound);
    EXPECT_EQ(value, "unchanged");
    // Deleting a key that is not there reports NotFound, not Ok.
    EXPECT_EQ(DeleteSecret(key), SecretResult::NotFound);

    // Bytes the keyring must keep as they are: blanks at both ends, UTF-8, a quote.
    const std::string secret = " s3cr\xc3\xa9t \"x\" ";
    std::string error;
    // The optional error string receives the reason on failure and is streamed into the assertion
    // message.
    ASSERT_EQ(StoreSecret(key, secret, &error), SecretResult::Ok) << error;
    ASSERT_EQ(LookupSecret(key, &value, &error), SecretResult::Ok) << error;
    EXPECT_EQ(value, secret);

    // Storing under a key that already holds a value replaces it, as the next lookup shows.
    ASSERT_EQ(StoreSecret(key, "second"), SecretResult::Ok);
    ASSERT_EQ(LookupSecret(key, &value), SecretResult::Ok);
    EXPECT_EQ(value, "second");

    EXPECT_EQ(DeleteSecret(key), SecretResult::Ok);
    EXPECT_EQ(LookupSecret(key, &value), SecretResult::NotFound);
}

// A key has three parts; changing any one of them must give a separate entry.
TEST_F(SecretStoreTest, EachOfTheThreeNamesSeparatesValues) {
    const SecretKey base{"skenvara-test", "Aurora", "Password"};
    const SecretKey others[] = {{"skenvara-other", "Aurora", "Password"},
                                {"skenvara-test", "Boreal", "Password"},
                                {"skenvara-test", "Aurora", "FtpPassword"}};
    // The base value goes in first, so the later lookup proves that none of the three variants
    // overwrote it.
    ASSERT_EQ(StoreSecret(base, "base"), SecretResult::Ok);
    for (size_t i = 0; i < std::size(others); ++i)
        ASSERT_EQ(StoreSecret(others[i], "other" + std::to_string(i)), SecretResult::Ok);
    std::string value;
    ASSERT_EQ(LookupSecret(base, &value), SecretResult::Ok);
    EXPECT_EQ(value, "base");
    for (size_t i = 0; i < std::size(others); ++i) {
        ASSERT_EQ(LookupSecret(others[i], &value), SecretResult::Ok) << i;
        EXPECT_EQ(value, "other" + std::to_string(i)) << i;
    }
    // Deleting one leaves the others.
    EXPECT_EQ(DeleteSecret(others[1]), SecretResult::Ok);
    // Deleting others[1] must remove only that entry: the base and others[2] still answer Ok.
    EXPECT_EQ(LookupSecret(base, &value), SecretResult::Ok);
    EXPECT_EQ(LookupSecret(others[2], &value), SecretResult::Ok);
    EXPECT_EQ(LookupSecret(others[1], &value), SecretResult::NotFound);
}

// A bus address that names no socket: every call says NoService with a reason, none pretends.
TEST(SecretStoreNoBusTest, EveryCallSaysNoService) {
    // The bus address is saved so the process can get it back at the end.
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied into a string, because the pointer from getenv may not stay valid once setenv changes
    // the same variable.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", test::kNoSessionBusAddress, 1);
    const SecretKey key{"skenvara-test", "Aurora", "Password"};
    // With an address that names no socket, the availability check and every call report no
    // service.
    EXPECT_FALSE(SecretServiceAvailable());
    std::string error, value;
    EXPECT_EQ(StoreSecret(key, "x", &error), SecretResult::NoService);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(LookupSecret(key, &value), SecretResult::NoService);
    EXPECT_EQ(DeleteSecret(key), SecretResult::NoService);
    // Only EXPECT checks come before this, so the restore always runs and later tests in the
    // process see the original bus or none.
    if (saved)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace skenvara
