// The settings dialog on the offscreen platform, against a real profile file: how it opens, the next
// update line, what OK writes and when it stays open, Cancel. SaverSettingsDlgTest runs with a bus
// address that names no socket (no keyring); SaverSettingsKeyringTest on a private keyring.
#include "runtime/app/saver_settings_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "runtime/profile_keys.h"
#include "runtime/saver/saver_password.h"

namespace skenvara {
namespace {

// Every dialog in this file reads this fixed time as now, so the next update line can be checked
// as exact text.
constexpr int64_t kNow = 1614834367;  // 2021-03-04 05:06:07 UTC

// Each test gets its own folder, named from the process id and the test's name, so two tests or
// two runs never share a profile. The folder is removed before the test, so nothing from an
// earlier run leaks in, and removed again after it.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = QDir::tempPath() + "/skv-settings-" + QString::number(::getpid()) + "-" +
                  QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(folder_).removeRecursively();
        // Only the path is set here; the folder is made by WriteProfile. A test that opens the
        // dialog without writing first reads a missing file.
        path_ = folder_ + "/Screen Saver/Aurora.ini";
    }
    void TearDown() override { QDir(folder_).removeRecursively(); }
    // Counts the profile writes in this test; each write adds one more second to the file's time,
    // so the times only ever grow.
    int writes_ = 0;

