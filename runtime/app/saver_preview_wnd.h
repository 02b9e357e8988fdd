#pragma once
// The preview ("/p N"): a native child over the whole of the foreign X11 window N, black, the runtime's
// logo at the left and the screen saver's name moving up beside it, one pixel every 20 ms on the GUI
// thread's timer (only the name's strip is repainted). It follows N's size, and the program ends with 0
// when N goes away.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "runtime/saver/preview_name.h"

namespace skenvara {

class CSaverPreviewWnd : public QWidget {
    Q_OBJECT
public:
    // `logo`: the 96 x 112 logo (none when null); `name`: the screen saver's display name.
    CSaverPreviewWnd(const QImage& logo, const std::string& name, QSize size, QWidget* parent = nullptr);
    ~CSaverPreviewWnd() override;

    // Becomes a child of the foreign window `parent_id` over its whole area and starts the name; false
    // when that window does not exist.
    bool OnCreate(uint64_t parent_id);
    // The name's step on the timer.
    void Step();
    const NameScroll& scroll() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Copies the name's bitmap to its place in the window; false when it cannot go there directly.
    bool PutName();

    QImage logo_;
    QImage name_;
    NameScroll scroll_;
    QTimer timer_;
    uint32_t gc_ = 0;  // the X graphics context of the direct copies
};

// The logo that this copy of the runtime carries (the make step may have replaced it), as an image; null
// when the copy has none.
QImage RuntimeLogo();

}  // namespace skenvara
