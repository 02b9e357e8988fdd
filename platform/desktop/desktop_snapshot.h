#pragma once
// The desktop as a picture: the primary screen's part of the X11 root window as the X server shows it.
// Nothing is pretended: with no X server, under Wayland or for a depth other than 24 the result is
// "no picture".
#include <QImage>
#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace skenvara {

// The desktop as it looks when Start or Keep is called. Both send their request to the X server on the
// application's own connection, which handles it before any later request of this program (before a
// window of it appears); Finish, on any thread, waits for the answer. A null image when there is none.
class DesktopCapture {
public:
    DesktopCapture() = default;
    // Frees what Keep left on the server: the application's connection must still be open.
    ~DesktopCapture();
    DesktopCapture(const DesktopCapture&) = delete;
    DesktopCapture& operator=(const DesktopCapture&) = delete;
    // GUI thread. Start asks for the pixels at once (a screen's worth arrives in this program's memory);
    // Keep copies them into a picture on the server, which Finish reads only when it is called: this
    // program holds nothing until then.
    void Start();
    void Keep();
    QImage Finish();
    // Whether the pixels that Finish gave are blue, green, red and one unused byte in memory (see
    // ReplyIsBgrx), so that they can be encoded where they lie.
    bool bgrx() const { return bgrx_; }

private:
    // The root window and the primary screen's part of it; false when there is no picture to take.
    bool Prepare();
    void RequestImage(uint32_t drawable, int x, int y);

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    int x_ = 0;
    int y_ = 0;
    uint32_t kept_ = 0;  // the server-side copy of Keep; 0 when none
    unsigned keep_checks_[2] = {0, 0};
    unsigned sequence_ = 0;
    bool requested_ = false;
    bool bgrx_ = false;
    int width_ = 0;
    int height_ = 0;
};

// Takes the desktop now (GUI thread) and writes it as a progressive JPEG of quality 100 to `path`. False
// when there is no picture or the file cannot be written (`error`, when given, says which); the file is
// then left as it was.
bool CaptureDesktopToJpeg(const std::string& path, std::string* error = nullptr);

// The Xlib-free connection of the running Qt application; null without the xcb platform.
xcb_connection_t* ApplicationXcbConnection();

}  // namespace skenvara
