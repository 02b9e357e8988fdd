// The user's logo and icon patched into the slots of stripped programs: a patched program shows the new
// art when it runs, only the slot's bytes change, and art that does not fit leaves the made file exactly
// as it is without it, with string 33954.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "make/custom_art.h"
#include "make/saver/scr_maker.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/slot/program_slot.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"
#include "saver_file/scr_payload.h"
#include "tests/platform/util/scratch.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/icon_fixtures.h"

namespace skenvara {
namespace {

using testing::Bytes;
using testing::IconFileOf;
using testing::IconImage;
using testing::ReadBytes;
using testing::WriteBytes;
using Slot = std::map<std::string, std::string>;

// Each byte becomes two lowercase hex digits, so three bytes give six characters; the result is
// what Digest expects and what the programs' --print-slot output is compared against.
std::string Hex(std::span<const uint8_t> bytes) {
    std::string s;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

// A part's bytes as a short text that still tells any two apart, so that a failure prints a line, not
// kilobytes of hex.
std::string Digest(const std::string& hex) {
    // Every hex character is folded into the hash, and the byte count is half the text's length:
    // "0a1b" gives "2 bytes, " followed by the hash.
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : hex) h = (h ^ uint8_t(c)) * 1099511628211ull;
    return std::to_string(hex.size() / 2) + " bytes, " + std::to_string(h);
}

// What the program at `path` prints of its own slot.
Slot RunPrintSlot(const std::string& path) {
    Slot slot;
    // The path is single-quoted so that folders with blanks in them still run.
    std::FILE* out = ::popen(("'" + path + "' --print-slot").c_str(), "r");
    if (!out) return slot;
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
    const int status = ::pclose(out);
    // A program that fails still returns what it printed, but the failing status is reported
    // against its path.
    EXPECT_EQ(status, 0) << path;
    // Only lines ended by a newline are read; a last line without one is dropped.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        const size_t blank = line.find(' ');
        // The first word names the part and the rest is its bytes in hex; lines without a blank
        // are skipped.
        if (blank != std::string::npos) slot[line.substr(0, blank)] = Digest(line.substr(blank + 1));
    }
    return slot;
}

// The logo is compared without its 14-byte file header, as the slot carries it; pass nullopt for a
// program that prints no logo, such as the installer.
Slot Expected(std::optional<Bytes> logo_file, const Bytes& small, const Bytes& large) {
    Slot s = {{"small-icon", Digest(Hex(small))}, {"large-icon", Digest(Hex(large))}};
    if (logo_file) s["logo"] = Digest(Hex(std::span<const uint8_t>(*logo_file).subspan(14)));
    return s;
}

// Every pixel of a 4-bit icon image another colour: still an image that fits.
Bytes Recoloured(Bytes image, int side) {
    // The 40-byte information header, then 16 palette entries of 4 bytes: the pixels start at byte
    // 104.
    const size_t colours = 40 + 16 * 4;
    // At 4 bits a pixel, a side of 32 gives 512 pixel bytes and a side of 16 gives 128; the
    // palette is left as it is, so the image still fits.
    for (size_t i = colours; i < colours + size_t(side) * side / 2; ++i) image[i] ^= 0xFF;
    return image;
}

IconImage Image(int side, Bytes bytes) {
    IconImage i;
    // Width and height are stored as one byte each, as the icon directory does.
    i.width = i.height = uint8_t(side);
    i.bytes = std::move(bytes);
    return i;
}

class CustomArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's XDG_DATA_HOME points here, so the folder and its skenvara folder must exist
        // before any art file is written.
        ASSERT_EQ(::mkdir((dir_ / "data").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((dir_ / "data/skenvara").c_str(), 0700), 0);
        // The patching is tested on stripped copies, so the slot has to survive stripping.
        runtime_ = Stripped(SKENVARA_RUNTIME_PROGRAM, "runtime");
        installer_ = Stripped(SKENVARA_INSTALLER_SLOT_PROBE, "installer");
        default_logo_ = ReadBytes(SKENVARA_DEFAULT_LOGO);
        default_small_ = testing::DefaultIconImage(16);
        default_large_ = testing::DefaultIconImage(32);
        // The user's art: the build's own with every pixel changed.
        logo_ = default_logo_;
        // Past the 14-byte file header, the 40-byte information header and the 1024-byte palette:
        // for the 96 x 112 logo, all 10752 pixel bytes are flipped and the palette stays.
        for (size_t i = 14 + 40 + 1024; i < logo_.size(); ++i) logo_[i] ^= 0xFF;
        small_ = Recoloured(default_small_, 16);
        large_ = Recoloured(default_large_, 32);
        NewMaker();
    }
    // A maker as one make uses it: it reports each unusable art file once.
    void NewMaker() {
        // A fresh object, so art files reported by the previous make are reported again.
        maker_ = CScreenSaverMaker();
        maker_.SetRuntimePath(runtime_);
        maker_.SetInstallerPath(installer_);
    }
    std::string Stripped(const char* program, const char* name) {
        const std::string path = dir_ / name;
        EXPECT_EQ(std::system((std::string(SKENVARA_STRIP) + " -o '" + path + "' '" + program + "'").c_str()),
                  0);
        return path;
    }
    std::string CopyOf(const std::string& from, const char* name) {
        const std::string path = dir_ / name;
        WriteBytes(path, ReadBytes(from));
        ::chmod(path.c_str(), 0755);
        return path;
    }
    void SetLogo(std::optional<Bytes> bytes) { SetFile(CustomLogoPath(), bytes); }
    void SetIcon(std::optional<Bytes> bytes) { SetFile(CustomIconPath(), bytes); }
    // nullopt removes the file, which gives the "missing" cases.
    static void SetFile(const std::string& path, const std::optional<Bytes>& bytes) {
        if (bytes)
            WriteBytes(path, *bytes);
        else
            std::remove(path.c_str());
    }
    // A web-only screen saver (no project needed), with the user's art when asked.
    std::string MakeScr(bool custom_image, bool custom_icon) {
        ScrMakeSettings s;
        s.file_name = "Saver";
        s.local_folder = dir_.path();
        s.ss_type = 1;
        s.url = "www.example.com/savers/page.html";
        s.custom_image = custom_image;
        s.custom_icon = custom_icon;
        std::string made;
        // No project is passed: the web address alone makes the file.
        EXPECT_TRUE(maker_.MakeScr(nullptr, s, &made));
        return made;
    }