    // A profile file with these lines under [Settings]. Each write gets a later time: the toolkit keeps
    // a file it read and reads it again only when its time or size changed, and two profiles of one size
    // written within the same millisecond would look unchanged.
    void WriteProfile(const QString& lines) {
        // The folder must exist before QFile can create the file in it.
        QDir().mkpath(folder_ + "/Screen Saver");
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The lines go in as given after the section header, so an empty string leaves a bare
        // [Settings] section.
        f.write(("[Settings]\n" + lines).toUtf8());
        // The first write is stamped now plus one second, the second now plus two, and so on, so
        // the toolkit always sees a changed file.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(++writes_),
                                  QFileDevice::FileModificationTime));
    }
    QByteArray ProfileBytes() const {
        QFile f(path_);
        // The marker keeps a missing file from comparing equal to an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A fresh QtProfileStore is made on every call, so each dialog reads the file as it stands
    // then. The defaults are an interval of 60, no program credentials, the saver "Aurora" and
    // player type 0.
    std::unique_ptr<CSaverSettingsDlg> Open(int interval = 60, Credentials program = {},
                                            const std::string& saver = "Aurora", int player_type = 0) {
        profile_ = std::make_unique<QtProfileStore>(path_);
        SaverSettingsContext c;
        c.profile = profile_.get();
        c.profile_file = path_.toStdString();
        c.saver_name = saver;
        c.program = program;
        // The plain password comes from the profile's Password key; this is how a plain value in
        // the file reaches the password field.
        c.plain_password = profile_->Find(profile::kPassword);
        c.update_interval = interval;
        c.player_type = player_type;
        c.now = [] { return kNow; };
        auto d = std::make_unique<CSaverSettingsDlg>(std::move(c));
        // Each question is recorded, and the answer is whatever answer_ holds when the dialog
        // asks, so tests set it before clicking OK.
        d->ask_store_unprotected = [this](const QString& text) {
            questions_.push_back(text);
            return answer_;
        };
        // Messages are recorded instead of shown, so a refused OK can be checked by count and text
        // while the dialog stays open.
        d->show_message = [this](const QString& text) { messages_.push_back(text); };
        // The dialog is shown so that the isVisible checks mean something.
        d->show();
        return d;
    }
    template <class T>
    static T* Control(QWidget* d, int id) {
        // Controls are found by an objectName that is their numeric id. A missing one adds a
        // failure and returns nullptr.
        T* w = d->findChild<T*>(QString::number(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static void Click(QWidget* d, int id) {
        QTest::mouseClick(Control<QAbstractButton>(d, id), Qt::LeftButton);
    }
    // Typing replaces the whole text. For empty text keyClicks types nothing, so Delete removes
    // the selection instead.
    static void Type(QWidget* d, int id, const QString& text) {
        QLineEdit* e = Control<QLineEdit>(d, id);
        e->selectAll();
        QTest::keyClicks(e, text);
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
    }
    std::string Value(const char* key) {
        QSettings s(path_, QSettings::IniFormat);
        const QVariant v = s.value(QString("Settings/") + key);
        return v.isValid() ? v.toString().toStdString() : "<none>";
    }

    QString folder_, path_;
    std::unique_ptr<QtProfileStore> profile_;
    std::vector<QString> questions_, messages_;
    bool answer_ = false;
};

class SaverSettingsDlgTest : public SettingsFixture {};

// For each case, the ids that must be checked, unchecked, enabled or disabled once the dialog
// opens on that profile and http_proxy.
struct OpeningCase {
    const char* why;
    QString profile;
    const char* http_proxy;  // nullptr: unset
    std::vector<int> checked, unchecked, enabled, disabled;
    QString address, port;
};

TEST_F(SaverSettingsDlgTest, OpeningStates) {
    const OpeningCase cases[] = {
        {"defaults: Standard, Autoconfigure with no proxy set",
         "",
         nullptr,
         {1013, 1019},
         {1014, 1006, 1004, 1017, 1026},
         {},
         {1006, 1010, 1021, 1022, 1024, 1000},
         "",
         "0"},
        {"Custom with two boxes, mute, no updates",
         "Standard=0\nMouseMove=1\nEscape=1\nMute=1\nUpdateStatus=1\n",
         nullptr,
         {1014, 1006, 1010, 1004, 1017},
         {1013, 1007, 1008, 1009},
         {1006, 1007, 1010},
         {},
         "",
         "0"},
        {"no proxy",
         "ProxyStatus=0\nProxyAddress=h\nProxyPort=5\n",
         nullptr,
         {1018},
         {1019, 1020},
         {},
         {1021, 1022},
         "",
         "0"},
        {"Autoconfigure shows the environment's proxy",
         "ProxyStatus=1\nProxyAddress=h\nProxyPort=5\n",
         "http://proxy.test:3128/",
         {1019},
         {},
         {},
         {1021, 1022},
         "proxy.test",
         "3128"},
        {"manual",
         "ProxyStatus=2\nProxyAddress=h.example\nProxyPort=8080\n",
         nullptr,
         {1020},
         {},
         {1021, 1022},
         {},
         "h.example",
         "8080"},
        {"UseAuth enables user and password",
         "UseAuth=1\nUsername=alice\n",
         nullptr,
         {1026},
         {},
         {1024, 1000},
         {},
         "",
         "0"},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.why);
        // HTTP_PROXY is always unset, so only the lowercase variable can feed Autoconfigure.
        if (c.http_proxy)
            ::setenv("http_proxy", c.http_proxy, 1);
        else
            ::unsetenv("http_proxy");
        ::unsetenv("HTTP_PROXY");
        WriteProfile(c.profile);
        auto d = Open();
        for (int id : c.checked) EXPECT_TRUE(Control<QAbstractButton>(d.get(), id)->isChecked()) << id;
        for (int id : c.unchecked) EXPECT_FALSE(Control<QAbstractButton>(d.get(), id)->isChecked()) << id;
        for (int id : c.enabled) EXPECT_TRUE(Control<QWidget>(d.get(), id)->isEnabled()) << id;
        for (int id : c.disabled) EXPECT_FALSE(Control<QWidget>(d.get(), id)->isEnabled()) << id;
        // The fields are compared only when the case expects something other than "" and "0" or
        // sets a proxy. The "no proxy" case has h and 5 in its profile, but its fields go
        // unchecked.
        if (c.address != "" || c.port != "0" || c.http_proxy) {
            EXPECT_EQ(Control<QLineEdit>(d.get(), 1021)->text(), c.address);
            EXPECT_EQ(Control<QLineEdit>(d.get(), 1022)->text(), c.port);
        }
    }
    ::unsetenv("http_proxy");
}

TEST_F(SaverSettingsDlgTest, ControlsTextsAndTabOrder) {
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "Settings");
    EXPECT_EQ(Control<QAbstractButton>(d.get(), 1013)->text(), "&Standard exit settings");
    EXPECT_EQ(Control<QAbstractButton>(d.get(), 1026)->text(), "Use HTTP authentication");
    // Field 1000 is the password field, and OK (id 1) is the default button.
    EXPECT_EQ(Control<QLineEdit>(d.get(), 1000)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Control<QPushButton>(d.get(), 1)->isDefault());
    // The controls in the order of the table, wrapping round.
    const std::vector<int> order = {1014, 1006, 1007, 1008, 1009, 1010, 1017, 1004, 1018, 1019,
                                    1020, 1021, 1022, 1026, 1024, 1000, 2,    1,    1013};
    // The walk starts after Standard (1013) and keeps only widgets that take tab focus, so
    // Standard comes last only if the chain wraps round to it.
    QWidget* w = Control<QWidget>(d.get(), 1013);
    std::vector<int> seen;
    while (seen.size() < order.size()) {
        w = w->nextInFocusChain();
        if (w->focusPolicy() & Qt::TabFocus) seen.push_back(w->objectName().toInt());
    }
    EXPECT_EQ(seen, order);
}

TEST_F(SaverSettingsDlgTest, NextUpdateLine) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const struct {
        const char* why;
        QString profile;
        int interval;
        QString text;  // "" hidden
    } cases[] = {
        {"LastUpdate 0: now", "", 60, "March 04, 2021 - 05:06"},
        {"future", "LastUpdate=1614834067\n", 60, "March 04, 2021 - 06:01"},
        {"past gives now", "LastUpdate=1614800000\n", 60, "March 04, 2021 - 05:06"},
        {"interval 0: hidden", "LastUpdate=1614834067\n", 0, ""},
    };
    for (const auto& c : cases) {
        WriteProfile(c.profile);
        auto d = Open(c.interval);
        EXPECT_EQ(d->next_update_label()->isVisible(), !c.text.isEmpty()) << c.why;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(d->next_update_label()->text(), c.text) << c.why;
        }
        // The accessor and id 1023 name the same label.
        EXPECT_EQ(Control<QLabel>(d.get(), 1023), d->next_update_label());
    }
}

