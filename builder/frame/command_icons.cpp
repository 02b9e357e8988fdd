/*
 * Paints every builder icon with QPainter on a transparent pixmap instead of loading image files.
 * SmallImage maps an index either to a folder drawing or to a rounded square in the command type's
 * colour with a one-character mark. ToolIcon draws each toolbar picture from shared helpers for
 * pages, ruled lines and plus signs, on top of a default dark outline pen.
 */
#include "builder/frame/command_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

#include "engine/model/command.h"

namespace skenvara {
namespace {

// How one command type's small image looks: its fill colour and the character centred on it.
struct TypeLook {
    QColor colour;
    const char* mark;
};

// One colour per family (pictures, objects, timing, loops, drawing, media, notes, web) so that a scene
// reads at a glance.
const std::array<TypeLook, kCommandTypeCount> kTypeLooks = {{
    {QColor(0x2e, 0x7d, 0x32), "I"},  // Image/Text
    {QColor(0x15, 0x65, 0xc0), "S"},  // Show
    {QColor(0x15, 0x65, 0xc0), "M"},  // Move
    {QColor(0x15, 0x65, 0xc0), "H"},  // Hide
    {QColor(0xef, 0x6c, 0x00), "W"},  // Wait
    {QColor(0x45, 0x5a, 0x64), "C"},  // Cls
    {QColor(0x6a, 0x1b, 0x9a), "R"},  // Repeat
    {QColor(0x6a, 0x1b, 0x9a), "U"},  // Until
    {QColor(0x45, 0x5a, 0x64), "L"},  // Line
    {QColor(0xc6, 0x28, 0x28), "F"},  // Multimedia/Flash
    {QColor(0xc6, 0x28, 0x28), ">"},  // Play
    {QColor(0xc6, 0x28, 0x28), "X"},  // Stop
    {QColor(0x8d, 0x6e, 0x63), "#"},  // Comment
    {QColor(0x00, 0x83, 0x8f), "@"},  // Url
    {QColor(0x00, 0x83, 0x8f), "<"},  // ShowHTML
    {QColor(0x00, 0x83, 0x8f), "/"},  // HideHTML
}};

// Transparent, so every pixel not painted shows the view's background.
QPixmap Blank(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Coordinates fit the 16-pixel small image: the body, a tab above it, and for the open folder a
// lighter slanted flap over the body.
void DrawFolder(QPainter& p, bool open) {
    p.setPen(QColor(0x8a, 0x6d, 0x1e));
    p.setBrush(QColor(0xf4, 0xc4, 0x30));
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 5, 2);
    if (open) {
        p.setBrush(QColor(0xfb, 0xe3, 0x8a));
        QPolygon lid;
        lid << QPoint(3, 7) << QPoint(15, 7) << QPoint(13, 14) << QPoint(1, 14);
        p.drawPolygon(lid);
    }
}

// A page whose top right corner is folded down by a third of its width; a 28-wide page folds about
// 9.33 pixels. The fold's diagonal is part of the outline, and the two extra lines draw the
// turned-down flap. The caller's pen is used.
void DrawPage(QPainter& p, QRectF r) {
    QPainterPath page;
    const qreal fold = r.width() / 3;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Count lines leave count+1 equal gaps; with a height of 24 and count 3, the lines fall at top+6,
// top+12 and top+18.
void DrawLines(QPainter& p, QRectF r, int count) {
    for (int i = 0; i < count; ++i) {
        const qreal y = r.top() + (i + 1) * r.height() / (count + 1);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

// Replaces the painter's pen with a 5-wide round-capped one, which stays set after return.
void DrawPlus(QPainter& p, QPointF c, qreal arm, QColor colour) {
    p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
    p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
}

}  // namespace

QPixmap SmallImage(int index) {
    QPixmap pixmap = Blank(kSmallImageSize);
    QPainter p(&pixmap);
    // Antialiasing stays off for folders, so their rectangles fall on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (index == kClosedFolderImage || index == kOpenFolderImage) {
        DrawFolder(p, index == kOpenFolderImage);
        return pixmap;
    }
    // Example: index 6 gives type 4, the Wait look; indices outside the table return the blank
    // pixmap.
    const int type = index - kFirstCommandImage;
    if (type < 0 || type >= kCommandTypeCount) return pixmap;
    const TypeLook& look = kTypeLooks[static_cast<size_t>(type)];
    p.setRenderHint(QPainter::Antialiasing, true);
    // The border is the fill darkened by a factor of 140, so each family keeps a matching edge.
    p.setPen(look.colour.darker(140));
    p.setBrush(look.colour);
    // The half-pixel offset puts the one-pixel antialiased border on pixel centres inside the
    // 16-pixel square.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font;
    // A pixel size, not a point size, keeps the mark fitting the 16-pixel square whatever the
    // screen's resolution.
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(look.mark));
    return pixmap;
}

QIcon ToolIcon(ToolPicture picture) {
    QPixmap pixmap = Blank(kToolImageSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Most pictures draw with this outline; the cases that need another pen set it after this one.
    const QPen outline(QColor(0x37, 0x47, 0x4f), 2);
    p.setPen(outline);
    switch (picture) {
        case ToolPicture::New:
            DrawPage(p, QRectF(10, 5, 28, 38));
            DrawPlus(p, QPointF(34, 36), 7, QColor(0x2e, 0x7d, 0x32));
            break;
        case ToolPicture::Open:
            p.setBrush(QColor(0xf4, 0xc4, 0x30));
            p.drawRect(QRectF(5, 14, 38, 26));
            p.drawRect(QRectF(5, 9, 14, 5));
            p.setBrush(QColor(0xfb, 0xe3, 0x8a));
            p.drawPolygon(QPolygonF({QPointF(11, 21), QPointF(45, 21), QPointF(39, 40), QPointF(5, 40)}));
            break;
        case ToolPicture::Save:
            p.setBrush(QColor(0x15, 0x65, 0xc0));
            p.drawRoundedRect(QRectF(7, 7, 34, 34), 3, 3);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(13, 7, 22, 12));
            p.setBrush(QColor(0xcf, 0xd8, 0xdc));
            p.drawRect(QRectF(13, 26, 22, 15));
            break;
        case ToolPicture::Cut:
            p.setPen(QPen(QColor(0x37, 0x47, 0x4f), 3));
            p.drawLine(QPointF(14, 6), QPointF(30, 32));
            p.drawLine(QPointF(34, 6), QPointF(18, 32));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(15, 37), 6, 6);
            p.drawEllipse(QPointF(33, 37), 6, 6);
            break;
        case ToolPicture::Copy:
            DrawPage(p, QRectF(6, 5, 22, 30));
            DrawPage(p, QRectF(20, 13, 22, 30));
            break;
        case ToolPicture::Paste:
            p.setBrush(QColor(0xa1, 0x88, 0x7f));
            p.drawRoundedRect(QRectF(8, 8, 28, 34), 3, 3);
            p.setBrush(QColor(0xcf, 0xd8, 0xdc));
            p.drawRect(QRectF(15, 5, 14, 7));
            DrawPage(p, QRectF(22, 18, 20, 26));
            break;
        case ToolPicture::Current:
            DrawPage(p, QRectF(8, 5, 28, 38));
            DrawLines(p, QRectF(13, 14, 16, 24), 4);
            // The thick orange stroke is drawn last so it lies over the page and its lines.
            p.setPen(QPen(QColor(0xef, 0x6c, 0x00), 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(26, 40), QPointF(43, 20));
            break;
        case ToolPicture::Add:
            p.setBrush(QColor(0xe3, 0xf2, 0xfd));
            p.drawRect(QRectF(6, 6, 36, 24));
            DrawLines(p, QRectF(10, 6, 28, 24), 3);
            DrawPlus(p, QPointF(24, 38), 7, QColor(0x2e, 0x7d, 0x32));
            break;
        case ToolPicture::Insert:
            p.setBrush(QColor(0xe3, 0xf2, 0xfd));
            p.drawRect(QRectF(16, 6, 26, 36));
            DrawLines(p, QRectF(20, 6, 18, 36), 5);
            p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 24), QPointF(18, 24));
            // The two short strokes meeting the shaft's right end form an arrowhead pointing into
            // the list.
            p.drawLine(QPointF(12, 17), QPointF(18, 24));
            p.drawLine(QPointF(12, 31), QPointF(18, 24));
            break;
        case ToolPicture::Delete:
            p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 7, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 12), QPointF(36, 36));
            p.drawLine(QPointF(36, 12), QPointF(12, 36));
            break;
        case ToolPicture::Preview:
            p.setBrush(QColor(0x26, 0x32, 0x38));
            p.drawRoundedRect(QRectF(4, 7, 40, 28), 2, 2);
            p.setBrush(QColor(0x42, 0xa5, 0xf5));
            p.drawRect(QRectF(8, 11, 32, 20));
            p.setBrush(QColor(0x90, 0xa4, 0xae));
            p.drawRect(QRectF(18, 35, 12, 6));
            p.drawRect(QRectF(12, 41, 24, 3));
            break;
        case ToolPicture::Wizard: {
            p.setPen(QPen(QColor(0x5d, 0x40, 0x37), 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 42), QPointF(28, 22));
            QPolygonF star;
            // Ten points alternating between outer radius 12 and inner radius 5, 36 degrees apart,
            // make a five-pointed star centred at (34, 15).
            for (int i = 0; i < 10; ++i) {
                const qreal r = i % 2 ? 5 : 12;
                // Subtracting a quarter turn starts the first outer point straight up, since y
                // grows downward.
                const qreal a = i * 3.14159265 / 5 - 3.14159265 / 2;
                star << QPointF(34 + r * std::cos(a), 15 + r * std::sin(a));
            }
            p.setPen(QPen(QColor(0xf5, 0x7f, 0x17), 1));
            p.setBrush(QColor(0xff, 0xca, 0x28));
            p.drawPolygon(star);
            break;
        }
        case ToolPicture::Start:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 8, 36, 32));
            p.setBrush(QColor(0x15, 0x65, 0xc0));
            p.drawRect(QRectF(6, 8, 36, 7));
            p.setBrush(QColor(0x2e, 0x7d, 0x32));
            p.drawPolygon(QPolygonF({QPointF(19, 20), QPointF(33, 28), QPointF(19, 36)}));
            break;
    }
    // Each picture becomes a single-size icon of the 48-pixel pixmap.
    return QIcon(pixmap);
}

}  // namespace skenvara