    testing::ScratchDir dir_;
    // Declared after dir_, which must already exist when its path is taken here.
    testing::EnvGuard data_home_{"XDG_DATA_HOME", dir_ / "data"};
    test::RecordingNotifier notifier_;
    CScreenSaverMaker maker_;
    std::string runtime_, installer_;
    Bytes default_logo_, default_small_, default_large_;
    Bytes logo_, small_, large_;
};

TEST_F(CustomArtTest, PatchedStrippedProgramsShowTheUsersArt) {
    ASSERT_EQ(RunPrintSlot(runtime_), Expected(default_logo_, default_small_, default_large_));
    ASSERT_EQ(RunPrintSlot(installer_), Expected(std::nullopt, default_small_, default_large_));
    SetLogo(logo_);
    SetIcon(IconFileOf({Image(32, large_), Image(16, small_)}));

    const std::string runtime = CopyOf(runtime_, "patched-runtime");
    // 1 is what these calls return once a part has been written.
    EXPECT_EQ(CScreenSaverMaker::PatchCustomImage(runtime, 0), 1);
    EXPECT_EQ(CScreenSaverMaker::PatchCustomIcon(runtime, 0), 1);
    EXPECT_EQ(RunPrintSlot(runtime), Expected(logo_, small_, large_));
    // Only the slot's parts changed.
    const Bytes before = ReadBytes(runtime_), after = ReadBytes(runtime);
    ASSERT_EQ(before.size(), after.size());
    // The slot's part offsets are taken from the unpatched program; the same offsets hold in the
    // copy because its size is unchanged.
    const auto where = FindProgramSlot(before);
    ASSERT_TRUE(where);
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        // Every changed byte has to lie between the start of the logo and the end of the large
        // icon.
        ASSERT_GE(i, where->logo) << i;
        ASSERT_LT(i, where->large_icon + kSlotLargeIconBytes) << i;
    }

    // The installer shows no logo: only its icons change.
    const std::string installer = CopyOf(installer_, "patched-installer");
    // -1 and a file left byte for byte as it was: the installer's slot holds no logo.
    EXPECT_EQ(CScreenSaverMaker::PatchCustomImage(installer, 0), -1);
    EXPECT_EQ(ReadBytes(installer), ReadBytes(installer_));
    EXPECT_EQ(CScreenSaverMaker::PatchCustomIcon(installer, 0), 1);
    EXPECT_EQ(RunPrintSlot(installer), Expected(std::nullopt, small_, large_));
}

