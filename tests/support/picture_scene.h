#pragma once
// Appends to a scene a picture and the Show that draws it at (0, 0): for the tests and benchmarks that
// play one picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/model/command_list.h"

namespace skenvara::test {

// The picture is shown at its own size, or over the whole screen; the list is numbered again.
inline CImageText* AppendShownPicture(CCommandList& list, const std::vector<uint8_t>& bytes,
                                      bool full_screen) {
    auto image = std::make_unique<CImageText>();
    image->image.assign(bytes.begin(), bytes.end());
    image->display_name = "picture.jpg";
    image->full_screen = full_screen ? 1 : 0;
    auto* item = static_cast<CImageText*>(list.Append(std::move(image)));
    auto show = std::make_unique<CShow>();
    show->param.display.start_x_mode = show->param.display.start_y_mode = kPosAbsolute;
    show->SetTarget(item);
    item->AddDependent(show.get());
    list.Append(std::move(show));
    list.Number();
    return item;
}

}  // namespace skenvara::test
