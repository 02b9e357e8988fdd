// skenvara-scene render run as the program it is, on scenes that write temporary files.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/commands/media.h"
#include "engine/model/command_list.h"
#include "engine/scene/scene_archive.h"
#include "tests/support/video_fixtures.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;
using test::SoundFolder;

// Appends a media command holding the file's bytes and named after the file, then a play command
// for it, linked both ways through SetTarget and AddDependent.
CMedia* AddPlayedMedia(CCommandList& list, MediaKind kind, const std::string& file) {
    auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
    const std::vector<uint8_t> bytes = SoundFolder::Read(file);
    media->data.assign(bytes.begin(), bytes.end());
    media->kind = kind;
    media->display_name = fs::path(file).filename().string();
    auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
    play->SetTarget(media);
    media->AddDependent(play);
    play->param.wait.wait = 1;
    play->param.wait.count = 1;
    return media;
}

// The private temporary folder of a run goes with it, whatever the scene wrote there.
TEST(SceneRenderTest, LeavesNoTemporaryFolderBehind) {
    SoundFolder folder;
    const std::string avi = test::MakeAvi(folder, test::kMjpeg);
    const std::string midi = folder.MidiNote("note", 0.2);
    // Each maker returns an empty path when its tool is missing.
    ASSERT_FALSE(avi.empty() || midi.empty()) << "ffmpeg or python3-midiutil is missing";
    CCommandList list;
    AddPlayedMedia(list, kMediaAvi, avi);
    AddPlayedMedia(list, kMediaMidi, midi);
    const std::string scene = folder.File("media.vdq");
    std::string error;
    ASSERT_TRUE(SaveSceneToFile(scene, list, &error)) << error;

    const std::string tmpdir = folder.File("tmp");
    for (int run = 0; run < 3; ++run) {
        // Made again on each run, because the end of every run removes it.
        fs::create_directory(tmpdir);
        // Every part of the line is the test's own.
        const std::string line = "TMPDIR=" + tmpdir +
                                 " SDL_AUDIODRIVER=dummy " SKENVARA_SCENE_TOOL " render " + scene +
                                 " --size 160x120 --frames " + folder.File("frames") + " >/dev/null";
        // std::system returns 0 only when the shell, and with it the render command, exited with
        // status 0.
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
        // The streamed message is only evaluated when the check fails, so the iterator is only
        // dereferenced when the folder holds at least one entry.
        EXPECT_TRUE(fs::is_empty(tmpdir))
            << "run " << run << " left " << fs::directory_iterator(tmpdir)->path();
        // Removes whatever the run left behind, so the next run starts with an empty folder.
        fs::remove_all(tmpdir);
    }
}

}  // namespace
}  // namespace skenvara
