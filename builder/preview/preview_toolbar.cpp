/*
 * Builds the preview's floating toolbar: a raised frame that holds a QToolBar, with button icons
 * painted in code. A left press on the frame records where it was grabbed, each move places the
 * frame through MoveInside so it stays inside the parent, and the release emits moved so the owner
 * can save the place.
 */
#include "builder/preview/preview_toolbar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>

namespace skenvara {

namespace {

// The constructor gives the bar these same dimensions as its icon size.
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
// The left margin is kept free of the bar, so a press there lands on the frame itself and starts a
// drag.
constexpr int kGripWidth = 8;

QPixmap DrawImage(PreviewToolbar::Image image) {
    QPixmap pixmap(kImageWidth, kImageHeight);
    // The pixmap starts transparent so that only the drawn shapes show over the button.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(20, 20, 20);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(ink);
    switch (image) {
        case PreviewToolbar::kImageGo: {
            const QPointF tri[] = {{4, 2}, {13, 7.5}, {4, 13}};
            p.setBrush(QColor(0, 140, 0));
            p.drawPolygon(tri, 3);
            break;
        }
        case PreviewToolbar::kImageStep: {
            const QPointF tri[] = {{3, 2}, {10, 7.5}, {3, 13}};
            p.setBrush(QColor(0, 140, 0));
            p.drawPolygon(tri, 3);
            p.setBrush(ink);
            p.drawRect(QRectF(11, 2, 2, 11));
            break;
        }
        case PreviewToolbar::kImagePause:
            p.drawRect(QRectF(4, 2, 2.5, 11));
            p.drawRect(QRectF(9.5, 2, 2.5, 11));
            break;
        case PreviewToolbar::kImageStop:
            p.setBrush(QColor(190, 0, 0));
            p.drawRect(QRectF(3, 2.5, 10, 10));
            break;
        case PreviewToolbar::kImageSound: {
            const QPointF cone[] = {{2, 5.5}, {5, 5.5}, {9, 2}, {9, 13}, {5, 9.5}, {2, 9.5}};
            p.drawPolygon(cone, 6);
            p.setPen(QPen(QColor(190, 0, 0), 1.5));
            p.drawLine(QPointF(10.5, 5), QPointF(14.5, 10));
            p.drawLine(QPointF(14.5, 5), QPointF(10.5, 10));
            break;
        }
        case PreviewToolbar::kImageExit:
            p.setPen(QPen(ink, 2));
            p.drawLine(QPointF(4, 3.5), QPointF(12, 11.5));
            p.drawLine(QPointF(12, 3.5), QPointF(4, 11.5));
            break;
        case PreviewToolbar::kImagePin:
        case PreviewToolbar::kImagePinned: {
            // A pin lying down when off, stuck in when on.
            p.save();
            if (image == PreviewToolbar::kImagePin) {
                // Turning about the image's centre (8, 7.5) keeps the rotated pin within the 16 by
                // 15 pixmap.
                p.translate(8, 7.5);
                p.rotate(-90);
                p.translate(-8, -7.5);
            }
            p.setBrush(QColor(200, 30, 30));
            p.drawEllipse(QRectF(5, 1, 6, 5));
            p.drawRect(QRectF(6.5, 5.5, 3, 3));
            p.setPen(QPen(ink, 1.2));
            p.drawLine(QPointF(8, 8.5), QPointF(8, 14));
            p.restore();
            break;
        }
    }
    return pixmap;
}

}  // namespace

QIcon PreviewToolbar::ImageIcon(Image image) {
    return QIcon(DrawImage(image));
}

PreviewToolbar::PreviewToolbar(QWidget* parent) : QFrame(parent), bar_(new QToolBar(this)) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // The frame shows the move cursor while the bar sets the arrow back, so the cursor tells the
    // grip from the buttons.
    setCursor(Qt::SizeAllCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kGripWidth, 2, 2, 2);
    layout->setSpacing(0);
    bar_->setIconSize(QSize(kImageWidth, kImageHeight));
    bar_->setMovable(false);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->setCursor(Qt::ArrowCursor);
    layout->addWidget(bar_);
}

QToolButton* PreviewToolbar::button(QAction* action) const {
    return qobject_cast<QToolButton*>(bar_->widgetForAction(action));
}

void PreviewToolbar::MoveInside(QPoint pos) {
    if (QWidget* p = parentWidget()) {
        // Each coordinate is clamped to 0 through the parent's size minus the toolbar's size. When
        // the toolbar is larger than the parent, the upper bound becomes 0 and it sticks to the
        // edge: a toolbar 100 wide in a parent 80 wide gets x 0.
        pos.setX(std::clamp(pos.x(), 0, std::max(0, p->width() - width())));
        pos.setY(std::clamp(pos.y(), 0, std::max(0, p->height() - height())));
    }
    move(pos);
}

void PreviewToolbar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    dragging_ = true;
    // The press's offset within the toolbar is kept so that the grabbed point stays under the
    // cursor while dragging.
    drag_offset_ = event->position().toPoint();
    event->accept();
}

void PreviewToolbar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QFrame::mouseMoveEvent(event);
    // The cursor is mapped into parent coordinates, and subtracting the grab offset gives the new
    // top-left corner.
    MoveInside(mapToParent(event->position().toPoint()) - drag_offset_);
    event->accept();
}

void PreviewToolbar::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return QFrame::mouseReleaseEvent(event);
    dragging_ = false;
    // The signal is emitted only once, when a drag ends, and not on each move.
    emit moved();
    event->accept();
}

}  // namespace skenvara