// Only the savers that go on line speak of updates.
TEST_F(SaverSettingsDlgTest, UpdateControlsByPlayerType) {
    const struct {
        int player_type;
        bool updates;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto& c : cases) {
        auto d = Open(60, {}, "Aurora", c.player_type);
        EXPECT_EQ(Control<QCheckBox>(d.get(), 1017)->isVisible(), c.updates) << c.player_type;
        EXPECT_EQ(d->next_update_label()->isVisible(), c.updates) << c.player_type;
        const auto labels = d->findChildren<QLabel*>();
        // The title label has no id, so it is found by its text.
        const bool title_shown = std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
            return l->text() == QStringLiteral("Next update at:") && l->isVisible();
        });
        EXPECT_EQ(title_shown, c.updates) << c.player_type;
    }
}

TEST_F(SaverSettingsDlgTest, OkOverTheEdgeCases) {
    // Custom with no box: Standard and five zeros.
    WriteProfile("Standard=0\nMouseMove=1\n");
    {
        auto d = Open();
        // With MouseMove off no exit box is left, and OK falls back to Standard, writing 1 for it
        // and 0 for each of the five keys.
        Click(d.get(), 1006);  // the only box off
        Click(d.get(), 1);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_TRUE(Control<QAbstractButton>(d.get(), 1013)->isChecked());
    }
    EXPECT_EQ(Value("Standard"), "1");
    for (const char* k : {"MouseMove", "ButtonDown", "DoubleClick", "KeyDown", "Escape"})
        EXPECT_EQ(Value(k), "0") << k;

    // Manual to Autoconfigure keeps address and port; UseAuth off keeps user and password.
    ::setenv("http_proxy", "browser.test:81", 1);
    WriteProfile(
        "ProxyStatus=2\nProxyAddress=manual.test\nProxyPort=3128\nUseAuth=1\nUsername=alice\nPassword=old\n");
    {
        auto d = Open();
        Click(d.get(), 1019);
        EXPECT_EQ(Control<QLineEdit>(d.get(), 1021)->text(), "browser.test");
        // This turns UseAuth off, and the name typed afterwards is not written: Username and
        // Password stay as they were.
        Click(d.get(), 1026);
        Type(d.get(), 1024, "mallory");
        Click(d.get(), 1);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    ::unsetenv("http_proxy");
    EXPECT_EQ(Value("ProxyStatus"), "1");
    EXPECT_EQ(Value("ProxyAddress"), "manual.test");
    EXPECT_EQ(Value("ProxyPort"), "3128");
    EXPECT_EQ(Value("UseAuth"), "0");
    EXPECT_EQ(Value("Username"), "alice");
    EXPECT_EQ(Value("Password"), "old");
    EXPECT_TRUE(questions_.empty());  // nothing to store: no question
}

TEST_F(SaverSettingsDlgTest, BadPortKeepsTheDialogOpen) {
    // An empty port or one above 65535 is refused: the dialog stays visible, one message names the
    // upper bound, and the file keeps every byte.
    for (const QString port : {"", "70000", "65536"}) {
        WriteProfile("ProxyStatus=2\nProxyAddress=h\nProxyPort=80\n");
        const QByteArray before = ProfileBytes();
        messages_.clear();
        auto d = Open();
        Type(d.get(), 1022, port);
        Click(d.get(), 1);
        EXPECT_TRUE(d->isVisible()) << port.toStdString();
        ASSERT_EQ(messages_.size(), 1u) << port.toStdString();
        EXPECT_TRUE(messages_[0].contains("65535"));
        EXPECT_EQ(ProfileBytes(), before) << port.toStdString();
    }
    // The bounds themselves are ports.
    for (const QString port : {"0", "65535"}) {
        auto d = Open();
        Type(d.get(), 1022, port);
        Click(d.get(), 1);
        EXPECT_EQ(d->result(), QDialog::Accepted) << port.toStdString();
        EXPECT_EQ(Value("ProxyPort"), port.toStdString());
    }
}

TEST_F(SaverSettingsDlgTest, CancelLeavesTheFileByteForByte) {
    // Standard, the proxy choice, authentication and the password are all changed, then Cancel (id
    // 2) is clicked.
    WriteProfile("Standard=0\nKeyDown=1\nProxyStatus=2\nProxyAddress=h\nProxyPort=80\nPassword=p\n");
    const QByteArray before = ProfileBytes();
    auto d = Open();
    Click(d.get(), 1013);
    Click(d.get(), 1018);
    Click(d.get(), 1026);
    Type(d.get(), 1000, "new");
    Click(d.get(), 2);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(ProfileBytes(), before);
}

// No keyring: OK says where the password would go unprotected and asks; Yes writes it plain into a 0600
// file in a 0700 folder, No writes nothing and keeps the dialog open.
TEST_F(SaverSettingsDlgTest, WithoutAKeyringThePasswordIsStoredPlainOnlyWhenAsked) {
    WriteProfile("UseAuth=1\nUsername=alice\n");
    const QByteArray before = ProfileBytes();
    {
        // First pass: the answer is No, so the profile must stay as it was and the dialog open.
        answer_ = false;
        auto d = Open();
        Type(d.get(), 1000, "s3cret");
        Click(d.get(), 1);
        ASSERT_EQ(questions_.size(), 1u);
        EXPECT_TRUE(questions_[0].contains("stored unprotected in " + path_)) << questions_[0].toStdString();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ProfileBytes(), before);
    }
    {
        answer_ = true;
        auto d = Open();
        Type(d.get(), 1000, "s3cret");
        Click(d.get(), 1);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    EXPECT_EQ(Value("Password"), "s3cret");
    struct stat file {
    }, dir{};
    // The file and its folder are checked for owner-only permission bits.
    ASSERT_EQ(::stat(path_.toLocal8Bit().constData(), &file), 0);
    ASSERT_EQ(::stat((folder_ + "/Screen Saver").toLocal8Bit().constData(), &dir), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
    // The plain value opens the dialog again.
    auto d = Open();
    EXPECT_EQ(Control<QLineEdit>(d.get(), 1000)->text(), "s3cret");
}

class SaverSettingsKeyringTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // These tests skip when no secret service answers, leaving no result rather than failing.
        if (!SecretServiceAvailable()) GTEST_SKIP() << "no keyring (run through with_keyring.sh)";
    }
    static std::string SecretToolLookup(const std::string& saver) {
        // The lookup uses the attributes program, saver and value, with errors discarded. The
        // saver name sits in single quotes, and the names used here have none.
        const std::string cmd =
            "secret-tool lookup program skenvara-runtime saver '" + saver + "' value Password 2>/dev/null";
        std::string out;
        // The result is empty when popen fails or no entry matches.
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[256];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }
};

