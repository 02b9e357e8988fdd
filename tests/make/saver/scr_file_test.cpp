// The screen saver file: the ELF length that finds the payload (also after strip), the make step's bytes
// and the reader's checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/engine_services.h"
#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "make/saver/scr_maker.h"
#include "platform/file_io.h"
#include "platform/imaging/pixel_image.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"
#include "saver_file/scene_loader.h"
#include "saver_file/scr_payload.h"
#include "tests/support/scratch_dir.h"
#include "tools/scene/sample_scene.h"

namespace skenvara {
namespace {

// The program these tests copy as the runtime: the real runtime when the build has one, else this test
// program (any ELF program serves the layout).
std::string RuntimeProgram() {
#ifdef SKENVARA_RUNTIME_PROGRAM
    if (::access(SKENVARA_RUNTIME_PROGRAM, R_OK) == 0) return SKENVARA_RUNTIME_PROGRAM;
#endif
    return "/proc/self/exe";
}

ByteBuffer ReadAll(const std::string& path) {
    ByteBuffer b;
    EXPECT_TRUE(ReadFileBytes(path, b)) << path;
    return b;
}

class CountingNotifier : public Notifier {
public:
    int MessageBox(std::string_view text, MessageIcon, MessageButtons) override {
        last = std::string(text);
        ++count;
        return IDOK;
    }
    std::string last;
    int count = 0;
};

class ScrFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A project with one Cls.
        CCommandRegistry registry;
        auto cls = std::make_unique<CCls>();
        cls->param.colour = 0x00336699;
        registry.GetCommandList().Insert(0, std::move(cls));
        project_ = dir_ + "/p.vdq";
        ASSERT_TRUE(SaveSceneToFile(project_, registry.GetCommandList()));
        runtime_ = ReadAll(RuntimeProgram());
        maker_.SetProjectPath(project_);
        maker_.SetRuntimePath(RuntimeProgram());
    }
    ScrMakeSettings Settings(int type) {
        ScrMakeSettings s;
        s.file_name = "Saver.vdq";
        s.local_folder = dir_;
        s.ss_type = type;
        s.url = "www.example.com/savers/page.html";
        return s;
    }

    test::ScratchDir scratch_{"saver-test"};
    std::string dir_ = scratch_.path();
    std::string project_;
    ByteBuffer runtime_;
    CountingNotifier notifier_;
    ScopedEngineServices notifying_{EngineServicesInForce().With(&notifier_)};
    CScreenSaverMaker maker_;
};

ByteBuffer Block(const ScrSettingsBlock& b) {
    ArchiveWriter ar;
    WriteScrSettingsBlock(ar, b);
    return ar.Take();
}

TEST_F(ScrFileTest, ElfLengthIsTheWholeProgramBeforeAndAfterStrip) {
    ASSERT_TRUE(ElfImageLength(runtime_).has_value());
    EXPECT_EQ(*ElfImageLength(runtime_), runtime_.size());

    // Stripped, with a payload appended: the length is that of the stripped program, not the file.
    const std::string stripped = dir_ + "/stripped";
    ASSERT_TRUE(WriteFileAtomically(stripped, runtime_));
    ASSERT_EQ(std::system(("strip " + stripped).c_str()), 0);
    ByteBuffer s = ReadAll(stripped);
    const size_t stripped_size = s.size();
    ASSERT_LT(stripped_size, runtime_.size());
    s.insert(s.end(), 1000, 0xAB);
    ASSERT_TRUE(ElfImageLength(s).has_value());
    EXPECT_EQ(*ElfImageLength(s), stripped_size);
}

