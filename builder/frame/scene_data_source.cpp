/*
 * Supplies a scene-list drag's data on demand and draws its cursors. The mime data lists three
 * fixed formats and calls the renderer only when a target asks for one of them. The drop source
 * paints one picture per drop action, an arrow with its tip at the centre plus a badge for move,
 * copy, link or refusal, and installs these pictures on the drag.
 */
#include "builder/frame/scene_data_source.h"

#include <QDrag>
#include <QPainter>
#include <QPainterPath>

#include "builder/core/scene_payload.h"

namespace skenvara {

QStringList CSceneDataSource::formats() const {
    return {QString::fromLatin1(kMoveSceneFormat), QString::fromLatin1(kLinkSceneFormat),
            QString::fromLatin1(kCopySceneFormat)};
}

bool CSceneDataSource::hasFormat(const QString& format) const {
    return formats().contains(format);
}

QVariant CSceneDataSource::retrieveData(const QString& format, QMetaType) const {
    // Unknown formats and a missing renderer give an empty QVariant and are not counted.
    if (!hasFormat(format) || !renderer_) return {};
    // renders_ is mutable because retrieveData is const; it counts every renderer call, so tests
    // can see that payloads are made only on request.
    ++renders_;
    const ByteBuffer bytes = renderer_(format);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

namespace {

// The tip sits at 22, the centre of the 44-pixel picture, which is the cursor's hot spot.
constexpr int kTip = CSceneDropSource::kCursorSize / 2;
// The badge sits below and right of the arrow, clear of the tip so the target line stays visible.
const QRect kBadge(kTip + 9, kTip + 7, 12, 12);

void DrawArrow(QPainter& p) {
    QPolygon arrow;
    // The outline is drawn with its tip at (0,0) and then shifted by kTip, so the tip lands on the
    // hot spot.
    arrow << QPoint(0, 0) << QPoint(0, 15) << QPoint(4, 11) << QPoint(7, 17) << QPoint(9, 16) << QPoint(6, 10)
          << QPoint(11, 10);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow.translated(kTip, kTip));
}

// A page with text bars; `dashed` for a move (the lines leave their place), solid for a copy.
void DrawPage(QPainter& p, QRect page, bool dashed, bool several) {
    if (several) {
        // A second page behind says that several lines travel.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        // The back page is offset 3 pixels up and left; adjusted(...,-1,-1) keeps the 1-pixel pen
        // inside the 12-pixel square.
        p.drawRect(page.translated(-3, -3).adjusted(0, 0, -1, -1));
    }
    p.setPen(QPen(Qt::black, 1, dashed ? Qt::DotLine : Qt::SolidLine));
    p.setBrush(Qt::white);
    p.drawRect(page.adjusted(0, 0, -1, -1));
    p.setPen(QPen(QColor(0x15, 0x65, 0xc0), 1));
    p.drawLine(page.left() + 2, page.top() + 3, page.right() - 2, page.top() + 3);
    if (several) p.drawLine(page.left() + 2, page.top() + 6, page.right() - 3, page.top() + 6);
}

void DrawPlus(QPainter& p, QPoint centre) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    // A green disc of radius 4; antialiasing is turned off again for the white plus so that its
    // short lines stay crisp.
    p.drawEllipse(centre, 4, 4);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(centre.x() - 2, centre.y(), centre.x() + 2, centre.y());
    p.drawLine(centre.x(), centre.y() - 2, centre.x(), centre.y() + 2);
}

void DrawRings(QPainter& p, QRect badge) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QRect ring(0, 0, 7, 5);
    // Two passes: first both rings in a wide white pen, then both again in thin blue over them.
    for (int outline = 0; outline < 2; ++outline) {
        // A white rim under each ring keeps them legible on any background.
        p.setPen(outline == 0 ? QPen(Qt::white, 3) : QPen(QColor(0x15, 0x65, 0xc0), 1.5));
        p.drawEllipse(ring.translated(badge.left(), badge.top() + 2));
        p.drawEllipse(ring.translated(badge.left() + 4, badge.top() + 5));
    }
}

void DrawBarredCircle(QPainter& p, QRect badge) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 2));
    p.drawEllipse(circle);
    p.drawLine(circle.topRight() + QPointF(-2, 2), circle.bottomLeft() + QPointF(2, -2));
}

}  // namespace

QPixmap CSceneDropSource::Cursor(Qt::DropAction action) const {
    QImage image(kCursorSize, kCursorSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Straight edges stay sharp; only the round shapes are smoothed.
        DrawArrow(p);
        // Any action other than move, copy or link, IgnoreAction included, gets the barred circle.
        switch (action) {
            case Qt::MoveAction:
                // When single_ is false the back page is drawn too, so a move of several lines
                // shows a stack.
                DrawPage(p, kBadge, true, !single_);
                break;
            case Qt::CopyAction:
                DrawPage(p, kBadge, false, !single_);
                DrawPlus(p, kBadge.bottomRight() - QPoint(3, 3));
                break;
            case Qt::LinkAction:
                DrawRings(p, kBadge);
                break;
            default:
                DrawBarredCircle(p, kBadge);
                break;
        }
    }
    return QPixmap::fromImage(image);
}

void CSceneDropSource::GiveFeedback(QDrag& drag) const {
    // Each of the four actions gets its own picture, painted anew on every call.
    for (Qt::DropAction action : {Qt::MoveAction, Qt::CopyAction, Qt::LinkAction, Qt::IgnoreAction})
        drag.setDragCursor(Cursor(action), action);
}

}  // namespace skenvara
