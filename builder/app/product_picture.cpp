/*
 * Paints the splash and About picture and the 48-pixel program icon with QPainter at run time;
 * both use DrawStar to fill a five-pointed star. The icon's screen, stand and star use the same
 * shapes and colours as the SVG icon that the shell registration writes.
 */
#include "builder/app/product_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace skenvara {
namespace {

// Ten points alternate between the outer radius and 0.42 of it, 36 degrees apart. They start at
// -90 degrees, so the first tip points straight up (y grows downward); for example, i = 1 lies at
// -54 degrees, 0.42 × radius from the centre.
void DrawStar(QPainter& p, QPointF centre, double radius, const QColor& colour) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? radius : radius * 0.42;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

}  // namespace

QPixmap ProductPicture() {
    // The layout is fixed to 420 × 290: the gradient ends at y = 290, and the light strip (256 +
    // 34 = 290) reaches the bottom edge.
    QPixmap picture(420, 290);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 290);
    sky.setColorAt(0, QColor(0x0b, 0x10, 0x20));
    sky.setColorAt(1, QColor(0x2b, 0x3f, 0x7a));
    p.fillRect(picture.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    const struct {
        double x, y, r;
    } stars[] = {{40, 40, 5}, {120, 70, 3}, {360, 50, 6}, {300, 110, 3}, {70, 150, 4}, {390, 170, 3}};
    for (const auto& s : stars) DrawStar(p, {s.x, s.y}, s.r, QColor(0xff, 0xee, 0xaa));
    DrawStar(p, {210, 100}, 46, QColor(0xff, 0xcc, 0x33));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 160, 420, 50), Qt::AlignCenter, QStringLiteral("Skenvara"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(14);
    p.setFont(subtitle);
    p.setPen(QColor(0xc8, 0xd2, 0xf0));
    p.drawText(QRect(0, 208, 420, 24), Qt::AlignCenter,
               QStringLiteral("Animated screen savers, made simply"));
    // The splash writes its build line here: keep it light so that dark text stays legible.
    p.fillRect(QRect(0, 256, 420, 34), QColor(0xe8, 0xec, 0xf6));
    return picture;
}

QIcon ProgramIcon() {
    QPixmap pixmap(48, 48);
    // A new pixmap's contents are undefined, so it is cleared to transparent before the rounded
    // screen is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1d, 0x2b, 0x53));
    p.setPen(QColor(0x0b, 0x10, 0x20));
    p.drawRoundedRect(QRectF(3, 6, 42, 30), 3, 3);
    p.fillRect(QRect(18, 38, 12, 4), QColor(0x5f, 0x6b, 0x85));
    // Centred at (24, 21), the middle of the screen rectangle that starts at (3, 6) and is 42 ×
    // 30.
    DrawStar(p, {24, 21}, 11, QColor(0xff, 0xcc, 0x33));
    return QIcon(pixmap);
}

}  // namespace skenvara