TEST_F(ScrFileTest, ForeignAndDamagedProgramsAreRefused) {
    std::string error;
    const uint8_t text[] = "#!/bin/sh\necho hello\n";
    EXPECT_FALSE(ElfImageLength(std::span<const uint8_t>(text, sizeof text), &error));
    EXPECT_FALSE(ElfImageLength(std::span<const uint8_t>(runtime_.data(), 40)));  // header cut
    // A section header table that points past the end.
    ByteBuffer bad = runtime_;
    for (int i = 0; i < 8; ++i) bad[40 + i] = 0xFF;  // e_shoff
    EXPECT_FALSE(ElfImageLength(bad, &error));
    EXPECT_FALSE(error.empty());
    // A program cut in the middle: its last sections lie outside the file.
    EXPECT_FALSE(ElfImageLength(std::span<const uint8_t>(runtime_.data(), runtime_.size() / 2)));
}

TEST_F(ScrFileTest, MakeScrWritesTheLayoutAndTheRuntimeReadsItBack) {
    ScrMakeSettings s = Settings(2);
    s.always_check = true;
    s.interval_type = 1;
    s.interval = 6;
    s.use_http_auth = true;
    s.user_name = "anna";
    s.password = "sécret";
    s.scr_settings = 0x01;
    std::string made;
    ASSERT_TRUE(maker_.MakeScr(nullptr, s, &made));
    EXPECT_EQ(made, dir_ + "/Saver.scr");
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    const ByteBuffer file = ReadAll(made);
    const ByteBuffer project = ReadAll(project_);
    const size_t r = runtime_.size();
    ASSERT_GT(file.size(), r + 4 + project.size() + 5);
    EXPECT_TRUE(std::equal(runtime_.begin(), runtime_.end(), file.begin()));
    EXPECT_EQ(file[r] | file[r + 1] | file[r + 2] | file[r + 3], 0);
    EXPECT_TRUE(std::equal(project.begin(), project.end(), file.begin() + r + 4));
    const size_t p = r + 4 + project.size();
    ScrSettingsBlock expected{2, 1, 0, 1, 6, "http://www.example.com/savers", "page.html", "anna", "sécret"};
    const ByteBuffer block = Block(expected);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + p));
    ASSERT_EQ(file.size(), p + block.size() + 5);
    EXPECT_EQ(file[file.size() - 5] | file[file.size() - 4] << 8 | file[file.size() - 3] << 16 |
                  uint32_t(file[file.size() - 2]) << 24,
              p);
    EXPECT_EQ(file.back(), 0x01);

    // The runtime's side, from the file alone.
    OwnScreenSaverFile own;
    std::string error;
    ASSERT_TRUE(ReadOwnScreenSaverFile(made, &own, &error)) << error;
    EXPECT_EQ(own.program_length, r);
    EXPECT_EQ(own.payload.block, expected);
    EXPECT_EQ(own.payload.settings_dialog_byte, 1);
    auto scene = LoadOwnScene(own, &error);
    ASSERT_TRUE(scene) << error;
    ASSERT_EQ(scene->GetCommandList().size(), 1u);
    EXPECT_EQ(static_cast<CCls*>(scene->GetCommandList()[0])->param.colour, 0x00336699u);
}

// The screen saver checks every command when it loads its scene and refuses to start when one fails;
// the make step runs the same checks and refuses such a scene with the same reason. A media object of no
// bytes is read back from the project without complaint, but fails its check.
TEST_F(ScrFileTest, ASceneTheSaverWouldRefuseIsNotMade) {
    CCommandRegistry registry;
    registry.GetCommandList().Insert(0, std::make_unique<CCls>());
    registry.GetCommandList().Insert(1, std::make_unique<CMedia>());
    ASSERT_TRUE(SaveSceneToFile(project_, registry.GetCommandList()));
    const std::string reason = "command 2 does not pass its check";
    for (int type : {0, 2, 3}) {
        notifier_.count = 0;
        EXPECT_FALSE(maker_.MakeScr(nullptr, Settings(type))) << type;
        // One message, with the check's own words.
        EXPECT_EQ(notifier_.count, 1);
        EXPECT_NE(notifier_.last.find(reason), std::string::npos) << notifier_.last;
        EXPECT_NE(notifier_.last.find(LoadString(strings::builder::kChooseMedia)), std::string::npos)
            << notifier_.last;
        EXPECT_NE(::access((dir_ + "/Saver.scr").c_str(), F_OK), 0) << type;
    }
    // A web-only saver carries no scene: nothing to refuse.
    EXPECT_TRUE(maker_.MakeScr(nullptr, Settings(1)));

    const std::string command = std::string(SKENVARA_SCENE_TOOL) + " make-scr " + project_ + " " + dir_ +
                                "/Tool.scr --runtime " + RuntimeProgram() + " 2>" + dir_ + "/tool.err";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    ByteBuffer err;
    ASSERT_TRUE(ReadFileBytes(dir_ + "/tool.err", err));
    EXPECT_NE(std::string(err.begin(), err.end()).find(reason), std::string::npos);
    EXPECT_NE(::access((dir_ + "/Tool.scr").c_str(), F_OK), 0);
}

