// The wizard's loads under their progress dialog: files reach the page in list order on its own thread,
// a short load closes the dialog by itself, and Cancel keeps what was read before it. Add Folder's file
// gathering.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "builder/controls/progress_bars.h"
#include "builder/wizard/pages/loading_dlg.h"
#include "tests/builder/dialogs/dialog_test_support.h"

namespace skenvara::test {
namespace {

class WizardLoadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // `count` small files of `extension` that start as wave files do (which are taken as they are).
    std::vector<std::string> Files(int count, const std::string& extension) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(dir.filePath(QString("f%1.").arg(i, 2, 10, QChar('0'))).toStdString() +
                            extension);
            std::ofstream(paths.back()) << std::string("RIFF\x04\0\0\0WAVE", 12) << " file " << i;
        }
        return paths;
    }
    QTemporaryDir dir;
    QWidget page;
};

TEST_F(WizardLoadTest, AShortLoadClosesItsDialogAndDeliversInOrderOnTheWindowThread) {
    const std::vector<std::string> paths = Files(3, "wav");
    QString caption;
    int upper = -1;
    WhenShown<CLoadingDlg>([&](CLoadingDlg* d) {
        caption = d->windowTitle();
        upper = d->progress()->GetUpper();
        EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    });
    std::vector<std::string> taken;
    bool on_window_thread = true;
    WizardLoader loader;
    const bool ended = RunWizardLoad(&page, loader, paths, WizardLoadJob::Media, [&](WizardLoadedFile file) {
        on_window_thread = on_window_thread && QThread::currentThread() == qApp->thread();
        ASSERT_TRUE(file.media);
        EXPECT_EQ(file.media->display_name, std::filesystem::path(file.path).filename().string());
        taken.push_back(file.path);
    });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(loader.running());
    EXPECT_EQ(taken, paths);
    EXPECT_TRUE(on_window_thread);
    EXPECT_EQ(caption, "Loading Media...");
    EXPECT_EQ(upper, 3);
}

TEST_F(WizardLoadTest, CancelAfterTheThirdFileKeepsAPrefixInFileOrder) {
    const std::vector<std::string> paths = Files(12, "wav");
    std::atomic<bool> cancelled{false};
    std::atomic<int> asked{0};
    WizardLoader loader;
    // The loader asks before each file; before the fourth it waits until the user has cancelled, so the
    // cancel lands in the middle of the load.
    loader.SetDeviceBusyQuery([&] {
        if (asked++ == 3) {
            for (int i = 0; i < 2000 && !cancelled; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    });
    std::vector<size_t> taken;
    int progress_at_cancel = -1;
    const bool ended = RunWizardLoad(&page, loader, paths, WizardLoadJob::Media, [&](WizardLoadedFile file) {
        taken.push_back(file.index);
        if (taken.size() != 3) return;
        auto* d = qobject_cast<CLoadingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        progress_at_cancel = d->progress()->GetPos();
        QTest::mouseClick(d->cancel_button(), Qt::LeftButton);
        cancelled = true;
    });
    EXPECT_FALSE(ended);
    EXPECT_FALSE(loader.running());
    EXPECT_EQ(progress_at_cancel, 2);  // stepped once per file taken before this one
    // The file in hand when the cancel came is the last one read.
    ASSERT_EQ(taken.size(), 4u);
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
}

TEST_F(WizardLoadTest, ImagesThatDoNotDecodeComeBackEmpty) {
    const std::string good = dir.filePath("good.bmp").toStdString();
    QImage(4, 3, QImage::Format_RGB32).save(QString::fromStdString(good), "BMP");
    const std::vector<std::string> paths = {good, Files(1, "bmp")[0],
                                            dir.filePath("missing.png").toStdString()};
    std::vector<bool> loaded;
    WizardLoader loader;
    RunWizardLoad(&page, loader, paths, WizardLoadJob::Images,
                  [&](WizardLoadedFile file) { loaded.push_back(file.image != nullptr); });
    EXPECT_EQ(loaded, (std::vector<bool>{true, false, false}));
}

TEST(GatherFolderImagesTest, ExtensionsInOrderWithoutCaseNamesSortedOneSeparator) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"z.png", "b.JPG", "a.jpg", "c.Bmp", "d.tga", "e.PCX", "f.gif", "bmp", ".png"})
        std::ofstream(dir.filePath(name).toStdString()) << "x";
    std::filesystem::create_directory(dir.filePath("sub.bmp").toStdString());
    const std::string base = dir.path().toStdString();
    const std::vector<std::string> want = {base + "/c.Bmp", base + "/a.jpg", base + "/b.JPG",
                                           base + "/z.png", base + "/d.tga", base + "/e.PCX"};
    EXPECT_EQ(GatherFolderImages(base), want);
    EXPECT_EQ(GatherFolderImages(base + "/"), want);
    EXPECT_TRUE(GatherFolderImages(base + "/none").empty());
}

}  // namespace
}  // namespace skenvara::test
