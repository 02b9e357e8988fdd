/*
 * Tests the wallpaper lookup and export. CWallpaperHelper receives a CannedRunner, which answers
 * settings commands from a table, and a current-desktop string. It must turn GNOME, MATE, Cinnamon
 * and Xfce answers into a picture path, a layout style and a desktop colour. The style and colour
 * parsers are checked against tables. ExportWallpaperToJpeg must re-encode readable pictures as
 * JPEG, or fail with a set message or with none and without writing the output file.
 * CaptureDesktopToJpeg without an X server must leave an existing file untouched. ProcessRunner is
 * run against real programs for output capture, exit codes, timeouts and its output cap.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/desktop/desktop_snapshot.h"
#include "platform/desktop/wallpaper_export.h"
#include "platform/imaging/image_io.h"
#include "platform/util/temp_folder.h"
#include "tests/platform/desktop/canned_runner.h"

namespace skenvara {
namespace {

using test::CannedRunner;

// CannedRunner joins the arguments with single blanks, so a table key is one of these prefixes,
// trailing blank included, followed by the setting name.
constexpr char kGnome[] = "gsettings get org.gnome.desktop.background ";
constexpr char kMate[] = "gsettings get org.mate.background ";
constexpr char kCinnamon[] = "gsettings get org.cinnamon.desktop.background ";
constexpr char kXfconf[] = "xfconf-query -c xfce4-desktop ";

// `answers` maps joined command lines to their output. `path`, `style` and `colour` are the
// expected results, with the colour as a ColorRef whose low byte is red.
struct LookupCase {
    const char* name;
    const char* current_desktop;
    std::map<std::string, std::string> answers;
    std::string path;
    int style;
    ColorRef colour;
};

TEST(WallpaperLookupTest, EachDesktopsSettingGivesPathStyleAndColour) {
    const std::string g = kGnome, m = kMate, c = kCinnamon, x = kXfconf;
    // The Xfce property base for screen 0, monitor Virtual1, workspace 0. The `-l` listing in the
    // Xfce cases also holds a workspace1 entry, and the lookup must pick this one.
    const std::string xb = "/backdrop/screen0/monitorVirtual1/workspace0";
    const LookupCase cases[] = {
        {"gnome zoom",
         "GNOME",
         {{g + "picture-uri", "'file:///usr/share/backgrounds/my%20hill.png'\n"},
          {g + "picture-options", "'zoom'\n"},
          {g + "primary-color", "'#023c88'\n"}},
         "/usr/share/backgrounds/my hill.png",
         kWallpaperStretched,
         0x883C02},
        {"gnome tiled, 16-bit colour",
         "ubuntu:GNOME",
         {{g + "picture-uri", "'file:///p/tile.bmp'"},
          {g + "picture-options", "'wallpaper'"},
          {g + "primary-color", "'#ffff00008000'"}},
         "/p/tile.bmp",
         kWallpaperTiled,
         0x8000FF},
        {"gnome centred, no colour",
         "",
         {{g + "picture-uri", "'file:///p/c.jpg'"}, {g + "picture-options", "'centered'"}},
         "/p/c.jpg",
         kWallpaperCentred,
         0},
        {"gnome says none: colour only",
         "GNOME",
         {{g + "picture-uri", "'file:///p/c.jpg'"},
          {g + "picture-options", "'none'"},
          {g + "primary-color", "'#102030'"}},
         "",
         kWallpaperCentred,
         0x302010},
        // MATE keeps a plain path; its own schema is asked before GNOME's defaults on a MATE session.
        {"mate spanned before gnome",
         "MATE",
         {{g + "picture-uri", "'file:///gnome.jpg'"},
          {m + "picture-filename", "'/usr/share/backgrounds/mate/Stripes.png'"},
          {m + "picture-options", "'spanned'"}},
         "/usr/share/backgrounds/mate/Stripes.png",
         kWallpaperStretched,
         0},
        {"cinnamon scaled",
         "X-Cinnamon",
         {{c + "picture-uri", "'file:///c/it\\'s.png'"}, {c + "picture-options", "'scaled'"}},
         "/c/it's.png",
         kWallpaperStretched,
         0},
        {"a web picture is no local file",
         "GNOME",
         {{g + "picture-uri", "'https://example.com/a.jpg'"}, {g + "picture-options", "'zoom'"}},
         "",
         kWallpaperCentred,
         0},
        {"xfce tiled with rgba colour",
         "XFCE",
         {{x + "-l", "/backdrop/screen0/monitorVirtual1/workspace1/last-image\n" + xb + "/last-image\n"},
          {x + "-p " + xb + "/last-image", "/home/u/pic.tga\n"},
          {x + "-p " + xb + "/image-style", "2\n"},
          {x + "-p " + xb + "/rgba1",
           "Value is an array with 4 items:\n\n1.000000\n0.500000\n0.000000\n1.000000\n"}},
         "/home/u/pic.tga",
         kWallpaperTiled,
         0x0080FF},
        {"xfce zoomed, old colour",
         "",
         {{x + "-l", xb + "/last-image\n"},
          {x + "-p " + xb + "/last-image", "/p/z.pcx"},
          {x + "-p " + xb + "/image-style", "5"},
          {x + "-p " + xb + "/color1", "Value is an array with 4 items:\n\n65535\n0\n0\n65535\n"}},
         "/p/z.pcx",
         kWallpaperStretched,
         0x0000FF},
        {"nobody answers", "KDE", {}, "", kWallpaperCentred, 0},
    };
    for (const LookupCase& lc : cases) {
        // Each case has a fresh runner, so no answer carries over between cases. `style` starts at
        // -1, so the check proves that GetWallpaperInfo sets it, including to centred when no path
        // is found.
        CannedRunner runner;
        runner.answers = lc.answers;
        CWallpaperHelper helper(runner, lc.current_desktop);
        int style = -1;
        EXPECT_EQ(helper.GetWallpaperInfo(style), lc.path) << lc.name;
        EXPECT_EQ(style, lc.style) << lc.name;
        EXPECT_EQ(helper.GetDesktopColour(), lc.colour) << lc.name;
    }
}

// Style numbers 1, 2 and 3 match kWallpaperCentred, kWallpaperTiled and kWallpaperStretched in the
// cases above. The GNOME names are matched case-sensitively, so 'Wallpaper' falls back to centred,
// as does the empty text.
TEST(WallpaperLookupTest, StyleTables) {
    // Tiled is the only layout that repeats the picture; every filling layout is a stretch.
    for (auto [text, style] : {std::pair{"wallpaper", 2},
                               {"stretched", 3},
                               {"scaled", 3},
                               {"zoom", 3},
                               {"spanned", 3},
                               {"centered", 1},
                               {"", 1},
                               {"Wallpaper", 1}})
        EXPECT_EQ(GnomeWallpaperStyle(text), style) << text;
    // Xfce value 2 is tiled, 3 to 6 stretch, and 1, 7 and -1 are centred.
    for (auto [value, style] : {std::pair{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 1}, {-1, 1}})
        EXPECT_EQ(XfceWallpaperStyle(value), style) << value;
    // Rejected colour texts: empty text, a missing '#', five and seven hex digits, and non-hex
    // digits.
    for (const char* bad : {"", "023c88", "#12345", "#gg0000", "#1234567"})
        EXPECT_FALSE(ParseColourText(bad)) << bad;
}

// Wallpaper files of each kind in the temporary folder, each named by the setting.
class WallpaperExportTest : public ::testing::Test {
protected:
    void TearDown() override { CleanupTempFolder(); }
    // Writes `bytes` to the file as they are, with no encoding, so the tests can supply broken or
    // foreign content.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = GetTempFilePath(name);
        EXPECT_TRUE(WriteImageFileBytes(
            path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
        return path;
    }
    // A 4 x 2 red picture in the format `format` names (Qt's writers).
    std::string WritePicture(const std::string& name, const char* format) {
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        const std::string path = GetTempFilePath(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), format));
        return path;
    }
    // Runs the export with GNOME naming `path` (zoomed).
    bool Export(const std::string& path, int& style, std::string& message) {
        CannedRunner runner;
        // The URI answer is a bare path between quotes rather than a file URI. The success test
        // below expects the export to take it as the file.
        runner.answers[std::string(kGnome) + "picture-uri"] = "'" + path + "'";
        runner.answers[std::string(kGnome) + "picture-options"] = "'zoom'";
        CWallpaperHelper helper(runner, "GNOME");
        return ExportWallpaperToJpeg(helper, out_, style, &message);
    }
    // Every export writes to this one path. Each test removes it first so that a read or stat sees
    // only its own result.
    const std::string out_ = GetTempFilePath("exported.jpg");
};

TEST_F(WallpaperExportTest, PicturesOfEveryReadableFormatBecomeAJpeg) {
    for (const char* format : {"BMP", "JPEG", "PNG"}) {
        ::unlink(out_.c_str());
        const std::string path = WritePicture(std::string("wall.") + format, format);
        int style = 0;
        std::string message = "old";
        ASSERT_TRUE(Export(path, style, message)) << path;
        EXPECT_EQ(style, kWallpaperStretched);
        EXPECT_EQ(message, "");
        ByteBuffer bytes;
        ASSERT_TRUE(ReadImageFileBytes(out_, bytes));
        EXPECT_EQ(DetectImageType(bytes), ImageType::Jpeg);
        PixelImage back;
        ASSERT_TRUE(ReadImage(bytes, back));
        EXPECT_EQ(back.width, 4);
        EXPECT_EQ(back.height, 2);
        // Byte 2 of the first pixel is red in blue-green-red order. JPEG is lossy, so the check
        // allows anything above 0xF0.
        EXPECT_GT(back.pixels[2], 0xF0);  // still red
    }
}

TEST_F(WallpaperExportTest, UnusableWallpapersSayWhyOrNothing) {
    struct Case {
        std::string name, content;
        std::string message;
    };
    // An empty message means the export cleared the "old" text and reported no reason. HTML,
    // including an upper-case .HTM extension, and XML slideshows fail silently. SVG and WebP are
    // named as the wrong format, and a PNG signature followed by garbage is a decode failure.
    const Case cases[] = {
        // Web pages and slideshows are silent, whatever they hold.
        {"page.html", "<html></html>", ""},
        {"page.HTM", "<html></html>", ""},
        {"slides.xml", "<background></background>", ""},
        {"drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", std::string(kWallpaperWrongFormat)},
        {"photo.webp", "RIFF\x10\0\0\0WEBPVP8 ", std::string(kWallpaperWrongFormat)},
        {"broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage", std::string(kWallpaperDecodeFailed)},
    };
    for (const Case& c : cases) {
        ::unlink(out_.c_str());
        const std::string path = Write(c.name, c.content);
        int style = 0;
        std::string message = "old";
        EXPECT_FALSE(Export(path, style, message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        struct stat st {};
        // A failing stat shows that no output file was created for the failed export.
        EXPECT_NE(::stat(out_.c_str(), &st), 0) << c.name << ": nothing written";
    }
    int style = 0;
    std::string message;
    // A named file that does not exist reports the opening error rather than staying silent.
    EXPECT_FALSE(Export(GetTempFilePath("gone.jpg"), style, message));
    EXPECT_EQ(message, "Error during opening wallpaper file.");
}

TEST_F(WallpaperExportTest, NoWallpaperAndNoXServerIsSilentlyNone) {
    CannedRunner runner;  // no desktop answers; this test has no X connection either
    CWallpaperHelper helper(runner, "");
    int style = 0;
    std::string message = "old";
    EXPECT_FALSE(ExportWallpaperToJpeg(helper, out_, style, &message));
    EXPECT_EQ(message, "");
    // Even when nothing is found, the style is set to centred and the message is cleared.
    EXPECT_EQ(style, kWallpaperCentred);
}

TEST_F(WallpaperExportTest, NoDesktopPictureWithoutAnXServerAndTheOldFileStays) {
    const std::string path = Write("desktop.jpg", "old picture");
    std::string error;
    // Without an X server the capture fails with an error text. The check below shows that the
    // file already at `path` is not overwritten.
    EXPECT_FALSE(CaptureDesktopToJpeg(path, &error));
    EXPECT_FALSE(error.empty());
    ByteBuffer bytes;
    ASSERT_TRUE(ReadImageFileBytes(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old picture");
}

TEST(ProcessRunnerTest, CapturesOutputAndKillsWhatOverruns) {
    ProcessRunner runner;
    // "a b" arrives as one argument, and printf adds no newline, so the output is exactly those
    // three characters.
    const CommandResult echo = runner.Run({"printf", "%s", "a b"}, std::chrono::seconds(10));
    EXPECT_TRUE(echo.ran);
    EXPECT_EQ(echo.exit_code, 0);
    EXPECT_EQ(echo.output, "a b");
    EXPECT_EQ(runner.Run({"false"}, std::chrono::seconds(10)).exit_code, 1);
    // A program that cannot be started reports `ran` false, unlike `false`, which ran and exited
    // with 1.
    EXPECT_FALSE(runner.Run({"no-such-program-skenvara"}, std::chrono::seconds(10)).ran);
    const auto start = std::chrono::steady_clock::now();
    // The 200 ms limit stops the 20-second sleep and reports `ran` false. The elapsed time below
    // shows that Run did not wait for the program to finish.
    const CommandResult slow = runner.Run({"sleep", "20"}, std::chrono::milliseconds(200));
    EXPECT_FALSE(slow.ran);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Output beyond the cap is dropped, and the writer is not left blocked on a full pipe.
    const CommandResult big = runner.Run({"head", "-c", "300000", "/dev/zero"}, std::chrono::seconds(10));
    EXPECT_TRUE(big.ran);
    // The 300000 bytes are cut to exactly kMaxCommandOutput, yet the run still counts as
    // completed.
    EXPECT_EQ(big.output.size(), kMaxCommandOutput);
}

}  // namespace
}  // namespace skenvara
