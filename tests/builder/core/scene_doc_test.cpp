/*
 * Tests of the scene document: opening archives of every accepted version, refusing damaged or
 * missing files without losing the open scene, the save-changes decision, and New. Each test works
 * in its own temporary folder. OpenGoodScene gives the refusal tests a saved, modified two-command
 * scene to compare against. Write puts raw bytes on disk, and ReadAll reads a file back whole so
 * saved bytes can be checked exactly.
 */
#include "builder/core/scene_doc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/scene_archive.h"
#include "platform/file_io.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/old_scene_writer.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

class SceneDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder takes the running test's name so no two tests share files; remove_all first
        // clears anything a failed earlier run left behind.
        dir_ =
            fs::temp_directory_path() /
            ("skenvara_doc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const ByteBuffer& bytes) {
        const std::string path = (dir_ / name).string();
        // The ofstream is a temporary that is destroyed, and so closed, at the end of this
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A document holding a two-command scene opened from "good.vdq", as the refusals start from.
    void OpenGoodScene() {
        CCommandList list;
        list.Append(MakeCommand(kCmdWait));
        list.Append(MakeCommand(kCmdCls));
        good_ = (dir_ / "good.vdq").string();
        ASSERT_TRUE(SaveSceneToFile(good_, list));
        ASSERT_TRUE(doc_.OnOpenDocument(good_));
        // Marked modified after the open so the refusal tests can check that a refused open keeps
        // the modified flag, not only the commands and the path.
        doc_.SetModifiedFlag();
    }
    // A failed read records a test failure and yields an empty vector; the vector form lets
    // EXPECT_EQ compare whole files.
    static std::vector<uint8_t> ReadAll(const std::string& path) {
        ByteBuffer bytes;
        EXPECT_TRUE(ReadFileBytes(path, bytes));
        return {bytes.begin(), bytes.end()};
    }

    test::ScopedEnvironment env_;
    fs::path dir_;
    std::string good_;
    CSceneDoc doc_;
};