// The make loads the scene as the screen saver does, which reads a picture's size from its header: the
// builder's reading made a thumbnail of every picture from all its pixels, 805 MB for a JPEG of a few
// hundred bytes that claims 16384 x 16384.
TEST_F(ScrFileTest, AMadeScenesPicturesAreCheckedByTheirHeaders) {
    CCommandRegistry registry;
    CCommandList& list = registry.GetCommandList();
    auto image = std::make_unique<CImageText>();
    const std::vector<uint8_t> jpeg = MakeClaimingJpeg(16384);
    image->image.assign(jpeg.begin(), jpeg.end());
    image->display_name = "claim.jpg";
    CCommand* item = list.Append(std::move(image));
    CCommand* show = list.Append(std::make_unique<CShow>());
    show->SetTarget(item);
    item->AddDependent(show);
    ASSERT_TRUE(SaveSceneToFile(project_, list));
    ResetLargestPixelAllocation();
    EXPECT_TRUE(maker_.MakeScr(nullptr, Settings(2)));
    EXPECT_EQ(LargestPixelAllocation(), 0u);
    EXPECT_EQ(notifier_.count, 0);
}

TEST_F(ScrFileTest, WebOnlySaverHasNoSceneAndItsBlockStartsAtTheProgramEnd) {
    std::string made;
    ASSERT_TRUE(maker_.MakeScr(nullptr, Settings(1), &made));
    OwnScreenSaverFile own;
    std::string error;
    ASSERT_TRUE(ReadOwnScreenSaverFile(made, &own, &error)) << error;
    EXPECT_EQ(own.payload.block_offset, runtime_.size());  // P = R
    EXPECT_EQ(own.payload.block.player_type, 1);
    // Empty credentials without authentication: one zero length byte each, then the tail.
    const ByteBuffer file = ReadAll(made);
    EXPECT_EQ(file[file.size() - 6], 0);
    EXPECT_EQ(file[file.size() - 7], 0);
    EXPECT_EQ(LoadOwnScene(own), nullptr);
}

TEST_F(ScrFileTest, UrlCases) {
    struct Case {
        const char* url;
        const char* base;
        const char* script;
    } cases[] = {
        {"server/folder/name.ext", "http://server/folder", "name.ext"},
        {"www.example.com/folder/", "http://www.example.com/folder/", "zorv.html"},
        {"www.example.com", "http://www.example.com", "zorv.html"},
        {"", "http://", "zorv.html"},
        {"HTTP://Server/a/b.html", "HTTP://Server/a", "b.html"},
        {"http://host/dir.v2/", "http://host/dir.v2/", "zorv.html"},
    };
    for (const Case& c : cases) {
        ScrMakeSettings s;
        s.url = c.url;
        const ScrSettingsBlock b = MakeScrSettingsBlock(s);
        EXPECT_EQ(b.base_url, c.base) << c.url;
        EXPECT_EQ(b.script_name, c.script) << c.url;
    }
}

