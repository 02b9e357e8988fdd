// Installing into a temporary home: the program's copy, the list entry and MATE's entry; a second install
// adds nothing; removing gives ~/.xscreensaver back byte for byte, also through a link; a file that cannot
// be edited stops the install before anything is written.
#include "make/install/saver_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/util/path_util.h"
#include "tests/support/local_server.h"

namespace skenvara {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::vector<uint8_t> kSaver = {0x7f, 'E', 'L', 'F', 1, 2, 3};

// Each test gets a fresh scratch folder from dir_, and paths_ points the installer at a home
// inside it, so every file the install writes or deletes lies there.
class SaverInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A blank and a quote in the home folder: the shell that the daemon starts must still find the file.
        home_ = dir_ / "o'neil home";
        ASSERT_EQ(::mkdir(home_.c_str(), 0755), 0);
        // The home comes first and the data folder below it second; saver_path, entry_path,
        // record_path and xscreensaver_file are all derived from these, as the expected strings in
        // the tests show.
        paths_ = {home_, home_ + "/.local/share"};
    }
    std::string List() const { return ReadFile(paths_.xscreensaver_file()); }
    // Install and Remove share one pattern: the reason lands in why, and without an error pointer
    // a failure also fails the test with the reason printed; with a pointer the caller expects the
    // failure itself. index_ receives the entry's place in the list.
    bool Install(std::string* error = nullptr) {
        std::string why;
        const bool ok = InstallScreenSaver(paths_, "Demo", kSaver, &index_, &why);
        if (error) *error = why;
        EXPECT_TRUE(ok || error) << why;
        return ok;
    }
    bool Remove(std::string* error = nullptr) {
        std::string why;
        const bool ok = RemoveScreenSaver(paths_, "Demo", &why);
        if (error) *error = why;
        EXPECT_TRUE(ok || error) << why;
        return ok;
    }

    test::ScratchDir dir_;
    std::string home_;
    InstallPaths paths_;
    int index_ = -1;
};

TEST_F(SaverInstallTest, InstallsRegistersAndRemovesEverything) {
    ASSERT_TRUE(Install());
    const std::string saver = paths_.saver_path("Demo");
    EXPECT_EQ(saver, home_ + "/.local/share/skenvara/savers/Demo.scr");
    struct stat st {};
    ASSERT_EQ(::stat(saver.c_str(), &st), 0);
    // Masking with 07777 keeps only permission and special bits, so the file type bits do not
    // disturb the comparison with 0755, the executable mode the daemon needs to run it.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(ReadFile(saver), std::string(kSaver.begin(), kSaver.end()));
    // With no ~/.xscreensaver before the install, the list holds only this entry, so its place is
    // 0.
    EXPECT_EQ(index_, 0);
    const std::string list = List();
    // The home name has a blank and a quote, so the whole path is single-quoted and its quote
    // written as close, double-quoted quote, reopen, with -root after it.
    EXPECT_NE(list.find("\"Demo\" '" + dir_.path() +
                        "/o'\"'\"'neil home/.local/share/skenvara/savers/Demo.scr' -root"),
              std::string::npos)
        << list;
    const std::string entry = paths_.entry_path("Demo");
    EXPECT_EQ(entry, home_ + "/.local/share/applications/screensavers/skenvara-Demo.desktop");
    EXPECT_NE(ReadFile(entry).find("Categories=Screensaver;\n"), std::string::npos);
    const std::string validate = test::FindProgram("desktop-file-validate");
    if (!validate.empty()) {
        // The entry path holds a single quote from the home name, so it is double-quoted for the
        // shell that std::system starts; the test is skipped when the validator is not found.
        EXPECT_EQ(std::system(("'" + validate + "' \"" + entry + "\"").c_str()), 0) << ReadFile(entry);
    }

    ASSERT_TRUE(Install());  // again: the same list, the program replaced
    // The list must match exactly, so a second install neither adds a line nor changes the
    // selection.
    EXPECT_EQ(List(), list);

    ASSERT_TRUE(Remove());
    // The install created ~/.xscreensaver, so removing deletes it rather than leaving an empty
    // file.
    EXPECT_NE(::access(paths_.xscreensaver_file().c_str(), F_OK), 0) << "there was no file before";
    for (const std::string& path : {saver, entry, paths_.record_path("Demo")})
        EXPECT_NE(::access(path.c_str(), F_OK), 0) << path;
    std::string error;
    // A second removal finds nothing to undo and reports "not installed".
    EXPECT_FALSE(Remove(&error));
    EXPECT_NE(error.find("not installed"), std::string::npos) << error;
}