TEST_F(SceneDocTest, ZeroByteFileOpensAsAnEmptyUnmodifiedScene) {
    // The good scene is opened first, so the empty file has to replace a non-empty, modified scene
    // rather than an already empty one.
    OpenGoodScene();
    const std::string empty = Write("empty.vdq", {});
    ASSERT_TRUE(doc_.OnOpenDocument(empty));
    EXPECT_TRUE(doc_.GetCommandList().empty());
    EXPECT_EQ(doc_.GetPathName(), empty);
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(SceneDocTest, OpensEveryAcceptedVersionAndSavesIt25_1) {
    for (float v :
         {1.0f, 1.1f, 2.1f, 2.2f, 3.0f, 3.1f, 3.3f, 3.6f, 23.6f, 24.0f, 24.5f, 24.8f, 25.0f, 25.1f}) {
        SCOPED_TRACE(v);
        // WriteOldScene gives a five-command scene in the format of version v; every version must
        // open, and every save writes the current header and version 25.1 whatever version was
        // read.
        const std::string path = Write("old.vdq", test::WriteOldScene(v));
        ASSERT_TRUE(doc_.OnOpenDocument(path));
        EXPECT_EQ(doc_.GetCommandList().size(), 5u);
        EXPECT_EQ(doc_.GetPathName(), path);
        ASSERT_TRUE(doc_.OnSaveDocument(path));
        const auto bytes = ReadAll(path);
        ArchiveReader ar(bytes);
        EXPECT_EQ(ar.ReadString(), SceneHeaderText());
        EXPECT_EQ(ar.ReadFloat(), 25.1f);
    }
}

// A valid archive start, the header string and the version float, with no body after it.
ByteBuffer HeaderOnly(const std::string& header, float version) {
    ArchiveWriter w;
    w.WriteString(header);
    w.WriteFloat(version);
    return w.Take();
}

TEST_F(SceneDocTest, RefusedFileKeepsTheSceneAndThePath) {
    ByteBuffer truncated = test::WriteOldScene(25.1f);
    // Dropping the last 5 bytes cuts into the body, and cutting the header-only archive to 3 bytes
    // ends inside the header string.
    truncated.resize(truncated.size() - 5);
    ByteBuffer short_header = HeaderOnly(SceneHeaderText(), 25.1f);
    short_header.resize(3);
    const std::pair<const char*, ByteBuffer> cases[] = {
        {"bad header", HeaderOnly("Skenvara scene archive", 25.1f)},
        {"unknown version", HeaderOnly(SceneHeaderText(), 25.15f)},
        {"truncated body", truncated},
        {"shorter than the header", short_header},
    };
    OpenGoodScene();
    const auto good_bytes = ReadAll(good_);
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::string error;
        // Every refusal must fill the error text and leave the path, the two commands (Wait first)
        // and the modified flag exactly as OpenGoodScene left them.
        EXPECT_FALSE(doc_.OnOpenDocument(Write("bad.vdq", bytes), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(doc_.GetPathName(), good_);
        ASSERT_EQ(doc_.GetCommandList().size(), 2u);
        EXPECT_EQ(doc_.GetCommandList()[0]->GetType(), kCmdWait);
        EXPECT_TRUE(doc_.IsModified());
    }
    EXPECT_FALSE(doc_.OnOpenDocument((dir_ / "missing.vdq").string()));
    EXPECT_EQ(doc_.GetPathName(), good_);
    // The next Save writes the scene that stayed, not an empty one.
    ASSERT_TRUE(doc_.SaveModified(SaveAnswer::Yes, nullptr));
    EXPECT_EQ(ReadAll(good_), good_bytes);
}

TEST_F(SceneDocTest, SaveChangesDecision) {
    int dialogs = 0;
    // Builds a name-chooser callback that counts its calls in dialogs and returns result; an empty
    // result behaves as a cancelled Save As.
    auto chooser = [&](std::string result) {
        return [&dialogs, result] {
            ++dialogs;
            return result;
        };
    };
    // Unmodified: go on without saving or asking for a name.
    EXPECT_TRUE(doc_.SaveModified(SaveAnswer::Yes, chooser("")));
    EXPECT_EQ(dialogs, 0);

    doc_.GetCommandList().Append(MakeCommand(kCmdWait));
    doc_.SetModifiedFlag();
    EXPECT_EQ(doc_.SaveChangesQuestion(), "Save changes to Untitled?");
    // Cancel returns false and No returns true; neither saves, asks for a name or clears the
    // modified flag.
    EXPECT_FALSE(doc_.SaveModified(SaveAnswer::Cancel, chooser("")));
    EXPECT_TRUE(doc_.SaveModified(SaveAnswer::No, chooser("")));
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_EQ(dialogs, 0);

    // Yes without a path: a cancelled Save As stops; a chosen name saves and goes on.
    EXPECT_FALSE(doc_.SaveModified(SaveAnswer::Yes, chooser("")));
    EXPECT_EQ(dialogs, 1);
    const std::string path = (dir_ / "new.vdq").string();
    EXPECT_TRUE(doc_.SaveModified(SaveAnswer::Yes, chooser(path)));
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_EQ(doc_.GetPathName(), path);
    EXPECT_EQ(doc_.SaveChangesQuestion(), "Save changes to new.vdq?");

    // Yes with a path saves there without a dialog; a failed save stops and stays modified.
    doc_.SetModifiedFlag();
    EXPECT_TRUE(doc_.SaveModified(SaveAnswer::Yes, chooser("")));
    EXPECT_EQ(dialogs, 2);
    doc_.SetModifiedFlag();
    // Removing the folder makes the save to new.vdq fail, so SaveModified returns false and the
    // flag stays set.
    fs::remove_all(dir_);
    EXPECT_FALSE(doc_.SaveModified(SaveAnswer::Yes, chooser("")));
    EXPECT_TRUE(doc_.IsModified());
}

TEST_F(SceneDocTest, NewEmptiesTheSceneAndForgetsThePath) {
    OpenGoodScene();
    // New is tested from an opened, modified scene, so it must clear the commands, the path and
    // the flag together.
    doc_.OnNewDocument();
    EXPECT_TRUE(doc_.GetCommandList().empty());
    EXPECT_TRUE(doc_.GetPathName().empty());
    EXPECT_FALSE(doc_.IsModified());
}

}  // namespace
}  // namespace skenvara
