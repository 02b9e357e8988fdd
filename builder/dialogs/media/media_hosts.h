#pragma once
// Where the media and page dialogs reach what plays outside them: the sound output their tests play on,
// the preview of video and Flash media, and the loading of a page file into a ShowHTML command. The frame
// installs the previewer and the loader that the program has; until then the dialogs say that the
// preview or the loading is not available, and go on.
#include <string>

class QWidget;

namespace skenvara {

class CMedia;
class CShowHtml;
class SoundOutput;

// The output of the dialogs' test sounds: the installed one, or the process's.
SoundOutput* DialogSoundOutput();
// Installs `output` (not owned), or the process's for null.
void SetDialogSoundOutput(SoundOutput* output);

// Shows a video or Flash media modally; false when it could not be shown (after its own message).
using MediaPreviewer = bool (*)(const CMedia& media, QWidget* parent);
void SetMediaPreviewer(MediaPreviewer previewer);
// Runs the installed previewer on `media`; without one a message says that no preview is available.
bool PreviewMedia(const CMedia& media, QWidget* parent);

// Reads the page file at `path` into `page` (its bytes and display name); false, with `page` as it was
// when nothing could be read, after its own message.
using HtmlFileLoader = bool (*)(CShowHtml& page, const std::string& path);
void SetHtmlFileLoader(HtmlFileLoader loader);
// Runs the installed loader; without one a message says that pages cannot be loaded, and false.
bool LoadHtmlFile(CShowHtml& page, const std::string& path);

}  // namespace skenvara