TEST_F(CustomArtTest, MadeScreenSaverCarriesTheArtAndStaysReadable) {
    SetLogo(logo_);
    // Images listed small first, where the other tests list them large first: either order fills
    // both parts.
    SetIcon(IconFileOf({Image(16, small_), Image(32, large_)}));
    const std::string scr = MakeScr(true, true);
    EXPECT_TRUE(notifier_.messages.empty());
    EXPECT_EQ(RunPrintSlot(scr), Expected(logo_, small_, large_));
    const Bytes bytes = ReadBytes(scr);
    const auto length = ElfImageLength(bytes);
    ASSERT_TRUE(length);
    // The runtime image keeps its length after patching, so the payload still starts where the
    // reader looks for it.
    EXPECT_EQ(*length, ReadBytes(runtime_).size());
    ScrPayload payload;
    std::string error;
    EXPECT_TRUE(ReadPayloadSettings(bytes, *length, &payload, &error)) << error;
}

TEST_F(CustomArtTest, InstallerFileCarriesTheIconTwice) {
    SetLogo(logo_);
    SetIcon(IconFileOf({Image(32, large_), Image(16, small_)}));
    // The installer file's layout: the installer program, then a whole screen saver file at I.
    Bytes file = ReadBytes(installer_);
    const size_t installer_length = file.size();
    const Bytes scr = ReadBytes(MakeScr(false, false));
    file.insert(file.end(), scr.begin(), scr.end());
    const std::string path = dir_ / "Saver.run";
    WriteBytes(path, file);
    // Position 0 patches the installer program itself; installer_length patches the screen saver
    // carried after it, logo and icons alike.
    maker_.InsertCustomIcon(path, 0);
    maker_.InsertCustomImage(path, installer_length);
    maker_.InsertCustomIcon(path, installer_length);
    EXPECT_TRUE(notifier_.messages.empty());

    // The two programs as the installer parts them.
    const Bytes patched = ReadBytes(path);
    const std::string installer = dir_ / "part-installer", saver = dir_ / "part-saver.scr";
    // Cut at installer_length, so each part runs as a program of its own.
    WriteBytes(installer, Bytes(patched.begin(), patched.begin() + installer_length));
    WriteBytes(saver, Bytes(patched.begin() + installer_length, patched.end()));
    ::chmod(installer.c_str(), 0755);
    ::chmod(saver.c_str(), 0755);
    EXPECT_EQ(RunPrintSlot(installer), Expected(std::nullopt, small_, large_));
    EXPECT_EQ(RunPrintSlot(saver), Expected(logo_, small_, large_));
}

TEST_F(CustomArtTest, IconWithOnlyASmallImageReplacesOnlyTheSmallOne) {
    SetIcon(IconFileOf({Image(16, small_)}));
    const std::string runtime = CopyOf(runtime_, "patched-runtime");
    EXPECT_EQ(CScreenSaverMaker::PatchCustomIcon(runtime, 0), 1);
    // Only the 16-pixel part is new; the large icon and the logo stay the program's own.
    EXPECT_EQ(RunPrintSlot(runtime), Expected(default_logo_, small_, default_large_));
}

Bytes EncodedBmp(int width, int height, int bits) {
    // Every pixel byte is 7, with bits / 8 bytes a pixel: 96 x 112 at 24 bits gives 32256 bytes.
    std::vector<uint8_t> pixels(size_t(width) * height * (bits / 8), 7);
    Bytes file;
    EXPECT_TRUE(
        EncodeBmp({pixels.data(), width, height, bits, size_t(width) * (bits / 8), nullptr, 0}, file));
    return file;
}

