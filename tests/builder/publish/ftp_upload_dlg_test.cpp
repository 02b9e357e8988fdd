// The FTP upload dialog offscreen: its stored settings, control states, progress texts, and whole uploads
// to pyftpdlib on 127.0.0.1, including closing the dialog while an upload runs.
#include "builder/publish/ftp_upload_dlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "builder/controls/progress_bars.h"
#include "builder/profile/builder_profile.h"
#include "builder/publish/ftp_note_text.h"
#include "builder/publish/ftp_password_keeper.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/ftp_server.h"
#include "tests/support/local_server.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

// A settings folder of the test's own for the dialog's profile values.
using ScopedProfile = TestServices;

// Stands in for a secret store by holding the password in memory. SavePassword keeps the text and
// always reports success. LoadPassword returns the last saved text, or an empty string before any
// save, so a second dialog can read back what the first one stored.
class RememberingKeeper : public FtpPasswordKeeper {
public:
    std::string LoadPassword() override { return kept; }
    bool SavePassword(const std::string& password) override {
        kept = password;
        return true;
    }
    std::string kept;
};

// The paths are given out of order (b, a, page). The list shows bare file names sorted by name,
// while upload_list keeps the full paths in the order the constructor received them.
TEST(FtpUploadDlgTest, AFreshProfileOpensWithTheDefaultsAndNoPassword) {
    ScopedProfile profile;
    CFtpUploadDlg dialog(profile.services(), {"/out/b.png", "/out/a.txt", "/out/page.html"});
    EXPECT_EQ(dialog.windowTitle(), "FTP Upload");
    EXPECT_EQ(dialog.server_edit()->text(), "");
    EXPECT_EQ(dialog.port_edit()->value(), 21);
    EXPECT_EQ(dialog.remote_dir_edit()->text(), "/");
    EXPECT_EQ(dialog.user_edit()->text(), "anonymous");
    EXPECT_EQ(dialog.password_edit()->text(), "");
    EXPECT_EQ(dialog.password_edit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.use_proxy_box()->isChecked());
    EXPECT_FALSE(dialog.proxy_edit()->isEnabled());
    EXPECT_FALSE(dialog.abort_button()->isEnabled());
    ASSERT_EQ(dialog.file_list()->count(), 3);
    EXPECT_EQ(dialog.file_list()->item(0)->text(), "a.txt");  // sorted
    EXPECT_EQ(dialog.file_list()->item(2)->text(), "page.html");
    EXPECT_EQ(dialog.upload_list().back(), "/out/page.html");  // the upload keeps the maker's order
}

// EnableControls(flag) must set each listed control to flag and Abort to the opposite. The loop
// runs false, true, false, so a switch that works in only one direction fails.
TEST(FtpUploadDlgTest, EnableControlsSwitchesEverythingButAbort) {
    ScopedProfile profile;
    CFtpUploadDlg dialog(profile.services(), {"/out/a.html"});
    const std::vector<QWidget*> others = {
        dialog.ok_button(),           dialog.cancel_button(),   dialog.server_edit(),
        dialog.port_edit(),           dialog.remote_dir_edit(), dialog.file_list(),
        dialog.user_edit(),           dialog.password_edit(),   dialog.use_proxy_box(),
        dialog.detect_proxy_button(), dialog.proxy_edit(),      dialog.proxy_port_edit(),
        dialog.status_box(),          dialog.upload_button()};
    // Checked first, so the proxy edit and port are among the controls expected to follow flag.
    // With the box unchecked they would stay disabled when flag is true.
    dialog.use_proxy_box()->setChecked(true);
    for (bool flag : {false, true, false}) {
        dialog.EnableControls(flag);
        EXPECT_EQ(dialog.abort_button()->isEnabled(), !flag);
        for (QWidget* w : others) EXPECT_EQ(w->isEnabled(), flag) << w->metaObject()->className();
    }
    // The loop ended on false, and a click on a disabled check box would change nothing, so the
    // controls are enabled again before the click.
    dialog.EnableControls(true);
    QTest::mouseClick(dialog.use_proxy_box(), Qt::LeftButton);  // unchecks
    EXPECT_FALSE(dialog.proxy_edit()->isEnabled());
    EXPECT_FALSE(dialog.proxy_port_edit()->isEnabled());
}

