#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
protected:
    test::ScratchDir scratch{"skenvara-fileio"};
    fs::path dir{scratch.path()};
};

TEST_F(FileIoTest, AtomicWriteReplacesAndReadsBack) {
    const std::string path = (dir / "a.vdq").string();
    std::vector<uint8_t> one = {1, 2, 3};
    ASSERT_TRUE(WriteFileAtomically(path, one));
    std::vector<uint8_t> two(100000, 7);
    ASSERT_TRUE(WriteFileAtomically(path, two));
    ByteBuffer back;
    ASSERT_TRUE(ReadFileBytes(path, back));
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), two);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, FailedWriteKeepsTheOldFile) {
    const std::string path = (dir / "keep.vdq").string();
    ASSERT_TRUE(WriteFileAtomically(path, std::vector<uint8_t>{9, 9}));
    std::string error;
    // A directory cannot be renamed over by a file.
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(WriteFileAtomically((dir / "sub").string(), std::vector<uint8_t>{1}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WriteFileAtomically((dir / "missing" / "x").string(), std::vector<uint8_t>{1}, &error));
    ByteBuffer back;
    ASSERT_TRUE(ReadFileBytes(path, back));
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), (std::vector<uint8_t>{9, 9}));
}

TEST_F(FileIoTest, ReadRefusesMissingDirectoriesAndOversizedFiles) {
    ByteBuffer out;
    std::string error;
    EXPECT_FALSE(ReadFileBytes((dir / "none").string(), out, &error));
    EXPECT_FALSE(ReadFileBytes(dir.string(), out, &error));
    const std::string path = (dir / "big").string();
    std::ofstream(path) << std::string(1000, 'x');
    EXPECT_FALSE(ReadFileBytes(path, out, &error, 999));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(ReadFileBytes(path, out, &error, 1000));
    EXPECT_EQ(out.size(), 1000u);
}

}  // namespace
}  // namespace skenvara
