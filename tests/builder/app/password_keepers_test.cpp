// The Make and upload dialogs with the builder's real password keepers on a private keyring (run through
// tests/support/with_keyring.sh). On a desktop whose keyring has no default collection yet, every store
// makes the desktop ask for a new keyring's password while the dialog waits: a Make or an Upload with no
// password, or with the one already kept, must not store anything. What reaches the Secret Service is read
// from the bus by dbus-monitor.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "builder/app/builder_secrets.h"
#include "builder/frame/make_dlg.h"
#include "builder/frame/make_password.h"
#include "builder/publish/ftp_password_keeper.h"
#include "builder/publish/ftp_upload_dlg.h"
#include "platform/secret/secret_store.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/local_server.h"
#include "tests/support/wait_until.h"

namespace skenvara {
namespace {

// The Secret Service methods called on the session bus, read back up to a mark that the test sends
// (a call nobody answers), so that nothing called before the mark is still on its way.
class SecretServiceCalls {
public:
    explicit SecretServiceCalls(const std::string& folder)
        : log_(folder + "/bus.log"),
          monitor_(
              {test::FindProgram("dbus-monitor"), "--session", "interface=org.freedesktop.Secret.Service",
               "interface=org.freedesktop.Secret.Collection", "interface=org.freedesktop.Secret.Item",
               "interface=org.freedesktop.Secret.Prompt", "interface=org.skenvara.Test"},
              log_) {}

    // True once the monitor listens: the marks sent before it did are lost.
    bool Listening() {
        for (int attempt = 0; attempt < 200; ++attempt)
            if (Mark(std::chrono::milliseconds(50))) return true;
        return false;
    }
    // The methods called since the last mark the monitor saw, in order; false in `ok` when the mark did
    // not come back.
    std::vector<std::string> Since(bool* ok) {
        const int from = seen_;
        *ok = Mark(std::chrono::seconds(10));
        std::vector<std::string> calls;
        bool after = from < 0;
        for (const std::string& member : Members()) {
            if (member == MarkName(from))
                after = true;
            else if (member == MarkName(seen_))
                break;
            else if (after && member.rfind(kMark, 0) != 0)
                calls.push_back(member);
        }
        return calls;
    }

private:
    static constexpr const char* kMark = "SkenvaraMark";
    static std::string MarkName(int mark) { return kMark + std::to_string(mark); }

    bool Mark(std::chrono::milliseconds wait) {
        const int mark = ++sent_;
        const std::string name = MarkName(mark);
        const std::string command =
            "dbus-send --session --type=method_call --dest=org.freedesktop.DBus / org.skenvara.Test." + name;
        if (std::system(command.c_str()) != 0) return false;
        if (!test::WaitUntil(
                [&] {
                    const auto members = Members();
                    return std::find(members.begin(), members.end(), name) != members.end();
                },
                wait))
            return false;
        seen_ = mark;
        return true;
    }
    // The member of every method call in the log, in order.
    std::vector<std::string> Members() const {
        std::ifstream in(log_);
        std::vector<std::string> members;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("method call ", 0) == 0 && line.find("member=") != std::string::npos)
                members.push_back(line.substr(line.find("member=") + 7));
        return members;
    }

    std::string log_;
    test::ChildProcess monitor_;
    int sent_ = 0;
    int seen_ = -1;
};

bool Stores(const std::vector<std::string>& calls) {
    for (const std::string& call : calls)
        if (call == "CreateItem" || call == "CreateCollection" || call == "Prompt") return true;
    return false;
}

std::string Joined(const std::vector<std::string>& calls) {
    std::ostringstream out;
    for (const std::string& call : calls) out << call << " ";
    return out.str();
}

class PasswordKeepersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("SKENVARA_NO_KEYRING") || test::FindProgram("dbus-monitor").empty())
            GTEST_SKIP() << "dbus-run-session, gnome-keyring-daemon or dbus-monitor is missing";
        ASSERT_TRUE(SecretServiceAvailable()) << "the keyring of with_keyring.sh does not answer";
        make_keeper_ = MakeSecretMakePasswordKeeper();
        services_.services().make_password_keeper = make_keeper_.get();
        services_.services().ftp_password_keeper = MakeSecretFtpPasswordKeeper(services_.settings());
        bus_ = std::make_unique<SecretServiceCalls>(dir_.path());
        ASSERT_TRUE(bus_->Listening()) << test::ReadFile(dir_ / "bus.log");
    }
    void TearDown() override {
        services_.services().make_password_keeper = nullptr;
        services_.services().ftp_password_keeper = nullptr;
    }
    std::vector<std::string> Calls() {
        bool ok = false;
        std::vector<std::string> calls = bus_->Since(&ok);
        EXPECT_TRUE(ok) << "dbus-monitor did not see the mark: " << test::ReadFile(dir_ / "bus.log");
        return calls;
    }
    // The Make dialog of a standard saver without authentication, closed with Make.
    void Make(const QString& password) {
        CMakeDlg dlg(services_.services());
        dlg.SetFileName(QStringLiteral("Saver"));
        dlg.SetFolder(QString::fromStdString(dir_ / "out"));
        dlg.OnInitDialog();
        dlg.findChild<QLineEdit*>(QStringLiteral("control1028"))->setText(password);
        ASSERT_TRUE(dlg.OnOK());
    }
    // The upload dialog closed with Ok, which stores its settings as Upload does.
    void Upload(const QString& password) {
        CFtpUploadDlg dlg(services_.services(), {});
        dlg.password_edit()->setText(password);
        dlg.OnOK();
    }

    test::ScratchDir dir_{"skenvara-keepers"};
    TestServices services_;
    std::unique_ptr<MakePasswordKeeper> make_keeper_;
    std::unique_ptr<SecretServiceCalls> bus_;
};

// Run with --no-default-keyring: a store would ask for a new keyring, and no prompt can be shown here.
TEST_F(PasswordKeepersTest, WithoutADefaultKeyringOnlyAPasswordIsStored) {
    Make({});
    Upload({});
    Make({});
    const std::vector<std::string> empty = Calls();
    EXPECT_FALSE(Stores(empty)) << Joined(empty);
    EXPECT_FALSE(empty.empty()) << "the dialogs did not even look for a kept password";

    // A password to keep goes to the keyring, which asks for a keyring of its own.
    Make(QStringLiteral("secret"));
    const std::vector<std::string> stored = Calls();
    EXPECT_TRUE(Stores(stored)) << Joined(stored);
}

// Run on an unlocked keyring: a password is stored once, not again while it stays the same, and an
// emptied field removes it without a store.
TEST_F(PasswordKeepersTest, AKeptPasswordIsNotStoredAgain) {
    Make(QStringLiteral("secret"));
    Upload(QStringLiteral("ftp secret"));
    EXPECT_EQ(make_keeper_->Lookup(), "secret");
    EXPECT_TRUE(Stores(Calls()));

    Make(QStringLiteral("secret"));
    Upload(QStringLiteral("ftp secret"));
    const std::vector<std::string> again = Calls();
    EXPECT_FALSE(Stores(again)) << Joined(again);

    Make({});
    const std::vector<std::string> cleared = Calls();
    EXPECT_FALSE(Stores(cleared)) << Joined(cleared);
    EXPECT_EQ(make_keeper_->Lookup(), std::nullopt);
    EXPECT_EQ(services_.services().ftp_password_keeper->LoadPassword(), "ftp secret");
}

}  // namespace
}  // namespace skenvara