TEST(FtpUploadDlgTest, SaveSettingsStoresNormalisedValues) {
    struct Case {
        const char* address;
        int port;
        const char* folder;
        const char* stored_address;
        int stored_port;
        const char* stored_folder;
        const char* url;
    } cases[] = {
        {"Example.ORG", 21, "www", "ftp://example.org", 21, "/www", "ftp://example.org"},
        {"FTP://Example.org", 2121, "/", "ftp://example.org", 2121, "/", "ftp://example.org:2121"},
        {"ftp://host:2121", 21, "", "ftp://host", 2121, "/", "ftp://host:2121"},  // port typed in the address
        {"host", 0, "/a/b", "ftp://host", 0, "/a/b", "ftp://host"},
        {"ftpserver.net", 21, "/", "ftp://ftpserver.net", 21, "/", "ftp://ftpserver.net"},
    };
    for (const auto& c : cases) {
        // A new profile for each case, so values stored by one case cannot satisfy the next case's
        // checks.
        ScopedProfile profile;
        CFtpUploadDlg dialog(profile.services(), {});
        dialog.server_edit()->setText(c.address);
        dialog.port_edit()->setValue(c.port);
        dialog.remote_dir_edit()->setText(c.folder);
        // A non-empty password, so the check that FtpPassword is absent from the store shows that
        // a real value was withheld.
        dialog.password_edit()->setText("pw");
        dialog.OnOK();
        const QString section = "Settings";
        EXPECT_EQ(GetProfileString(profile.settings(), section, "FtpAddress"), c.stored_address) << c.address;
        // The default of -1 tells a missing key apart from a stored 0, which the "host" case
        // expects.
        EXPECT_EQ(GetProfileInt(profile.settings(), section, "FtpPort", -1), c.stored_port) << c.address;
        EXPECT_EQ(GetProfileString(profile.settings(), section, "FtpRemoteDir"), c.stored_folder)
            << c.address;
        EXPECT_EQ(GetProfileString(profile.settings(), section, "FtpUsername"), "anonymous");
        // The proxy box is never checked, so 0 must be stored. The -1 default again catches a
        // missing key.
        EXPECT_EQ(GetProfileInt(profile.settings(), section, "UseProxy", -1), 0);
        EXPECT_EQ(dialog.connection_url(), c.url) << c.address;
        // Without a secret store the password is kept nowhere, least of all in the settings file.
        EXPECT_FALSE(profile.services().settings().store().contains(section + "/FtpPassword"));
    }
}

// A keeper is installed on the services before the dialog is built. The first dialog saves through
// it on OK, and the second loads from it. After the keeper is removed, a third dialog shows an
// empty password, which proves the value came from the keeper and not from the profile.
TEST(FtpUploadDlgTest, APasswordKeeperGetsThePasswordInsteadOfTheProfile) {
    ScopedProfile profile;
    auto keeper = std::make_shared<RememberingKeeper>();
    profile.services().ftp_password_keeper = (keeper);
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is built on
        // the same services.
        CFtpUploadDlg dialog(profile.services(), {});
        dialog.password_edit()->setText("s3cret");
        dialog.OnOK();
    }
    EXPECT_EQ(keeper->kept, "s3cret");
    {
        CFtpUploadDlg dialog(profile.services(), {});
        EXPECT_EQ(dialog.password_edit()->text(), "s3cret");
    }
    profile.services().ftp_password_keeper = nullptr;
    CFtpUploadDlg dialog(profile.services(), {});
    EXPECT_EQ(dialog.password_edit()->text(), "");
}

