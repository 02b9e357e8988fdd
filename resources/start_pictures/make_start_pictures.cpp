// Draws the start window's pictures as vector art and writes them as PNG files and as a C++ source that
// carries their bytes: make_start_pictures OUT.cpp PNG_FOLDER. No text is drawn, so the output does not
// depend on the fonts of the machine that builds.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSize = 48;
const QColor kOutline(0x26, 0x32, 0x38);

// A monitor: frame, screen (returned) and stand.
QRectF DrawMonitor(QPainter& p, QColor screen_top, QColor screen_bottom) {
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    p.drawRect(QRectF(19, 38, 10, 4));
    p.drawRoundedRect(QRectF(13, 41.5, 22, 3), 1.5, 1.5);
    p.setBrush(QColor(0x45, 0x5a, 0x64));
    p.drawRoundedRect(QRectF(3, 6, 42, 32), 3, 3);
    const QRectF screen(6.5, 9.5, 35, 25);
    QLinearGradient glow(screen.topLeft(), screen.bottomLeft());
    glow.setColorAt(0, screen_top);
    glow.setColorAt(1, screen_bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRect(screen);
    return screen;
}

QPainterPath Star(QPointF centre, double outer, double inner, int points = 4) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double angle = M_PI * i / points - M_PI / 2;
        const double r = i % 2 ? inner : outer;
        const QPointF at = centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
        i == 0 ? path.moveTo(at) : path.lineTo(at);
    }
    path.closeSubpath();
    return path;
}

void DrawSparkles(QPainter& p, const std::initializer_list<std::pair<QPointF, double>>& sparkles) {
    p.setPen(QPen(QColor(0xf5, 0x7f, 0x17), 0.8));
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    for (const auto& [at, size] : sparkles) p.drawPath(Star(at, size, size / 3));
}

// A sheet with a folded corner.
void DrawSheet(QPainter& p, QRectF sheet, QColor fill) {
    const double fold = sheet.width() / 3.5;
    QPainterPath page;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - fold, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + fold);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(fill);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    p.setBrush(QColor(0xcf, 0xd8, 0xdc));
    p.drawPath(corner);
}

// A new scene made with the wizard: a wand casting sparkles over a screen.
void Wizard(QPainter& p) {
    DrawMonitor(p, QColor(0x1a, 0x23, 0x7e), QColor(0x53, 0x6d, 0xfe));
    p.setPen(QPen(kOutline, 1.2));
    p.save();
    p.translate(14, 34);
    p.rotate(-45);
    p.setBrush(QColor(0x21, 0x21, 0x21));
    p.drawRoundedRect(QRectF(0, -2, 26, 4), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(20, -2, 6, 4));
    p.restore();
    DrawSparkles(p, {{{33, 16}, 6.5}, {{24, 13}, 3.5}, {{39, 26}, 3.5}, {{41, 10}, 2.5}});
}

// An empty scene: a blank sheet with a plus.
void EmptyScene(QPainter& p) {
    DrawSheet(p, QRectF(9.5, 4.5, 27, 36), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.drawEllipse(QPointF(34, 35), 9, 9);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(29.5, 35), QPointF(38.5, 35));
    p.drawLine(QPointF(34, 30.5), QPointF(34, 39.5));
}

// An existing scene: an open folder with a page in it.
void OpenScene(QPainter& p) {
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1e), 1.5));
    p.setBrush(QColor(0xe0, 0xa8, 0x20));
    QPainterPath back;
    back.moveTo(4, 40);
    back.lineTo(4, 10);
    back.lineTo(16, 10);
    back.lineTo(19, 14);
    back.lineTo(40, 14);
    back.lineTo(40, 40);
    back.closeSubpath();
    p.drawPath(back);
    DrawSheet(p, QRectF(12.5, 6.5, 22, 26), Qt::white);
    p.setPen(QPen(QColor(0x15, 0x65, 0xc0), 1.5));
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(16, 15 + 4 * i), QPointF(27, 15 + 4 * i));
    QPolygonF lid;
    lid << QPointF(9, 22) << QPointF(46, 22) << QPointF(40, 41) << QPointF(3, 41);
    QLinearGradient shade(0, 22, 0, 41);
    shade.setColorAt(0, QColor(0xff, 0xe0, 0x82));
    shade.setColorAt(1, QColor(0xf4, 0xc4, 0x30));
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1e), 1.5));
    p.setBrush(shade);
    p.drawPolygon(lid);
}

// The introduction: a screen playing a scene of shapes, with a play button.
void Introduction(QPainter& p) {
    const QRectF screen = DrawMonitor(p, QColor(0x00, 0x60, 0x64), QColor(0x4d, 0xb6, 0xac));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0x70, 0x43));
    p.drawEllipse(QRectF(screen.left() + 3, screen.top() + 3, 9, 9));
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    p.drawRect(QRectF(screen.right() - 11, screen.bottom() - 10, 8, 8));
    p.setBrush(QColor(255, 255, 255, 235));
    p.setPen(QPen(kOutline, 1));
    p.drawEllipse(screen.center(), 8, 8);
    QPolygonF play;
    play << screen.center() + QPointF(-3, -5) << screen.center() + QPointF(5.5, 0)
         << screen.center() + QPointF(-3, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.drawPolygon(play);
}

QByteArray Png(void (*draw)(QPainter&)) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "make_start_pictures: usage: make_start_pictures OUT.cpp PNG_FOLDER\n");
        return 2;
    }
    const struct {
        const char* name;
        void (*draw)(QPainter&);
    } pictures[] = {
        {"wizard", Wizard}, {"empty_scene", EmptyScene}, {"open", OpenScene}, {"introduction", Introduction}};
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    QByteArray source =
        "// Written by make_start_pictures; do not edit.\n"
        "#include \"resources/start_pictures/start_pictures.h\"\n\n"
        "namespace skenvara {\nnamespace {\n\n";
    for (const auto& picture : pictures) {
        const QByteArray png = Png(picture.draw);
        if (png.isEmpty()) {
            std::fprintf(stderr, "make_start_pictures: could not encode %s\n", picture.name);
            return 1;
        }
        QFile file(folder + QStringLiteral("/%1.png").arg(QLatin1String(picture.name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
            std::fprintf(stderr, "make_start_pictures: could not write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        source += "const uint8_t k_" + QByteArray(picture.name) + "[] = {";
        for (int i = 0; i < png.size(); ++i) {
            if (i % 20 == 0) source += "\n   ";
            source += " " + QByteArray::number(static_cast<uint8_t>(png[i])) + ",";
        }
        source += "\n};\n\n";
    }
    source +=
        "}  // namespace\n\nstd::span<const uint8_t> StartPicturePng(StartPicture picture) {\n"
        "    switch (picture) {\n"
        "        case StartPicture::Wizard: return k_wizard;\n"
        "        case StartPicture::EmptyScene: return k_empty_scene;\n"
        "        case StartPicture::Open: return k_open;\n"
        "        case StartPicture::Introduction: return k_introduction;\n"
        "    }\n    return {};\n}\n\n}  // namespace skenvara\n";
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size()) {
        std::fprintf(stderr, "make_start_pictures: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