TEST_F(CustomArtTest, ArtThatDoesNotFitGivesTheMessageAndTheProgramsOwn) {
    const Bytes reference = ReadBytes(MakeScr(false, false));
    ASSERT_TRUE(notifier_.messages.empty());
    // Each case changes a copy of the user's good logo, so one fault at a time is tested.
    auto logo_with = [&](std::function<void(Bytes&)> change) {
        Bytes b = logo_;
        change(b);
        return b;
    };
    auto icon_with = [&](std::function<void(std::vector<IconImage>&, Bytes&)> change) {
        std::vector<IconImage> images = {Image(32, large_), Image(16, small_)};
        Bytes file;
        change(images, file);
        // A case that leaves `file` empty gets its changed images packed into an icon file;
        // otherwise its own bytes are used as they stand.
        return file.empty() ? IconFileOf(images) : file;
    };
    // As long as a fitting logo file, 14 header bytes and the slot's logo part, and zero after the
    // 8-byte signature: only the format is wrong.
    Bytes png(14 + kSlotLogoBytes, 0);
    std::copy_n("\x89PNG\r\n\x1a\n", 8, png.begin());
    struct Case {
        const char* name;
        bool logo;  // else the icon
        std::optional<Bytes> file;
    };
    const Case cases[] = {
        {"logo missing", true, std::nullopt},
        {"logo a byte short", true, logo_with([](Bytes& b) { b.pop_back(); })},
        {"logo a byte long", true, logo_with([](Bytes& b) { b.push_back(0); })},
        {"logo of 24 bits", true, EncodedBmp(96, 112, 24)},
        {"logo of 100 x 112", true, EncodedBmp(100, 112, 8)},
        {"logo of 112 x 96, as many bytes", true,
         logo_with([](Bytes& b) { testing::Put32At(b, 18, 112), testing::Put32At(b, 22, 96); })},
        {"logo run-length encoded", true, logo_with([](Bytes& b) { testing::Put32At(b, 30, 1); })},
        {"logo of 16 colours", true, logo_with([](Bytes& b) { b[28] = 4; })},
        {"logo's pixels past the end", true, logo_with([](Bytes& b) { testing::Put32At(b, 10, 20000); })},
        {"logo a PNG image", true, png},
        {"icon missing", false, std::nullopt},
        {"icon a byte short", false, icon_with([](auto& images, Bytes& file) {
             file = IconFileOf(images);
             file.pop_back();
         })},
        {"icon image a byte long", false,
         icon_with([](auto& images, Bytes&) { images[0].bytes.push_back(0); })},
        {"icon image of 24 bits", false,
         icon_with([](auto& images, Bytes&) { images[0].bytes = testing::IconImageBytes(32, 24); })},
        {"icon image of 256 colours", false,
         icon_with([](auto& images, Bytes&) { images[1].bytes = testing::IconImageBytes(16, 8); })},
        {"icon image run-length encoded", false,
         icon_with([](auto& images, Bytes&) { testing::Put32At(images[0].bytes, 16, 2); })},
        {"icon of 48 x 48 only", false,
         icon_with([](auto& images, Bytes&) { images = {Image(48, testing::IconImageBytes(48, 4))}; })},
        {"icon image past the end", false, icon_with([](auto& images, Bytes& file) {
             file = IconFileOf(images);
             // Byte 6 ends the icon file's header, and 12 is the offset field in the first
             // directory entry: that image now starts 10 bytes past the end of the file.
             testing::Put32At(file, 6 + 12, uint32_t(file.size() + 10));
         })},
        {"icon image a PNG image", false, icon_with([&](auto& images, Bytes&) {
             // As long as a fitting large image, but starting with the PNG signature.
             images[0].bytes = Bytes(png.begin(), png.begin() + kSlotLargeIconBytes);
         })},
        {"icon file a bitmap", false, logo_},
    };
    for (const Case& c : cases) {
        // The other file is kept valid, so each case has exactly one bad file and expects exactly
        // one message.
        SetLogo(c.logo ? c.file : logo_);
        SetIcon(c.logo ? IconFileOf({Image(32, large_), Image(16, small_)}) : c.file);
        notifier_.messages.clear();
        NewMaker();
        // Only the file under test is asked for, through custom_image or custom_icon.
        const std::string made = MakeScr(c.logo, !c.logo);
        // The stored first line, then what is wrong with which file.
        const std::string first = LoadString(strings::builder::kCustomImageFailed) + "\n\n";
        ASSERT_EQ(notifier_.messages.size(), 1u) << c.name;
        const std::string& message = notifier_.messages[0];
        EXPECT_EQ(message.substr(0, first.size()), first) << c.name;
        // The path is looked for after the first line, so the stored text cannot match it.
        EXPECT_NE(message.find(c.logo ? CustomLogoPath() : CustomIconPath(), first.size()), std::string::npos)
            << c.name << ": " << message;
        // Art that does not fit must leave the made file equal to one made without custom art.
        EXPECT_TRUE(ReadBytes(made) == reference) << c.name;
    }
}

