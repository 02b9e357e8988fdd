/*
 * Gets pictures for the Image/Text dialog from snapshots or image files, and lets the services'
 * snapshot taker replace the built-in capture.
 */
#include "builder/dialogs/common/picture_sources.h"

#include "builder/profile/builder_services.h"
#include "engine/commands/image_text.h"
#include "platform/desktop/desktop_snapshot.h"

namespace skenvara {
bool TakeSnapshot(BuilderServices& services, Snapshot kind, const CImageText& item, const std::string& path) {
    if (const SnapshotTaker& take = services.take_snapshot) return take(kind, item, path);
    if (kind == Snapshot::Desktop) return CaptureDesktopToJpeg(path);
    return item.CaptureWallpaper(path);
}

std::unique_ptr<CImageText> LoadPicture(const std::string& path) {
    auto item = std::make_unique<CImageText>();
    // A decoded file without a thumbnail also fails, and the partly loaded item is freed on
    // return.
    if (!item->LoadImageFile(path) || !item->MakeThumbnail()) return nullptr;
    return item;
}

}  // namespace skenvara