// What the client and the run say as values, in the dialog's words.
TEST(FtpUploadDlgTest, NotesInTheBuildersWords) {
    using K = FtpNoteKind;
    // Each case pairs a note, made of a kind plus up to two strings, with the exact text
    // FtpNoteText must return. kTypeRefused turns "A" into ASCII and "I" into BINARY. kNoReply and
    // kConnectionLost leave the first string empty and carry the detail in the second.
    const struct {
        FtpNote note;
        const char* text;
    } cases[] = {
        {{K::kConnecting, "ftp.example.org:2121"}, "Connecting to server: ftp.example.org:2121"},
        {{K::kConnectingProxy, "proxy"}, "Connecting to proxy...proxy"},
        {{K::kPassHidden}, "PASS (hidden)"},
        {{K::kChangingType}, "Changing transfer type"},
        {{K::kResuming}, "Resuming download"},
        {{K::kTypeRefused, "A"}, "Error: Server doesn't accept ASCII mode!"},
        {{K::kTypeRefused, "I"}, "Error: Server doesn't accept BINARY mode!"},
        {{K::kPassiveRefused}, "Error: Server doesn't accept PASSIVE mode!"},
        {{K::kPasvUnreadable},
         "Error: Unable to extract connect port number and IP from string returned by server"},
        {{K::kProxyRefused, "proxy", "403"}, "Unable to connect to proxy proxy,\r\nInternet error code 403"},
        {{K::kBadUrl}, "Error: URL is not valid ftp address"},
        {{K::kLogonFailed}, "Logon failed."},
        {{K::kNoReply, {}, "connection reset"}, "Error: no reply from the server (connection reset)."},
        {{K::kAborted}, "Upload aborted."},
        {{K::kNotStored, "a.png", "550 Full."}, "Error: the server did not store a.png: 550 Full."},
        {{K::kCannotOpen, "/out/a.png", "Input/output error"},
         "Error: cannot read the local file /out/a.png (Input/output error)"},
        {{K::kPageHeld, "page.html"},
         "The script page page.html was not sent, because a file before it failed."},
        {{K::kConnectionLost, {}, "the server closed the connection"},
         "The connection to the server is lost (the server closed the connection): the files after this one "
         "were not sent."},
    };
    // The kind is printed as a number, so a failing case can be told apart from the others.
    for (const auto& c : cases) EXPECT_EQ(FtpNoteText(c.note), c.text) << static_cast<int>(c.note.kind);
}

// SetTotalProgress and SetFileProgress each set a bar's position and a text built from the
// percentage and, for a file, its name. AppendStatus splits CRLF-ended replies into lines and
// shows them as plain text.
TEST(FtpUploadDlgTest, ProgressAndStatusTexts) {
    ScopedProfile profile;
    CFtpUploadDlg dialog(profile.services(), {});
    dialog.SetTotalProgress(40);
    EXPECT_EQ(dialog.total_bar()->GetPos(), 40);
    EXPECT_EQ(dialog.total_bar()->Text(), "40% project uploaded...");
    dialog.SetFileProgress(55, "www/a.html");
    EXPECT_EQ(dialog.file_bar()->GetPos(), 55);
    EXPECT_EQ(dialog.file_bar()->Text(), "File www/a.html uploaded 55%...");
    // An empty name moves the bar to 0 but leaves the previous text in place.
    dialog.SetFileProgress(0, "");
    EXPECT_EQ(dialog.file_bar()->GetPos(), 0);
    EXPECT_EQ(dialog.file_bar()->Text(), "File www/a.html uploaded 55%...");  // no name: the text stays

    // A server's reply is shown as it is, never as markup.
    dialog.AppendStatus("220-<b>Welcome</b>\r\n220 Ready.\r\n");
    // The expected text has no blank line between "220 Ready." and "USER anonymous", so appending
    // an empty string adds nothing.
    dialog.AppendStatus("");
    dialog.AppendStatus("USER anonymous");
    EXPECT_EQ(dialog.status_box()->toPlainText(), "220-<b>Welcome</b>\n220 Ready.\nUSER anonymous");
}

TEST(FtpUploadDlgTest, DetectProxyFillsTheFieldsFromTheEnvironmentOrEmptiesThem) {
    ScopedProfile profile;
    CFtpUploadDlg dialog(profile.services(), {});
    ::unsetenv("HTTP_PROXY");
    ::setenv("http_proxy", "http://127.0.0.1:3128/", 1);
    QTest::mouseClick(dialog.detect_proxy_button(), Qt::LeftButton);
    EXPECT_EQ(dialog.proxy_edit()->text(), "127.0.0.1");
    EXPECT_EQ(dialog.proxy_port_edit()->value(), 3128);
    ::unsetenv("http_proxy");
    dialog.OnDetectProxy();
    EXPECT_EQ(dialog.proxy_edit()->text(), "");
    EXPECT_EQ(dialog.proxy_port_edit()->value(), 0);
}

