#pragma once
// Scenes for the made-saver display tests, command by command: clears, waits, pages, Flash movies and
// their plays, saved as a project file for the maker.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"

namespace skenvara::test {

// A colour as a Cls takes it (0xBBGGRR) from the one the screen shows (0xRRGGBB).
constexpr ColorRef Bgr(uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}
inline std::string Css(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb);
    return text;
}
// A page of one colour all over.
inline std::string ColourPage(uint32_t rgb) {
    return "<!doctype html><html><body style='margin:0;background:" + Css(rgb) + "'></body></html>";
}

class SceneBuilder {
public:
    template <class T>
    T* Add() {
        return static_cast<T*>(list().Append(std::make_unique<T>()));
    }
    void Cls(uint32_t rgb) { Add<CCls>()->param.colour = Bgr(rgb); }
    void Wait(int ms) { Add<CWait>()->param.milliseconds = ms; }
    // A page at (x, y), or centred when x is negative.
    CShowHtml* Page(int x, int y, int width, int height) {
        auto* show = Add<CShowHtml>();
        CDisplayParam& d = show->display;
        if (x >= 0) {
            d.start_x_mode = d.start_y_mode = kPosAbsolute;
            d.start_x = x;
            d.start_y = y;
        }
        d.end_x = width;
        d.end_y = height;
        return show;
    }
    // An embedded page of `html` at (x, y) with the size, wherever the numbers point.
    CShowHtml* EmbeddedPage(int x, int y, int width, int height, const std::string& html) {
        CShowHtml* show = Page(0, 0, width, height);
        show->display.start_x = x;
        show->display.start_y = y;
        show->name = "page.html";
        show->data.assign(html.begin(), html.end());
        return show;
    }
    // A picture of `bytes` (a file's bytes) shown at its own size at the top left corner.
    CImageText* ShowPicture(const std::vector<uint8_t>& bytes, const char* name) {
        auto* image = Add<CImageText>();
        image->image.assign(bytes.begin(), bytes.end());
        image->display_name = name;
        auto* show = Add<CShow>();
        CDisplayParam& d = show->param.display;
        d.start_x_mode = d.start_y_mode = d.end_x_mode = d.end_y_mode = kPosAbsolute;
        show->SetTarget(image);
        image->AddDependent(show);
        return image;
    }
    void Hide(bool restore) { Add<CHideHtml>()->restore_background = restore; }
    CMedia* Media(int kind, const ByteBuffer& bytes, const char* name) {
        auto* media = Add<CMedia>();
        media->kind = kind;
        media->display_name = name;
        media->data = bytes;
        return media;
    }
    CMedia* Movie(const ByteBuffer& swf) { return Media(kMediaFlash, swf, "movie.swf"); }
    CPlayWaitParam& Play(CMedia* media) {
        auto* play = Add<CPlay>();
        play->SetTarget(media);
        media->AddDependent(play);
        return play->param.wait;
    }
    void Stop(CMedia* media) {
        auto* stop = Add<CStop>();
        stop->SetTarget(media);
        media->AddDependent(stop);
    }
    void Save(const std::string& path) { SaveSceneToFile(path, list()); }

private:
    CCommandList& list() { return registry_.GetCommandList(); }
    CCommandRegistry registry_;
};

}  // namespace skenvara::test