// A screen saver and its installer carry the art three times: damaged art is said once for each file.
TEST_F(CustomArtTest, OneMakeSaysEachUnusableArtFileOnce) {
    SetLogo(EncodedBmp(96, 112, 24));
    SetIcon(logo_);
    ScrMakeSettings s;
    s.file_name = "Saver";
    s.local_folder = dir_.path();
    s.ss_type = 1;
    s.url = "www.example.com/savers/page.html";
    s.custom_image = s.custom_icon = true;
    // One maker for both makes: the logo and icon, carried three times over the two files, are
    // each reported only once.
    ASSERT_TRUE(maker_.MakeScr(nullptr, s, nullptr));
    ASSERT_TRUE(maker_.MakeInstaller(nullptr, s, nullptr));
    const std::string first = LoadString(strings::builder::kCustomImageFailed) + "\n\n";
    // 11830 = 14 + 40 + 1024 + 96 x 112, the size of the file the logo checks accept.
    EXPECT_EQ(notifier_.messages, (std::vector<std::string>{
                                      first + CustomLogoPath() +
                                          " is not an uncompressed 256-colour 96 x 112 bitmap of 11830 bytes",
                                      first + CustomIconPath() + " is not an icon file"}));
}

TEST_F(CustomArtTest, DamagedOrMissingSlotsAreLeftAsTheyWere) {
    SetLogo(logo_);
    SetIcon(IconFileOf({Image(32, large_), Image(16, small_)}));
    const Bytes runtime = ReadBytes(runtime_);
    const auto where = FindProgramSlot(runtime);
    ASSERT_TRUE(where);
    // The slot's header sits right before its logo part.
    const size_t header = where->logo - sizeof(SlotHeader);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        // Where the program starts in the file; most cases keep 0 and damage the bytes instead.
        uint64_t position = 0;
    };
    const Case cases[] = {
        {"wrong magic", [&](Bytes& b) { b[header] ^= 1; }},
        {"another layout version", [&](Bytes& b) { b[header + offsetof(SlotHeader, layout_version)] = 2; }},
        {"a part of another size", [&](Bytes& b) { b[header + offsetof(SlotHeader, large_icon_bytes)] = 0; }},
        {"program cut inside the slot", [&](Bytes& b) { b.resize(where->small_icon); }},
        {"no slot section", [](Bytes& b) { b = ReadBytes("/proc/self/exe"); }},
        {"position inside the program", [](Bytes&) {}, 1},
        {"position past the end", [](Bytes&) {}, runtime.size() + 1},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so one case's damage does not reach the next.
        Bytes damaged = runtime;
        c.damage(damaged);
        const std::string path = dir_ / "damaged";
        WriteBytes(path, damaged);
        EXPECT_EQ(CScreenSaverMaker::PatchCustomImage(path, c.position), -1) << c.name;
        // Here the icon patch gives 0 where the logo patch gives -1, and both must leave the file
        // as it was.
        EXPECT_EQ(CScreenSaverMaker::PatchCustomIcon(path, c.position), 0) << c.name;
        EXPECT_TRUE(ReadBytes(path) == damaged) << c.name;
    }
}

}  // namespace
}  // namespace skenvara