// SetUp skips the whole fixture, with the reason, when no FTP test server can run. Start serves
// dir_/root on a port of its own, which Fill then types into the dialog together with the user
// alice and the password secret.
class FtpUploadDlgServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!test::FtpTestServer::Available(&why)) GTEST_SKIP() << why;
    }
    void Start(const test::FtpServerOptions& options) {
        server_ = std::make_unique<test::FtpTestServer>(dir_ / "root", dir_.path(), options);
        std::string why;
        ASSERT_TRUE(server_->Start(&why)) << why;
    }
    // Each file holds size copies of one letter, 'a' + i. f0 is all 'a' and f1 all 'b', so a file
    // stored under the wrong name fails the content comparison.
    std::vector<std::string> Files(int count, size_t size) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(dir_ / ("f" + std::to_string(i) + ".bin"));
            test::WriteFile(paths.back(), std::string(size, static_cast<char>('a' + i)));
        }
        return paths;
    }
    void Fill(CFtpUploadDlg& dialog) {
        dialog.server_edit()->setText("127.0.0.1");
        dialog.port_edit()->setValue(server_->port());
        dialog.user_edit()->setText("alice");
        dialog.password_edit()->setText("secret");
    }

    ScopedProfile profile_;
    // One scratch folder holds both the local source files and the server's root below it.
    test::ScratchDir dir_{"skenvara-ftp-dlg"};
    std::unique_ptr<test::FtpTestServer> server_;
};

// Right after the click, Abort is enabled and OK disabled. This shows the click returned while the
// upload was still running on its own thread.
TEST_F(FtpUploadDlgServerTest, UploadRunsOnItsThreadAndGivesTheControlsBack) {
    Start({});
    const auto files = Files(3, 5000);
    CFtpUploadDlg dialog(profile_.services(), files);
    Fill(dialog);
    QSignalSpy finished(&dialog, &CFtpUploadDlg::uploadFinished);
    QTest::mouseClick(dialog.upload_button(), Qt::LeftButton);
    EXPECT_TRUE(dialog.abort_button()->isEnabled());
    EXPECT_FALSE(dialog.ok_button()->isEnabled());
    // QSignalSpy::wait runs the event loop for up to 20 s, so signals queued from the upload
    // thread reach the dialog.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(dialog.upload_button()->isEnabled());
    EXPECT_FALSE(dialog.abort_button()->isEnabled());
    // Each local file must reappear in the server root under its bare file name with the same
    // bytes.
    for (const auto& path : files)
        EXPECT_EQ(test::ReadFile(dir_ / ("root/" + fs::path(path).filename().string())),
                  test::ReadFile(path));
    const QString status = dialog.status_box()->toPlainText();
    EXPECT_TRUE(status.contains(QString("Connecting to server: 127.0.0.1:%1").arg(server_->port())))
        << status.toStdString();
    EXPECT_TRUE(status.contains("PASS (hidden)"));
    EXPECT_EQ(dialog.total_bar()->Text().toStdString(), "100% project uploaded...");
    // The last file, f2.bin, is named with the remote folder "/" in front, which gives "/f2.bin".
    EXPECT_EQ(dialog.file_bar()->Text().toStdString(), "File /f2.bin uploaded 100%...");
}

// The server is throttled to 64 KiB/s, and the two 512 KiB files make 1 MiB, or 16 s in all.
// Pressing Escape closes the dialog, and the close must abort the upload and wait for it before
// keyClick returns, so the measured time covers the whole abort.
TEST_F(FtpUploadDlgServerTest, ClosingDuringAnUploadAbortsAndWaits) {
    test::FtpServerOptions options;
    options.throttle = 64 * 1024;
    Start(options);
    const auto files = Files(2, 512 * 1024);
    CFtpUploadDlg dialog(profile_.services(), files);
    Fill(dialog);
    dialog.show();
    dialog.OnUpload();
    // Waits until the file bar moves, so the close lands in the middle of a transfer and not
    // before the connection is made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.file_bar()->GetPos() > 0; }, 10000));
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The throttled upload would take 16 s; an abort ends it far sooner, also on a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.uploading());
    // At 64 KiB/s the first 512 KiB file needs 8 s, so it is still unfinished when the abort
    // comes. Neither it nor any .tmp part file may be left in the root.
    EXPECT_FALSE(fs::exists(dir_ / "root/f0.bin"));
    for (const auto& entry : fs::directory_iterator(dir_ / "root"))
        EXPECT_NE(entry.path().extension(), ".tmp");
}

}  // namespace
}  // namespace skenvara
