// The Make command from the scene list to the made files, on the offscreen platform: every kind of file
// from the sample scene through MakeScreenSaver (the dialog answered by the test), the empty player,
// the presentation savers' QuickMake, the user's logo and icon, installing for a temporary user, the
// upload hook, the failures that stop a run, and the Make dialog's rules.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "builder/core/scene_doc.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/make_dlg.h"
#include "builder/frame/make_finished_dlg.h"
#include "builder/frame/make_password.h"
#include "builder/frame/make_progress_dlg.h"
#include "builder/frame/make_rules.h"
#include "builder/frame/scene_view.h"
#include "builder/profile/builder_profile.h"
#include "engine/scene/scene_archive.h"
#include "frame_test_support.h"
#include "make/custom_art.h"
#include "make/install/installer_payload.h"
#include "platform/util/path_util.h"
#include "saver_file/scr_payload.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/icon_fixtures.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Looks up a dialog control by its object name "control" followed by the numeric id, so tests can
// reach widgets without accessors; a missing control is recorded as a test failure but null is
// still returned, so callers that dereference it will crash rather than skip.
template <class T>
T* Control(CMakeDlg& dlg, int id) {
    T* widget = dlg.findChild<T*>(QStringLiteral("control%1").arg(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

// True when needle occurs as a contiguous run anywhere in haystack; an empty needle matches at the
// start of any non-empty haystack.
bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// What a made program prints of its own slot when run: "part hex" lines.
std::string PrintedSlot(const std::string& program) {
    std::string text;
    // Runs the program through the shell with its path in single quotes and the --print-slot flag,
    // reading its standard output; if the pipe cannot be opened the empty string is returned.
    std::FILE* out = ::popen(("'" + program + "' --print-slot").c_str(), "r");
    if (!out) return text;
    char buf[4096];
    // Appends 4096-byte chunks until fread returns 0, so output of any length is collected whole.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
    // A non-zero exit status fails the test, but the text read so far is still returned for the
    // callers' own checks.
    EXPECT_EQ(::pclose(out), 0) << program;
    return text;
}

// Builds the line the made program is expected to print for one part: the part name, a space, the
// bytes as lowercase two-digit hex and a newline; for example "logo" with bytes 0x0a and 0xff
// gives "logo 0aff\n".
std::string SlotLine(const char* part, const Bytes& bytes) {
    std::string line = std::string(part) + " ";
    // Two hex digits plus the terminating NUL that snprintf writes.
    char hex[3];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        line += hex;
    }
    return line + "\n";
}

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class MakeTest : public FrameTest {
protected:
    // Each test gets its own home, data and project folders, a sample scene saved as a project and
    // a main frame with that project open, plus make hooks that replace the modal dialogs.
    void SetUp() override {
        FrameTest::SetUp();
        for (const char* sub : {"home", "data", "proj"}) ASSERT_TRUE(QDir().mkpath(Path(sub)));
        // HOME and XDG_DATA_HOME point into the test folder, so installing writes .xscreensaver
        // and the saver copies under Path("home") and Path("data") rather than the real user's
        // files.
        home_ = std::make_unique<EnvValue>("HOME", Path("home").toUtf8());
        data_ = std::make_unique<EnvValue>("XDG_DATA_HOME", Path("data").toUtf8());
        project = Path("proj/Sample.vdq");
        CCommandList list;
        BuildSampleScene(list);
        ASSERT_TRUE(SaveSceneToFile(project.toStdString(), list));
        doc = std::make_unique<CSceneDoc>();
        frame = std::make_unique<CMainFrame>(services(), *doc);
        ASSERT_TRUE(frame->OpenDocumentFile(project));
        // The hooks point the make at the runtime and installer programs built with the tests and
        // stand in for the modal dialogs.
        MakeHooks& hooks = View().make_hooks();
        hooks.runtime_program = SKENVARA_CARRIED_RUNTIME;
        hooks.installer_program = SKENVARA_CARRIED_INSTALLER;
        // Instead of showing the Make dialog, this initialises it, types the file name "Saver_1"
        // and the folder out/sub, lets a test adjust it through fill, records whether Make was
        // enabled and then presses OK; OnOK's result decides Accepted or Rejected, so a refused
        // entry stops the run.
        hooks.run_make_dialog = [this](CMakeDlg& dlg) {
            ++dialog_runs;
            dlg.OnInitDialog();
            Control<QLineEdit>(dlg, 1009)->setText(QStringLiteral("Saver_1"));
            Control<QLineEdit>(dlg, 1010)->setText(Path("out/sub"));
            if (fill) fill(dlg);
            make_enabled = dlg.make_button()->isEnabled();
            return dlg.OnOK() ? QDialog::Accepted : QDialog::Rejected;
        };
        // The finished dialog is not shown; its folder text is recorded so tests can count the
        // runs that reached the end and check where they wrote.
        hooks.run_finished_dialog = [this](CMakeFinishedDlg& dlg) {
            finished.push_back(dlg.folder_text()->text());
        };
    }
    void TearDown() override {
        // The keeper may point at a FakeKeeper living on a test's stack, so it is cleared before
        // that object is gone.
        services().make_password_keeper = nullptr;
        // The frame was built over *doc, so it is destroyed before the document; the environment
        // values go last, after everything that might still read them.
        frame.reset();
        doc.reset();
        data_.reset();
        home_.reset();
        FrameTest::TearDown();
    }
    CSceneView& View() { return *frame->SceneView(); }
    // Writes one of the Make dialog's stored choices under the "Make" section, which the dialog
    // reads back in OnInitDialog.
    void SetMake(const char* name, int value) { WriteProfileInt(settings(), "Make", name, value); }
    // The files the run wants, as the dialog's stored choices.
    void Want(int type, bool scr, bool exe, bool src) {
        // The type values used here are 2 for a standard saver, 0 for Internet with a built-in
        // scene and 1 for Internet only, as the cases below name them.
        SetMake("SS Type", type);
        SetMake("GenerateSCR", scr);
        SetMake("GenerateEXE", exe);
        SetMake("GenerateSRC", src);
    }
    // Every made file is expected in out/sub, the folder the dialog hook types.
    std::string Out(const char* name) { return Path("out/sub").toStdString() + "/" + name; }
    Bytes Read(const std::string& path) { return ReadBytes(QString::fromStdString(path)); }

    // The payload of a made screen saver file, checked whole.
    ScrPayload Payload(const Bytes& file, bool* has_scene) {
        ScrPayload payload;
        // The settings are read from just past the program image, so a file whose image length
        // cannot be found still reaches the reader with 0 after the failure is recorded.
        const auto length = ElfImageLength(file);
        EXPECT_TRUE(length.has_value());
        std::string why;
        EXPECT_TRUE(ReadPayloadSettings(file, length.value_or(0), &payload, &why)) << why;
        uint64_t begin = 0, end = 0;
        *has_scene = ScenePayloadRange(file, length.value_or(0), payload, &begin, &end);
        if (*has_scene) {
            EXPECT_EQ(Bytes(file.begin() + begin, file.begin() + end), ReadBytes(project));
        }
        return payload;
    }
    // The screen saver file that the installer carries, past its libraries, is the one made beside it.
    void ExpectInstallerHolds(const Bytes& installer, const Bytes& scr) {
        // FindInstallerPayload locates the saver bytes inside the installer; the comparison
        // requires them to be byte-identical with the separately written .scr file.
        std::span<const uint8_t> saver;
        std::string why;
        ASSERT_TRUE(FindInstallerPayload(installer, &saver, &why)) << why;
        EXPECT_EQ(Bytes(saver.begin(), saver.end()), scr);
    }
    void ExpectNoTemporaryFiles(const QString& folder) {
        // Temporary files of a make are hidden files named ".skenvara-make-*"; any left after a
        // run, successful or failed, fails the check and is listed by name.
        const QStringList left =
            QDir(folder).entryList({QStringLiteral(".skenvara-make-*")}, QDir::Hidden | QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }

    QString project;
    std::unique_ptr<CSceneDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    // Optional extra step run inside the dialog hook after the file name and folder are typed and
    // before OK is pressed.
    std::function<void(CMakeDlg&)> fill;
    // Counts how often the make reached its dialog, so a run stopped earlier shows 0.
    int dialog_runs = 0;
    bool make_enabled = false;
    // Folder text of each finished dialog, in order; one entry per completed run.
    std::vector<QString> finished;

private:
    // Held only so the environment overrides last from SetUp to TearDown.
    std::unique_ptr<EnvValue> home_, data_;
};

// One row of the kind table: the stored type and wanted files, plus v4, which is passed to
// MakeScreenSaver and selects the older page format.
struct KindCase {
    const char* name;
    int type;
    bool scr, exe, src, v4;
};

TEST_F(MakeTest, EveryKindFromTheSampleScene) {
    const KindCase cases[] = {
        {"standard screen saver", 2, true, false, false, false},
        {"standard with installer", 2, true, true, false, false},
        {"Internet with built-in scene, all files", 0, true, true, true, false},
        {"Internet only, files in the 4.0 format", 1, true, true, true, true},
        {"installer alone", 0, false, true, false, false},
    };
    // Each case reuses the same frame and project, so per-case state is reset at the top of the
    // loop.
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing out stops files from an earlier case from satisfying the existence checks of a
        // later one.
        QDir(Path("out")).removeRecursively();
        finished.clear();
        Want(c.type, c.scr, c.exe, c.src);
        // A folder URL ending in "/"; the script name is then not taken from the URL.
        WriteProfileString(settings(), "Make", "URL", "www.example.com/savers/");
        // The first argument false makes a normal player; the empty-player test passes true.
        ASSERT_TRUE(View().MakeScreenSaver(false, c.v4));
        const MakeOutcome& made = View().last_make();

        Bytes scr;
        if (c.scr) {
            ASSERT_EQ(made.scr_path, Out("Saver_1.scr"));
            scr = Read(made.scr_path);
            struct stat st {};
            ASSERT_EQ(::stat(made.scr_path.c_str(), &st), 0);
            // The made saver must be executable by its owner and readable and executable by
            // others, permission bits 0755.
            EXPECT_EQ(st.st_mode & 0777, 0755u);
            bool has_scene = false;
            const ScrPayload payload = Payload(scr, &has_scene);
            EXPECT_EQ(payload.block.player_type, c.type);
            // Only the Internet-only type leaves the scene out; it is expected to fetch it from
            // the URL.
            EXPECT_EQ(has_scene, c.type != 1);
            if (c.type != 2) {
                // A folder URL: the script is "zorv.html" in that folder.
                EXPECT_EQ(payload.block.base_url, "http://www.example.com/savers/");
                EXPECT_EQ(payload.block.script_name, "zorv.html");
            }
        } else {
            EXPECT_FALSE(FileExists(Out("Saver_1.scr")));
        }
        if (c.exe) {
            ASSERT_EQ(made.installer_path, Out("Saver_1.run"));
            const Bytes installer = Read(made.installer_path);
            // Only when the .scr was also made can the installer's payload be compared with it;
            // otherwise just its player type is checked below.
            if (c.scr) ExpectInstallerHolds(installer, scr);
            std::span<const uint8_t> saver;
            std::string why;
            ASSERT_TRUE(FindInstallerPayload(installer, &saver, &why)) << why;
            bool has_scene = false;
            EXPECT_EQ(Payload(Bytes(saver.begin(), saver.end()), &has_scene).block.player_type, c.type);
        }
        if (c.src) {
            const std::string page = Text(Read(Out("zorv.html")));
            // The page's version marker follows v4: "VERSION 400;" for the older format, "VERSION
            // 500;" otherwise.
            EXPECT_NE(page.find(c.v4 ? "VERSION 400;" : "VERSION 500;"), std::string::npos);
            // Names join the folder URL with one "/".
            EXPECT_NE(page.find("http://www.example.com/savers/"), std::string::npos);
            // Joining "savers/" with a name must not double the slash.
            EXPECT_EQ(page.find("savers//"), std::string::npos);
            ASSERT_FALSE(made.upload_list.empty());
            // The page itself is the last file of the upload list.
            EXPECT_EQ(made.upload_list.back(), Out("zorv.html"));
        } else {
            EXPECT_FALSE(FileExists(Out("zorv.html")));
        }
        ExpectNoTemporaryFiles(Path("out/sub"));
        // Each case ends with exactly one finished window, showing the output folder.
        EXPECT_EQ(finished, std::vector<QString>{Path("out/sub")});
    }
}

TEST_F(MakeTest, EmptyPlayerNeedsNoSceneAndCarriesNone) {
    int saves = 0;
    // Counts calls to the save-before-make step; the empty player needs no scene, so it must never
    // be called.
    View().SetSaveForMake([&] {
        ++saves;
        return std::string();
    });
    Want(2, true, true, true);
    WriteProfileString(settings(), "Make", "URL", "www.example.com/page.html");
    // With the empty player the dialog forces the Internet-only type and disables the other types
    // and the Internet file boxes.
    fill = [](CMakeDlg& dlg) {
        EXPECT_TRUE(Control<QRadioButton>(dlg, 1001)->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(dlg, 1000)->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(dlg, 1002)->isEnabled());
        EXPECT_FALSE(Control<QCheckBox>(dlg, 1005)->isEnabled());
        EXPECT_FALSE(Control<QCheckBox>(dlg, 1012)->isEnabled());
    };
    ASSERT_TRUE(View().MakeScreenSaver(true, false));
    EXPECT_EQ(saves, 0);
    bool has_scene = true;
    const Bytes scr = Read(Out("Saver_1.scr"));
    // Though the stored type is 2, the empty player is made as type 1 with no scene.
    EXPECT_EQ(Payload(scr, &has_scene).block.player_type, 1);
    EXPECT_FALSE(has_scene);
    ExpectInstallerHolds(Read(Out("Saver_1.run")), scr);
    // No Internet files, and the stored type is left as it was.
    EXPECT_FALSE(FileExists(Out("page.html")));
    // The forced type is not written back to the stored choice.
    EXPECT_EQ(GetProfileInt(settings(), "Make", "SS Type", -1), 2);
}

TEST_F(MakeTest, UnsavedSceneStopsBeforeTheDialog) {
    // A save step returning an empty path means the scene was not saved, so the make stops with
    // one message and never opens its dialog.
    View().SetSaveForMake([] { return std::string(); });
    EXPECT_FALSE(View().MakeScreenSaver(false, false));
    EXPECT_EQ(dialog_runs, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("You have to save the scene."));
}

TEST_F(MakeTest, FailingStepStopsTheRun) {
    // A runtime path that does not exist makes the first file step fail.
    View().make_hooks().runtime_program = Path("no-such-runtime").toStdString();
    Want(0, true, true, true);
    WriteProfileString(settings(), "Make", "URL", "www.example.com/page.html");
    // Install is requested, so the missing .xscreensaver below shows the run stopped before
    // installing.
    SetMake("Install", 1);
    EXPECT_FALSE(View().MakeScreenSaver(false, false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Runtime resource not found!"));
    EXPECT_TRUE(finished.empty());
    // The failed run leaves nothing in the output folder, hidden temporary files included.
    EXPECT_TRUE(
        QDir(Path("out/sub")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("home/.xscreensaver")));
}

TEST_F(MakeTest, InstallRegistersTheSaverAndReportsAFailure) {
    Want(2, true, false, false);
    SetMake("Install", 1);
    ASSERT_TRUE(View().MakeScreenSaver(false, false));
    // A non-negative index means the saver was registered in the user's list.
    EXPECT_GE(View().last_make().installed_index, 0);
    const std::string list = Text(ReadBytes(Path("home/.xscreensaver")));
    EXPECT_NE(list.find("\"Saver_1\""), std::string::npos) << list;
    EXPECT_TRUE(FileExists(Path("data/skenvara/savers/Saver_1.scr").toStdString()));
    // The installed copy under the data folder is byte-identical with the made .scr.
    EXPECT_EQ(ReadBytes(Path("data/skenvara/savers/Saver_1.scr")), Read(Out("Saver_1.scr")));

    // Nothing on PATH shows X11 screen savers: installed all the same, and the user is told so.
    messages.clear();
    {
        // PATH points at a folder that does not exist, so no program showing X11 screen savers can
        // be found; the install still succeeds and one message tells the user.
        EnvValue no_hosts("PATH", Path("no-hosts").toUtf8());
        ASSERT_TRUE(View().MakeScreenSaver(false, false));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.back().startsWith(QStringLiteral("This desktop runs no X11 screen savers")))
        << messages.back().toStdString();

    // The saver folder cannot be made (a file stands in its path): told, and no "finished" window.
    finished.clear();
    // A plain file at the path used as XDG_DATA_HOME makes creating the saver folder fail; the run
    // returns false with a message and no finished window.
    WriteBytes(Path("blocked"), {1});
    EnvValue blocked("XDG_DATA_HOME", Path("blocked").toUtf8());
    EXPECT_FALSE(View().MakeScreenSaver(false, false));
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().startsWith(QStringLiteral("The screen saver could not be installed")))
        << messages.back().toStdString();
    EXPECT_TRUE(finished.empty());
}

TEST_F(MakeTest, UploadGoesToTheHookOrSaysWhereTheFilesAre) {
    // Only the Internet files are wanted, with upload on, so the run's result is the upload list.
    Want(0, false, false, true);
    SetMake("Upload", 1);
    WriteProfileString(settings(), "Make", "URL", "www.example.com/savers/show.html");
    std::vector<std::string> handed;
    // The hook receives the list instead of an upload dialog; it must be exactly the run's
    // upload_list, ending with the page named by the URL, show.html.
    View().make_hooks().open_upload_dialog = [&](const std::vector<std::string>& files) { handed = files; };
    ASSERT_TRUE(View().MakeScreenSaver(false, false));
    EXPECT_EQ(handed, View().last_make().upload_list);
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.back(), Out("show.html"));
    EXPECT_TRUE(messages.empty());

    // With no hook, the run still succeeds and the single message names the output folder so the
    // user can upload by hand.
    View().make_hooks().open_upload_dialog = {};
    ASSERT_TRUE(View().MakeScreenSaver(false, false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(Path("out/sub")));
}

TEST_F(MakeTest, LogoAndIconReachEveryMadeProgram) {
    Bytes logo = testing::ReadBytes(SKENVARA_DEFAULT_LOGO);
    // Flips every byte past that offset so the logo differs from the default while its leading
    // bytes stay as they were.
    for (size_t i = 14 + 40 + 1024; i < logo.size(); ++i) logo[i] ^= 0xA5;
    Bytes large = testing::IconImageBytes(32, 4), small = testing::IconImageBytes(16, 4);
    // The first 40 bytes of each icon image are kept and the rest filled with a different value
    // for each size, so each image can be found alone by a byte search.
    std::fill(large.begin() + 40, large.end(), 0x3C);
    std::fill(small.begin() + 40, small.end(), 0xC3);
    testing::IconImage l, s;
    l.bytes = large;
    s.width = s.height = 16;
    s.bytes = small;
    ASSERT_TRUE(QDir().mkpath(Path("data/skenvara")));
    testing::WriteBytes(CustomLogoPath(), logo);
    testing::WriteBytes(CustomIconPath(), testing::IconFileOf({l, s}));
    WriteProfileInt(settings(), "Settings", "CustomImage", 1);
    WriteProfileInt(settings(), "Settings", "CustomIcon", 1);
    Want(2, true, true, false);
    ASSERT_TRUE(View().MakeScreenSaver(false, false));
    // The first 14 bytes of the logo file are not expected in the made files; only the rest is
    // searched for.
    const Bytes logo_data(logo.begin() + 14, logo.end());
    const Bytes scr = Read(Out("Saver_1.scr"));
    EXPECT_TRUE(Contains(scr, logo_data));
    EXPECT_TRUE(Contains(scr, large));
    EXPECT_TRUE(Contains(scr, small));
    const Bytes installer = Read(Out("Saver_1.run"));
    ExpectInstallerHolds(installer, scr);
    // The installer program's own icons too.
    const auto length = ElfImageLength(installer);
    ASSERT_TRUE(length.has_value());
    // The bytes up to the ELF image length are the installer program itself, so this checks that
    // its own icons were replaced, separately from the saver it carries.
    const Bytes own(installer.begin(), installer.begin() + static_cast<std::ptrdiff_t>(*length));
    EXPECT_TRUE(Contains(own, large));
    EXPECT_TRUE(Contains(own, small));
    EXPECT_TRUE(messages.empty());
    // Run, the stripped programs see the user's art in their copies.
    const std::string runtime_slot = PrintedSlot(Out("Saver_1.scr"));
    EXPECT_NE(runtime_slot.find(SlotLine("logo", logo_data)), std::string::npos);
    EXPECT_NE(runtime_slot.find(SlotLine("small-icon", small)), std::string::npos);
    const std::string installer_slot = PrintedSlot(Out("Saver_1.run"));
    EXPECT_NE(installer_slot.find(SlotLine("small-icon", small)), std::string::npos);
    EXPECT_NE(installer_slot.find(SlotLine("large-icon", large)), std::string::npos);
}

TEST_F(MakeTest, QuickMakeWritesBothFilesBesideTheProject) {
    CScreenSaverMaker maker;
    maker.SetProjectPath(project.toStdString());
    maker.SetRuntimePath(SKENVARA_CARRIED_RUNTIME);
    maker.SetInstallerPath(SKENVARA_CARRIED_INSTALLER);
    // QuickMake writes Sample.scr and Sample.run next to the project, with no dialog and no output
    // folder.
    ASSERT_TRUE(maker.QuickMake({}));
    const Bytes scr = ReadBytes(Path("proj/Sample.scr"));
    bool has_scene = false;
    const ScrPayload payload = Payload(scr, &has_scene);
    EXPECT_TRUE(has_scene);
    // A quick make uses player type 3 with interval value 1 and the script name "zorv.html".
    EXPECT_EQ(payload.block.player_type, 3);
    EXPECT_EQ(payload.block.interval_value, 1);
    EXPECT_EQ(payload.block.script_name, "zorv.html");
    ExpectInstallerHolds(ReadBytes(Path("proj/Sample.run")), scr);
    ExpectNoTemporaryFiles(Path("proj"));

    // A missing installer leaves the screen saver file but no partial installer.
    maker.SetInstallerPath(Path("none").toStdString());
    // The old installer is removed first so the check below proves the failed run wrote none.
    QFile::remove(Path("proj/Sample.run"));
    // The missing installer program makes QuickMake fail, yet no partial .run and no temporary
    // file may stay.
    EXPECT_FALSE(maker.QuickMake({}));
    EXPECT_FALSE(QFileInfo::exists(Path("proj/Sample.run")));
    ExpectNoTemporaryFiles(Path("proj"));
}

// The file steps run beside the user-interface thread: the progress window paints each file's steps and
// the bar while they work, and its Cancel stops the run at the next step, leaving no file of it.
TEST_F(MakeTest, TheProgressWindowPaintsWhileTheFilesAreMadeAndCancelStopsThem) {
    Want(2, true, true, false);
    {
        // Records what the progress window paints while its scope lasts; the checks need the make
        // to have drawn the installer's step text and a bar value of 20 at some point.
        PaintedProgress painted;
        ASSERT_TRUE(View().MakeScreenSaver(false, false));
        // The installer takes a while after the screen saver file: meanwhile the window shows that file
        // done and the installer's steps.
        EXPECT_TRUE(painted.Painted(QStringLiteral("Creating Installer data file")))
            << painted.statuses.size();
        EXPECT_NE(std::find(painted.bar.begin(), painted.bar.end(), 20), painted.bar.end());
    }

    // A logo that is no bitmap: the make says so in the screen saver file's third step and waits for the
    // answer, with its window up; Cancel is pressed there.
    QDir(Path("out")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Path("data/skenvara")));
    // Three bytes are no bitmap, so the screen saver file's third step reports the logo and waits
    // for the message box.
    WriteBytes(QString::fromStdString(CustomLogoPath()), {1, 2, 3});
    WriteProfileInt(settings(), "Settings", "CustomImage", 1);
    Want(0, true, true, true);
    WriteProfileString(settings(), "Make", "URL", "www.example.com/page.html");
    SetMake("Install", 1);
    PaintedProgress painted;
    bool pressed = false;
    // While the make waits on this message, Cancel on the still-shown progress window is clicked;
    // pressed records that the window was found at step 3.
    services_.services().message_box = [&](const QString& text, MessageIcon, MessageButtons) {
        messages.push_back(text);
        QPushButton* cancel = ExpectProgressCancelAt(QStringLiteral("Creating SCR data file, step 3..."));
        if (cancel) QTest::mouseClick(cancel, Qt::LeftButton);
        pressed = cancel != nullptr;
        return IDOK;
    };
    EXPECT_FALSE(View().MakeScreenSaver(false, false));
    EXPECT_TRUE(pressed);
    // Only the logo's message appears; a cancelled run reports nothing more and closes its
    // progress window.
    EXPECT_EQ(messages.size(), 1u);  // the logo's, and nothing about the cancelled run
    EXPECT_EQ(ShownProgressWindow(), nullptr);
    // The cancelled run leaves no file in the output folder and installs nothing, though Install
    // was on.
    EXPECT_TRUE(
        QDir(Path("out/sub")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(finished.size(), 1u);  // the first run's
    EXPECT_FALSE(QFileInfo::exists(Path("home/.xscreensaver")));
}

TEST_F(MakeTest, ProgressAndFinishedWindows) {
    CMakeProgressDlg progress;
    CScreenSaverMaker maker;
    maker.SetProjectPath(project.toStdString());
    maker.SetRuntimePath(SKENVARA_CARRIED_RUNTIME);
    ScrMakeSettings s;
    s.file_name = "P";
    s.local_folder = Path("proj").toStdString();
    // Making only the .scr leaves the window at its last step text, step 4, with the bar at 20.
    ASSERT_TRUE(maker.MakeScr(&progress, s));
    EXPECT_EQ(progress.status_line()->text(), QStringLiteral("Creating SCR data file, step 4..."));
    EXPECT_EQ(progress.bar()->value(), 20);

    CMakeFinishedDlg finished_dlg(services(), Path("proj"));
    EXPECT_EQ(finished_dlg.folder_text()->text(), Path("proj"));
    // Go opens the folder through the services, recorded in opened, and closes the dialog as
    // accepted.
    finished_dlg.go_button()->click();
    EXPECT_EQ(opened, std::vector<QString>{Path("proj")});
    EXPECT_EQ(finished_dlg.result(), QDialog::Accepted);
}

// The dialog's rules on its own widgets.
TEST_F(MakeTest, DialogRules) {
    CMakeDlg dlg(services());
    dlg.SetFileName(QStringLiteral("Saver"));
    dlg.SetFolder(Path("out"));
    SetMake("SS Type", 2);
    dlg.OnInitDialog();
    auto* src = Control<QCheckBox>(dlg, 1005);
    auto* scr = Control<QCheckBox>(dlg, 1003);
    // Standard: the Internet controls are off; only the upload-files box checked leaves Make disabled.
    for (int id : {1005, 1012, 1023}) EXPECT_FALSE(Control<QCheckBox>(dlg, id)->isEnabled()) << id;
    EXPECT_FALSE(Control<QLineEdit>(dlg, 1006)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(dlg, 1008)->isEnabled());
    EXPECT_FALSE(src->isChecked());
    EXPECT_FALSE(dlg.upload_box()->isEnabled());
    // With neither program file wanted Make is disabled; wanting the installer enables it again.
    scr->setChecked(false);
    EXPECT_FALSE(dlg.make_button()->isEnabled());
    Control<QCheckBox>(dlg, 1004)->setChecked(true);
    EXPECT_TRUE(dlg.make_button()->isEnabled());

    // An Internet type brings them back; upload follows the files box.
    Control<QRadioButton>(dlg, 1000)->click();
    EXPECT_TRUE(src->isEnabled());
    src->setChecked(true);
    EXPECT_TRUE(dlg.upload_box()->isEnabled());
    EXPECT_FALSE(dlg.make_button()->isEnabled());  // no URL yet
    // Any non-empty URL here enables Make; it is stored as typed, trailing "/" included.
    Control<QLineEdit>(dlg, 1006)->setText(QStringLiteral("host/v1.2/"));
    EXPECT_TRUE(dlg.make_button()->isEnabled());

    // The password is masked; authentication enables its fields.
    EXPECT_EQ(Control<QLineEdit>(dlg, 1028)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Control<QLineEdit>(dlg, 1028)->isEnabled());
    Control<QCheckBox>(dlg, 1026)->setChecked(true);
    EXPECT_TRUE(Control<QLineEdit>(dlg, 1027)->isEnabled());

    // A blank in the file name is refused and the dialog stays.
    Control<QLineEdit>(dlg, 1009)->setText(QStringLiteral("my saver"));
    EXPECT_FALSE(dlg.OnOK());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              QStringLiteral("Invalid file name, it can contain letters, numbers and '_' character."));

    // Make keeps a folder URL's "/" and does not store the password as plain text.
    Control<QLineEdit>(dlg, 1009)->setText(QStringLiteral("my_saver"));
    Control<QLineEdit>(dlg, 1028)->setText(QStringLiteral("secret"));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(GetProfileString(settings(), "Make", "URL"), QStringLiteral("host/v1.2/"));
    // The password is not stored in the settings, yet GetMakeSettings still hands it to the make.
    EXPECT_TRUE(GetProfileString(settings(), "Make", "Password").isEmpty());
    EXPECT_EQ(GetProfileInt(settings(), "Make", "SS Type", -1), 0);
    MakeSettings s;
    dlg.GetMakeSettings(s);
    EXPECT_EQ(s.password, "secret");
    EXPECT_TRUE(s.use_http_auth);
}

// Records each password it is given, answers Store with works and Lookup with kept, so a test
// controls both success and what the dialog finds.
class FakeKeeper : public MakePasswordKeeper {
public:
    bool Store(const std::string& password) override {
        stored.push_back(password);
        return works;
    }
    std::optional<std::string> Lookup() override { return kept; }
    std::optional<std::string> kept;
    std::vector<std::string> stored;
    bool works = true;
};

TEST_F(MakeTest, PasswordGoesToTheKeeperNotTheFile) {
    FakeKeeper keeper;
    services().make_password_keeper = (&keeper);
    // A plain password of an older settings file is read while the keeper has none, and leaves the file
    // once the keeper holds it.
    // Opens the dialog, checks the password it shows and presses Make.
    const auto make_with = [this](const QString& shown) {
        CMakeDlg dlg(services());
        dlg.SetFileName(QStringLiteral("Saver"));
        dlg.SetFolder(Path("out"));
        dlg.OnInitDialog();
        EXPECT_EQ(Control<QLineEdit>(dlg, 1028)->text(), shown);
        EXPECT_TRUE(dlg.OnOK());
    };
    // With nothing kept, the plain stored password fills the field; a successful Store removes it
    // from the settings.
    WriteProfileString(settings(), "Make", "Password", "old plain");
    make_with(QStringLiteral("old plain"));
    EXPECT_EQ(keeper.stored, std::vector<std::string>{"old plain"});
    EXPECT_TRUE(GetProfileString(settings(), "Make", "Password").isEmpty());

    // A kept password fills the field; a keeper that fails leaves the plain value where it was.
    keeper.kept = "kept";
    keeper.works = false;
    WriteProfileString(settings(), "Make", "Password", "plain");
    make_with(QStringLiteral("kept"));
    EXPECT_EQ(GetProfileString(settings(), "Make", "Password"), QStringLiteral("plain"));
}

TEST_F(MakeTest, DialogRefusesAFolderThatCannotBeMade) {
    // Even a short relative folder: the old rule let one under 5 characters through.
    WriteBytes(Path("f"), {1});
    const QString cwd = QDir::currentPath();
    // The relative folder resolves against the current directory, so it is moved into the test
    // folder.
    ASSERT_TRUE(QDir::setCurrent(Path("")));
    CMakeDlg dlg(services());
    dlg.SetFileName(QStringLiteral("Saver"));
    dlg.SetFolder(QStringLiteral("f/x"));
    dlg.OnInitDialog();
    // The status text alone cannot tell a blocked path from a missing one; OnOK is what refuses
    // it.
    EXPECT_EQ(dlg.folder_status()->text(),
              QStringLiteral("This folder does not exist, it will be created when you click on Make."));
    EXPECT_FALSE(dlg.OnOK());
    // Restored before the asserting check below, so a failing assertion cannot leave the process
    // in the test folder.
    QDir::setCurrent(cwd);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Error during creation of local folder"));
}

struct EnableCase {
    const char* why;
    MakeChoices choices;
    bool enabled;
};

TEST(MakeRulesTest, MakeButton) {
    // Every built choice has a file name and folder, so only the fields under test decide the
    // result.
    const auto with = [](int type, bool scr, bool exe, bool src, const char* url, bool empty = false) {
        MakeChoices c;
        c.player_type = type, c.scr = scr, c.exe = exe, c.src = src, c.url = url, c.empty_player = empty;
        c.file_name = "a", c.folder = "/tmp";
        return c;
    };
    MakeChoices no_folder = with(2, true, false, false, "");
    no_folder.folder.clear();
    MakeChoices no_name = with(2, true, false, false, "");
    no_name.file_name.clear();
    const EnableCase cases[] = {
        {"standard with the screen saver", with(2, true, false, false, ""), true},
        {"standard with the installer", with(2, false, true, false, ""), true},
        {"standard with only the upload files", with(2, false, false, true, "x"), false},
        {"Internet without a URL", with(0, true, false, false, ""), false},
        {"Internet with only the upload files", with(1, false, false, true, "x"), true},
        {"Internet with nothing wanted", with(0, false, false, false, "x"), false},
        {"empty player needs a program file", with(1, false, false, true, "x", true), false},
        {"empty player with the installer", with(1, false, true, false, "", true), true},
        {"no folder", no_folder, false},
        {"no file name", no_name, false},
    };
    // The rules: a standard saver needs a program file, an Internet type needs a URL and at least
    // one file, the empty player needs a program file, and a missing name or folder disables Make.
    for (const EnableCase& c : cases) EXPECT_EQ(MakeButtonEnabled(c.choices), c.enabled) << c.why;
}

TEST(MakeRulesTest, ControlsEnabled) {
    // Only the type, the files box and the empty-player flag are set; the remaining fields keep
    // their defaults.
    const auto with = [](int type, bool src, bool empty = false) {
        MakeChoices c;
        c.player_type = type, c.src = src, c.empty_player = empty;
        return c;
    };
    const struct {
        const char* why;
        MakeChoices choices;
        bool authenticate;
        MakeEnabling enabled;  // internet, authentication, credentials, upload
    } cases[] = {
        {"Internet with upload files, authentication on", with(0, true), true, {true, true, true, true}},
        {"web only, authentication off", with(1, false), false, {true, true, false, false}},
        {"standard never goes on line", with(2, false), false, {false, false, false, false}},
        {"standard keeps the credentials off though the box was left on",
         with(2, false),
         true,
         {false, false, false, false}},
        {"empty player goes on line", with(1, false, true), true, {true, true, true, false}},
    };
    // Internet types enable their controls; credentials need authentication on, upload needs the
    // files box and is off for the empty player, and the standard type turns everything off
    // regardless of the stored box.
    for (const auto& c : cases) EXPECT_EQ(MakeControlsEnabled(c.choices, c.authenticate), c.enabled) << c.why;
}

// The dialog keeps its width while a folder is typed, so that Make stays under the pointer; a standard
// screen saver is made without HTTP authentication though the stored choice had it.
TEST_F(MakeTest, DialogKeepsItsSizeAndAuthenticationFollowsTheType) {
    SetMake("SS Type", 2);
    SetMake("Authenticate", 1);
    CMakeDlg dlg(services());
    dlg.SetFileName(QStringLiteral("Saver"));
    dlg.OnInitDialog();
    dlg.show();
    // Events are processed so the layout is settled before the size and the Make button's position
    // are measured.
    QApplication::processEvents();
    const QSize before = dlg.size();
    const QPoint make_at = dlg.make_button()->mapTo(&dlg, QPoint(0, 0));
    // A long, missing folder updates the status text, yet size and button position must stay the
    // same.
    Control<QLineEdit>(dlg, 1010)->setText(Path("a/folder/that/does/not/exist/yet"));
    QApplication::processEvents();
    EXPECT_EQ(dlg.folder_status()->text(),
              QStringLiteral("This folder does not exist, it will be created when you click on Make."));
    EXPECT_EQ(dlg.size(), before);
    EXPECT_EQ(dlg.make_button()->mapTo(&dlg, QPoint(0, 0)), make_at);

    // Authentication was stored on, but under the standard type its controls are disabled and the
    // settings report it off; choosing the Internet-only type enables them again.
    EXPECT_FALSE(Control<QCheckBox>(dlg, 1026)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(dlg, 1027)->isEnabled());
    MakeSettings s;
    dlg.GetMakeSettings(s);
    EXPECT_FALSE(s.use_http_auth);
    Control<QRadioButton>(dlg, 1001)->click();
    EXPECT_TRUE(Control<QCheckBox>(dlg, 1026)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(dlg, 1027)->isEnabled());
}

TEST_F(MakeTest, FolderStatus) {
    ASSERT_TRUE(QDir().mkpath(Path("empty")));
    using namespace strings::builder;
    const struct {
        QString folder;
        int id;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("/"), kMakeFolderRoot},
        {Path("empty"), kMakeFolderEmpty},
        {Path("empty") + "/", kMakeFolderEmpty},
        {Path("proj"), kMakeFolderNotEmpty},
        {Path("missing"), kMakeFolderMissing},
        {project, kMakeFolderMissing},  // a file is no folder
    };
    // FolderStatusId returns 0 for an empty path, a root id for "/", the empty or not-empty id for
    // existing folders with or without a trailing "/", and the missing id for absent paths and for
    // a regular file.
    for (const auto& c : cases)
        EXPECT_EQ(FolderStatusId(c.folder.toStdString()), c.id) << c.folder.toStdString();
}

}  // namespace
}  // namespace skenvara::test
