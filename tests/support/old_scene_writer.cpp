#include "tests/support/old_scene_writer.h"

#include "engine/commands/media.h"
#include "engine/model/command.h"
#include "engine/scene/scene_archive.h"
#include "platform/archive.h"

namespace skenvara::test {

void WriteSceneHeader(ArchiveWriter& w, float version) {
    w.WriteString(SceneHeaderText());
    w.WriteFloat(version);
}

void WriteBaseRecord(ArchiveWriter& w, const std::string& label, int indent, int disabled) {
    w.WriteScrambledString(label);
    w.WriteInt(indent);
    w.WriteInt(disabled);
}

// One text, one image, a Show of the text, a Media, a Play of it: the records whose layouts changed.
ByteBuffer WriteOldScene(float v) {
    ArchiveWriter w;
    WriteSceneHeader(w, v);
    w.WriteInt(5);
    // Image/Text (text)
    w.WriteInt(kCmdImageText);
    WriteBaseRecord(w, "t");
    w.WriteInt(1);  // kind text
    w.WriteInt(0);  // transparent
    if (v >= 1.01f && v <= 2.1f)
        w.WriteInt(7);  // nonzero: desktop
    else if (v > 2.11f)
        w.WriteInt(3);  // wallpaper
    if (v > 24.8f)
        for (int x : {21, 22, 1, 1}) w.WriteInt(x);
    w.WriteInt(0x010203);
    w.WriteInt(0x040506);
    if (v > 24.8f) w.WriteInt(2);
    w.WriteScrambledString("old text");
    LogFont font = DefaultLogFont();
    font.SetFaceName("Arial");
    w.WriteScrambledLogFont(font);
    if (v > 24.4f) w.WriteScrambledString("http://h/t.txt");
    // Image/Text (image)
    w.WriteInt(kCmdImageText);
    WriteBaseRecord(w, "", 2, 1);
    w.WriteInt(0);
    w.WriteInt(1);
    if (v >= 1.01f && v <= 2.1f)
        w.WriteInt(0);
    else if (v > 2.11f)
        w.WriteInt(1);
    if (v > 24.8f)
        for (int x : {0, 0, 0, 0}) w.WriteInt(x);
    w.WriteInt(3);
    w.WriteScrambledString("pic.bmp");
    w.WriteScrambledRaw(std::vector<uint8_t>{1, 2, 3});
    if (v > 23.5f) w.WriteScrambledString("http://h/pic.bmp");
    // Show: display parameter then colour
    w.WriteInt(kCmdShow);
    WriteBaseRecord(w);
    if (v > 3.2f) {
        for (int x : {1, 3, 5, 2}) w.WriteInt(x);  // modes
        for (int x : {10, 20, 30, 40, 2, 3, 1, 1, 100, 200, 1, 0, 0, 5000, 1500, 1}) w.WriteInt(x);
        for (int x : {1, 0, 44, 650}) w.WriteInt(x);  // keep bg, restore, effect, speed
    } else {
        for (int x : {0, 1, 0, 1}) w.WriteInt(x);  // random flags
        if (v >= 1.1f)
            for (int x : {1, 1, 0, 0}) w.WriteInt(x);  // centre flags
        for (int x : {10, 20, 30, 40, 2, 3, 1, 1, 100, 200, 1, 0, 0, 5000, 1500, 1}) w.WriteInt(x);
        if (v >= 1.1f) {
            w.WriteInt(1);  // keep background
            w.WriteInt(1);  // restore after hide
        }
        if (v > 2.0f) w.WriteInt(44);
        if (v > 2.9f) w.WriteInt(650);
    }
    for (int x : {0x0A0B0C, 2, 0, 1}) w.WriteInt(x);  // colour record
    // Media
    w.WriteInt(kCmdMedia);
    WriteBaseRecord(w);
    w.WriteInt(4);
    w.WriteScrambledString("a.mp3");
    if (v >= 2.0f) w.WriteInt(kMediaMp3);
    w.WriteScrambledRaw(std::vector<uint8_t>{9, 8, 7, 6});
    if (v >= 2.0f && v > 23.5f) w.WriteScrambledString("http://h/a.mp3");
    // Play
    w.WriteInt(kCmdPlay);
    WriteBaseRecord(w);
    w.WriteInt(4);  // count
    w.WriteInt(0);  // infinite
    w.WriteInt(1);  // wait
    w.WriteInt(0);  // loop
    if (v >= 2.1f) {
        w.WriteInt(11);
        w.WriteInt(12);
    }
    if (v >= 24.0f)
        for (int x : {320, 240, 1, 5, 1}) w.WriteInt(x);
    if (v >= 24.8f) {
        w.WriteInt(1);
        w.WriteInt(2500);
    }
    // Dependents pass: text <- Show (2); image <- none; media <- Play (4)
    w.WriteInt(1);
    w.WriteInt(2);
    w.WriteInt(0);
    w.WriteInt(1);
    w.WriteInt(4);
    return w.Take();
}

}  // namespace skenvara::test