TEST_F(ScrFileTest, LongStringsTakeTheThreeBytePrefix) {
    ScrSettingsBlock b;
    b.player_type = 1;  // web-only: the block follows the program directly
    b.base_url = std::string(300, 'u');
    const ByteBuffer bytes = Block(b);
    ASSERT_GE(bytes.size(), 23u);
    EXPECT_EQ(bytes[20], 0xFF);
    EXPECT_EQ(bytes[21], 0x2C);
    EXPECT_EQ(bytes[22], 0x01);

    // And reads back from a file tail.
    ByteBuffer file(100, 0);
    const uint32_t p = 100;
    file.insert(file.end(), bytes.begin(), bytes.end());
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(p >> (8 * i)));
    file.push_back(0);
    ScrPayload payload;
    ASSERT_TRUE(ReadPayloadSettings(file, 100, &payload));
    EXPECT_EQ(payload.block.base_url, b.base_url);
}

TEST_F(ScrFileTest, TruncatedOrForeignTailsAreErrors) {
    std::string made;
    ASSERT_TRUE(maker_.MakeScr(nullptr, Settings(2), &made));
    const ByteBuffer file = ReadAll(made);
    const uint64_t r = runtime_.size();
    ScrPayload payload;
    std::string error;
    // The bare program (no payload), a cut tail, a cut block, an offset into the program or past the end.
    EXPECT_FALSE(ReadPayloadSettings(runtime_, r, &payload, &error));
    EXPECT_FALSE(ReadPayloadSettings(std::span<const uint8_t>(file.data(), r + 3), r, &payload));
    for (size_t cut : {size_t(1), size_t(6), size_t(20)}) {
        EXPECT_FALSE(
            ReadPayloadSettings(std::span<const uint8_t>(file.data(), file.size() - cut), r, &payload))
            << cut;
    }
    // Every P but the block's own start reads other bytes as settings.
    const uint64_t p = file.size() - 5 - Block(MakeScrSettingsBlock(Settings(2))).size();
    const struct {
        uint64_t offset;
        const char* where;
    } offsets[] = {
        {0, "the program's first byte"},
        {r - 1, "the program's last byte"},
        {r, "the program's end: the reserved word and the scene read as settings"},
        {r + 1, "inside the reserved word"},
        {r + 3, "the reserved word's last byte"},
        {r + 4, "the scene's first byte"},
        {(r + 4 + p) / 2, "the middle of the scene"},
        {p - 1, "the scene's last byte"},
        {p + 1, "the block's second byte"},
        {file.size() - 6, "the block's last byte"},
        {file.size() - 5, "the tail"},
        {file.size(), "the end of the file"},
        {0xFFFFFFFF, "far past the end"},
    };
    for (const auto& o : offsets) {
        ByteBuffer bad = file;
        for (int i = 0; i < 4; ++i) bad[bad.size() - 5 + i] = uint8_t(o.offset >> (8 * i));
        EXPECT_FALSE(ReadPayloadSettings(bad, r, &payload))
            << o.where << " (r + " << int64_t(o.offset - r) << ")";
    }
    // A string length that runs into the tail.
    ByteBuffer bad = file;
    bad[p + 20] = 0xFE;
    EXPECT_FALSE(ReadPayloadSettings(bad, r, &payload, &error));
    // A file that is not a program at all.
    OwnScreenSaverFile own;
    ASSERT_TRUE(
        WriteFileAtomically(dir_ + "/text", std::span<const uint8_t>(file.data() + r, file.size() - r)));
    EXPECT_FALSE(ReadOwnScreenSaverFile(dir_ + "/text", &own, &error));
}

