#include "runtime/app/saver_preview_wnd.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QPaintEvent>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/desktop_snapshot.h"
#include "platform/slot/program_slot.h"
#include "runtime/app/foreign_parent.h"
#include "runtime/app/runtime_support.h"

namespace skenvara {
namespace {

constexpr int kStepMs = 20;

QImage ToImage(const Surface& s) {
    QImage image(s.width(), s.height(), QImage::Format_RGB32);
    for (int y = 0; y < s.height(); ++y)
        std::memcpy(image.scanLine(y), s.row(y), static_cast<size_t>(s.width()) * sizeof(Pixel));
    return image;
}

}  // namespace

QImage RuntimeLogo() {
    const std::vector<uint8_t> bmp = OwnRuntimeSlot().logo;
    // BITMAPINFOHEADER, 256 palette entries (blue, green, red, reserved), rows bottom-up: the slot's
    // fixed layout, checked by the make step before it patches a copy.
    constexpr size_t kPalette = 40, kPixels = 40 + 256 * 4;
    if (bmp.size() != kSlotLogoBytes) return {};
    QImage image(kSlotLogoWidth, kSlotLogoHeight, QImage::Format_RGB32);
    for (uint32_t y = 0; y < kSlotLogoHeight; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        const uint8_t* row = bmp.data() + kPixels + (kSlotLogoHeight - 1 - y) * kSlotLogoWidth;
        for (uint32_t x = 0; x < kSlotLogoWidth; ++x) {
            const uint8_t* entry = bmp.data() + kPalette + row[x] * 4;
            out[x] = qRgb(entry[2], entry[1], entry[0]);
        }
    }
    return image;
}

CSaverPreviewWnd::CSaverPreviewWnd(const QImage& logo, const std::string& name, QSize size, QWidget* parent)
    : QWidget(parent),
      logo_(logo),
      name_(ToImage(RenderPreviewName(name))),
      scroll_(size.width(), size.height(), name_.width(), name_.height()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(size);
    timer_.setInterval(kStepMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &CSaverPreviewWnd::Step);
}

CSaverPreviewWnd::~CSaverPreviewWnd() {
    // Stopping is immediate: the steps run on this thread's timer.
    timer_.stop();
}

bool CSaverPreviewWnd::OnCreate(uint64_t parent_id) {
    QRect area;
    if (!GetForeignWindowGeometry(parent_id, &area)) return false;
    ForeignParent* keeper = ForeignParent::Adopt(this, static_cast<WId>(parent_id), area.size());
    scroll_.Resize(area.width(), area.height());
    connect(keeper, &ForeignParent::resized, this, [this, keeper](QSize size) {
        keeper->set_size(size);
        setGeometry(0, 0, size.width(), size.height());
        scroll_.Resize(size.width(), size.height());
        update();
    });
    // N took this window with it. Any further request on it (a repaint, or the toolkit destroying it once
    // more at exit) would be an X error; there is nothing to save, so the preview ends here.
    connect(keeper, &ForeignParent::gone, this, [] {
        std::fflush(nullptr);
        ::_exit(0);
    });
    show();
    timer_.start();
    return true;
}

void CSaverPreviewWnd::Step() {
    const QRect before(scroll_.x(), scroll_.y(), name_.width(), name_.height());
    scroll_.Step();
    const QRect after(scroll_.x(), scroll_.y(), name_.width(), name_.height());
    // Normally the two overlap but for one row, which the bitmap's last black row covers: one copy of the
    // bitmap straight to the window is the whole step (a repaint through the toolkit costs several times
    // as much). On a restart the strip left at the top is cleared by a repaint.
    if (after.intersects(before) && PutName()) return;
    update(after.united(before));
}

bool CSaverPreviewWnd::PutName() {
    xcb_connection_t* c = ApplicationXcbConnection();
    if (!c || name_.depth() != 32 || !windowHandle()) return false;
    const auto window = static_cast<xcb_window_t>(winId());
    if (!gc_) {
        // Only where the window's pixels are the bitmap's own 32-bit layout.
        const xcb_setup_t* setup = xcb_get_setup(c);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        const bool depth24 = geometry && geometry->depth == 24;
        std::free(geometry);
        if (!depth24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
        gc_ = xcb_generate_id(c);
        xcb_create_gc(c, gc_, window, 0, nullptr);
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, static_cast<uint16_t>(name_.width()),
                  static_cast<uint16_t>(name_.height()), static_cast<int16_t>(scroll_.x()),
                  static_cast<int16_t>(scroll_.y()), 0, 24, static_cast<uint32_t>(name_.sizeInBytes()),
                  name_.constBits());
    xcb_flush(c);
    return true;
}

void CSaverPreviewWnd::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect name(scroll_.x(), scroll_.y(), name_.width(), name_.height());
    // A step repaints only the name's strip, which its bitmap covers whole.
    if (!name.contains(event->rect())) {
        p.fillRect(event->rect(), Qt::black);
        if (!logo_.isNull() && event->rect().intersects(logo_.rect())) p.drawImage(0, 0, logo_);
    }
    p.drawImage(name.topLeft(), name_);
}

}  // namespace skenvara