TEST_F(SaverInstallTest, ALinkedFileIsEditedWhereItLivesAndComesBackByteForByte) {
    const std::string dotfiles = dir_ / "dotfiles";
    ASSERT_EQ(::mkdir(dotfiles.c_str(), 0755), 0);
    const std::string before = "# mine\nmode:\t\trandom\nselected:\t7\nprograms:\t\\\n\tmaze -root\\n\\\n\n";
    WriteFile(dotfiles + "/xscreensaver", before);
    ASSERT_EQ(::chmod((dotfiles + "/xscreensaver").c_str(), 0600), 0);
    // ~/.xscreensaver becomes a symbolic link into dotfiles; the install must edit the target and
    // keep the link, not put a regular file in its place.
    ASSERT_EQ(::symlink((dotfiles + "/xscreensaver").c_str(), paths_.xscreensaver_file().c_str()), 0);

    ASSERT_TRUE(Install());
    // maze already holds place 0, so our entry is appended at 1 and the selection moves from 7 to
    // 1.
    EXPECT_EQ(index_, 1);
    struct stat st {};
    // lstat examines the link itself; stat follows it to the target, whose mode must stay 0600.
    ASSERT_EQ(::lstat(paths_.xscreensaver_file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat((dotfiles + "/xscreensaver").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the file keeps its permissions";
    EXPECT_NE(ReadFile(dotfiles + "/xscreensaver").find("selected:\t1"), std::string::npos);

    ASSERT_TRUE(Remove());
    ASSERT_EQ(::lstat(paths_.xscreensaver_file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Equality here means the comment, the tabs, the random mode and the selection 7 all came
    // back.
    EXPECT_EQ(ReadFile(dotfiles + "/xscreensaver"), before);
}

TEST_F(SaverInstallTest, RemovingKeepsWhatTheUserChangedMeanwhile) {
    WriteFile(paths_.xscreensaver_file(), "mode: random\nprograms: maze -root\n");
    ASSERT_TRUE(Install());
    std::string list = List();
    // The appended key stands for a change the user made while the saver was installed; removal
    // may take out only what the install added.
    list += "timeout: 0:05:00\n";
    WriteFile(paths_.xscreensaver_file(), list);
    ASSERT_TRUE(Remove());
    EXPECT_EQ(List(), "mode: random\nprograms: maze -root\ntimeout: 0:05:00\n");
}

TEST_F(SaverInstallTest, AnUnparsableFileStopsTheInstallBeforeAnythingIsWritten) {
    const std::string before = "mode: one\nnot a setting\n";
    WriteFile(paths_.xscreensaver_file(), before);
    std::string error;
    EXPECT_FALSE(Install(&error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(List(), before);
    // A missing .local shows that neither the program copy, the desktop entry nor a record was
    // written before the file was rejected.
    EXPECT_NE(::access((home_ + "/.local").c_str(), F_OK), 0) << "nothing was written";
}

TEST_F(SaverInstallTest, AFailedStepTakesBackWhatTheInstallWrote) {
    // A folder where the record goes: its rename fails (for root too) after the program and the desktop
    // entry were written.
    WriteFile(paths_.xscreensaver_file(), "mode: random\n");
    ASSERT_TRUE(CreateFolderPath(paths_.record_path("Demo")));
    std::string error;
    EXPECT_FALSE(Install(&error));
    EXPECT_FALSE(error.empty());
    // After the failure the list is unchanged, and the program and entry written earlier are gone
    // again.
    EXPECT_EQ(List(), "mode: random\n");
    EXPECT_NE(::access(paths_.saver_path("Demo").c_str(), F_OK), 0);
    EXPECT_NE(::access(paths_.entry_path("Demo").c_str(), F_OK), 0);
}

TEST_F(SaverInstallTest, NamesAreLettersDigitsAndUnderscores) {
    // The empty name, a blank, a parent reference, a slash and a double quote are each refused.
    for (const char* bad : {"", "a b", "../x", "a/b", "na\"me"}) EXPECT_FALSE(IsScreenSaverName(bad)) << bad;
    EXPECT_TRUE(IsScreenSaverName("My_Saver2"));
    std::string error;
    // InstallScreenSaver rejects a bad name by itself, and accepts a null index pointer.
    EXPECT_FALSE(InstallScreenSaver(paths_, "../x", kSaver, nullptr, &error));
}

}  // namespace
}  // namespace skenvara