TEST_F(ScrFileTest, BlockMustFitItsPlaceInTheLayout) {
    // Hand-made files: a 100-byte "program", the reserved word, a scene of zeros, the block, stray bytes,
    // P, the settings-dialog byte.
    const uint64_t r = 100;
    enum class P { BlockStart, ProgramEnd };
    const struct {
        const char* name;
        int32_t player_type;
        bool reserved_word;
        size_t scene;  // bytes after the reserved word
        P p;
        size_t stray;  // bytes between the block and the tail
        bool ok;
    } cases[] = {
        {"web-only, no scene", 1, false, 0, P::BlockStart, 0, true},
        {"classic with its scene", 2, true, 16, P::BlockStart, 0, true},
        {"built-in with a one-byte scene", 0, true, 1, P::BlockStart, 0, true},
        {"classic without a scene", 2, false, 0, P::BlockStart, 0, false},
        {"built-in without a scene", 0, false, 0, P::BlockStart, 0, false},
        {"presentation without a scene", 3, false, 0, P::BlockStart, 0, false},
        {"reserved word and an empty scene", 2, true, 0, P::BlockStart, 0, false},
        // The reserved word reads as player type 0 and the scene as four ints; the strings come from the
        // true block, whose unread rest lies before the tail.
        {"P at the program's end of a saver with a scene", 2, true, 16, P::ProgramEnd, 0, false},
        {"one stray byte after the block", 1, false, 0, P::BlockStart, 1, false},
        {"stray bytes after a block with a scene", 2, true, 16, P::BlockStart, 7, false},
    };
    for (const auto& c : cases) {
        ByteBuffer file(r, 0);
        if (c.reserved_word) file.insert(file.end(), 4, 0);
        file.insert(file.end(), c.scene, 0);
        const auto p = uint32_t(c.p == P::ProgramEnd ? r : file.size());
        ScrSettingsBlock b;
        b.player_type = c.player_type;
        b.base_url = "http://example.com";
        const ByteBuffer block = Block(b);
        file.insert(file.end(), block.begin(), block.end());
        file.insert(file.end(), c.stray, 0);
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(p >> (8 * i)));
        file.push_back(0);
        ScrPayload payload;
        std::string error;
        EXPECT_EQ(ReadPayloadSettings(file, r, &payload, &error), c.ok) << c.name << ": " << error;
        if (c.ok) {
            EXPECT_EQ(payload.block, b) << c.name;
        }
    }
}

TEST_F(ScrFileTest, FailedMakeLeavesNoPartialFileAndKeepsTheOldOne) {
    const std::string path = dir_ + "/Saver.scr";
    const uint8_t old_bytes[] = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteFileAtomically(path, old_bytes));

    maker_.SetProjectPath(dir_ + "/missing.vdq");
    EXPECT_FALSE(maker_.MakeScr(nullptr, Settings(2)));
    EXPECT_EQ(notifier_.last, "File not found!");
    EXPECT_EQ(ReadAll(path).size(), 3u);

    maker_.SetRuntimePath(dir_ + "/no-runtime");
    EXPECT_FALSE(maker_.MakeScr(nullptr, Settings(2)));
    EXPECT_EQ(notifier_.last, "Runtime resource not found!");

    maker_.SetRuntimePath(project_);  // not a program
    EXPECT_FALSE(maker_.MakeScr(nullptr, Settings(2)));
    EXPECT_EQ(notifier_.last, "Runtime resource cannot be accessed!");
    EXPECT_EQ(ReadAll(path).size(), 3u);
    EXPECT_EQ(std::system(("test $(ls -A " + dir_ + " | wc -l) -eq 2").c_str()), 0) << "temporary file left";
}

TEST_F(ScrFileTest, InstallerOffsetCountsFromTheRuntime) {
    // The installer carries the screen saver after its own program: P is counted from the runtime.
    const std::string path = dir_ + "/inst";
    const ByteBuffer prefix(50, 7);
    ASSERT_TRUE(WriteFileAtomically(path, prefix));
    ASSERT_EQ(maker_.WriteRuntimeImage(path, false), 1);
    ASSERT_TRUE(CScreenSaverMaker::WriteSettingsBlock(path, Settings(1), 50));
    const ByteBuffer file = ReadAll(path);
    ScrPayload payload;
    ASSERT_TRUE(ReadPayloadSettings(std::span<const uint8_t>(file).subspan(50), runtime_.size(), &payload));
    EXPECT_EQ(payload.block_offset, runtime_.size());
}

}  // namespace
}  // namespace skenvara
