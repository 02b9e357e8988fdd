// The runtime program refuses files that are not whole screen saver files, without a crash and without
// a window (offscreen platform).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/file_io.h"
#include "tests/runtime/app/saver_process.h"

namespace skenvara::test {
namespace {

int RunToEnd(const std::string& program, const std::vector<std::string>& args, const std::string& home) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Spawn(argv, {"QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_CONFIG_HOME=" + home,
                                   "XDG_RUNTIME_DIR=" + home, "TMPDIR=" + home});
    int status = -1;
    if (!WaitFor(pid, 15000, &status)) {
        KillAndReap(pid);
        return -1000;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(SaverStartupTest, ForeignTruncatedAndDamagedFilesEndCleanly) {
    ScratchDir dir;
    // The bare program carries no settings.
    EXPECT_EQ(RunToEnd(SKENVARA_RUNTIME_PROGRAM, {"/s"}, dir.path()), 1);

    WriteClsProject(dir.path() + "/p.vdq", 0x112233);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, dir.path() + "/p.vdq", dir.path(), "Good");
    ASSERT_FALSE(scr.empty());
    ByteBuffer bytes;
    ASSERT_TRUE(ReadFileBytes(scr, bytes));

    auto variant = [&](const std::string& name, ByteBuffer b) {
        const std::string path = dir.path() + "/" + name;
        EXPECT_TRUE(WriteFileAtomically(path, b));
        EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
        return path;
    };
    ByteBuffer cut(bytes.begin(), bytes.end() - 3);
    EXPECT_EQ(RunToEnd(variant("cut.scr", cut), {"/s"}, dir.path()), 1);
    ByteBuffer bad_offset = bytes;
    bad_offset[bad_offset.size() - 2] = 0x7F;
    EXPECT_EQ(RunToEnd(variant("offset.scr", bad_offset), {"/s"}, dir.path()), 1);
    // A damaged scene: the settings read, the scene's header does not; a classic saver then ends.
    ByteBuffer project;
    ASSERT_TRUE(ReadFileBytes(dir.path() + "/p.vdq", project));
    const size_t p = bytes[bytes.size() - 5] | bytes[bytes.size() - 4] << 8 | bytes[bytes.size() - 3] << 16 |
                     size_t(bytes[bytes.size() - 2]) << 24;
    ASSERT_GT(p, project.size() + 4);
    const size_t scene = p - project.size();  // after the program and the reserved word
    ByteBuffer bad_scene = bytes;
    for (size_t i = scene; i < scene + 8; ++i) bad_scene[i] ^= 0x5A;
    EXPECT_EQ(RunToEnd(variant("scene.scr", bad_scene), {"/s"}, dir.path()), 1);
    // P at the program's end of a file with a scene: read from there, the reserved word, a scene of 16
    // zero bytes and the true block make a block of player type 0 without a scene, which would wait on
    // its download screen. It is damage like the rest.
    const size_t r = scene - 4;
    ByteBuffer program_end(bytes.begin(), bytes.begin() + r);
    program_end.insert(program_end.end(), 4 + 16, 0);
    program_end.insert(program_end.end(), bytes.begin() + p, bytes.end());
    for (int i = 0; i < 4; ++i) program_end[program_end.size() - 5 + i] = uint8_t(r >> (8 * i));
    EXPECT_EQ(RunToEnd(variant("program-end.scr", program_end), {"/s"}, dir.path()), 1);
    // Unknown words end at once; "/c" with the settings-dialog byte set shows nothing and ends normally.
    EXPECT_EQ(RunToEnd(scr, {"/x"}, dir.path()), 1);
    ByteBuffer no_dialog = bytes;
    no_dialog.back() = 1;
    EXPECT_EQ(RunToEnd(variant("no-dialog.scr", no_dialog), {"/c:1234"}, dir.path()), 0);
}

}  // namespace
}  // namespace skenvara::test