TEST_F(SaverSettingsKeyringTest, OkStoresThePasswordInTheKeyringOnly) {
    WriteProfile("UseAuth=1\nUsername=alice\n");
    auto d = Open();
    Type(d.get(), 1000, "s3cret");
    Click(d.get(), 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(questions_.empty());
    EXPECT_EQ(SecretToolLookup("Aurora"), "s3cret");
    // With a keyring the profile holds no Password key, and the secret appears nowhere in the
    // file's bytes.
    EXPECT_EQ(Value("Password"), "<none>");
    EXPECT_FALSE(ProfileBytes().contains("s3cret"));
    // And it opens the dialog again from there.
    auto again = Open();
    EXPECT_EQ(Control<QLineEdit>(again.get(), 1000)->text(), "s3cret");
}

TEST_F(SaverSettingsKeyringTest, AnOlderPlainValueIsReadAndMoved) {
    WriteProfile("UseAuth=1\nUsername=alice\nPassword=plain-old\n");
    auto d = Open();
    EXPECT_EQ(Control<QLineEdit>(d.get(), 1000)->text(), "plain-old");
    // On OK, the plain value read from the file is moved into the keyring and its key leaves the
    // file.
    Click(d.get(), 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(SecretToolLookup("Aurora"), "plain-old");
    EXPECT_EQ(Value("Password"), "<none>");
}

TEST_F(SaverSettingsKeyringTest, TwoScreenSaversKeepTwoPasswords) {
    WriteProfile("UseAuth=1\n");
    // Both savers share one profile file, but the keyring entries are keyed by saver name, so the
    // second OK does not overwrite the first.
    for (const auto& [saver, password] : {std::pair{"Aurora", "one"}, std::pair{"Boreal", "two"}}) {
        auto d = Open(60, {}, saver);
        Type(d.get(), 1000, password);
        Click(d.get(), 1);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    EXPECT_EQ(SecretToolLookup("Aurora"), "one");
    EXPECT_EQ(SecretToolLookup("Boreal"), "two");
    std::string value;
    // The program's own lookup through SaverPasswordKey finds the same entry that secret-tool
    // finds.
    ASSERT_EQ(LookupSecret(SaverPasswordKey("Boreal"), &value), SecretResult::Ok);
    EXPECT_EQ(value, "two");
}

}  // namespace
}  // namespace skenvara
