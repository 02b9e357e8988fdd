#pragma once
// Where the media and page dialogs reach what plays outside them: the sound output their tests play on,
// the preview of video and Flash media, and the loading of a page file into a ShowHTML command. The program
// puts the previewer and the loader that it has into its services; until then the dialogs say that the
// preview or the loading is not available, and go on.
#include <string>

class QWidget;

namespace skenvara {

class BuilderServices;
class CMedia;
class CShowHtml;
class SoundOutput;

// The output of the dialogs' test sounds: the services' one, or the process's.
SoundOutput* DialogSoundOutput(const BuilderServices& services);

// Shows a video or Flash media modally with the services' previewer; false when it could not be shown
// (after its own message). Without one a message says that no preview is available.
bool PreviewMedia(BuilderServices& services, const CMedia& media, QWidget* parent);

// Reads the page file at `path` into `page` (its bytes and display name) with the services' loader; false,
// with `page` as it was when nothing could be read, after its own message. Without one a message says
// that pages cannot be loaded.
bool LoadHtmlFile(const BuilderServices& services, CShowHtml& page, const std::string& path);

}  // namespace skenvara
