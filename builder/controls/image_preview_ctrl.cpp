#include "builder/controls/image_preview_ctrl.h"

#include <QLabel>
#include <QPainter>

#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "engine/painting/bitmap_maker.h"
#include "platform/imaging/image_io.h"

namespace skenvara {
namespace {

QColor FaceColour() {
    return QColor::fromRgb(PixelFromColorRef(kButtonFaceColour));
}

}  // namespace

CImagePreviewCtrl::CImagePreviewCtrl(QWidget* parent) : QWidget(parent) {
    setMinimumSize(CImageText::kThumbWidth, CImageText::kThumbHeight);
    resize(CImageText::kThumbWidth, CImageText::kThumbHeight);
    ShowNoImage();
}

void CImagePreviewCtrl::SetCaptionLabel(QLabel* caption) {
    caption_ = caption;
    if (caption_) {
        QFont small = caption_->font();
        small.setPixelSize(9);
        caption_->setFont(small);
    }
}

void CImagePreviewCtrl::SetCaption(const QString& text) {
    if (caption_) caption_->setText(text);
}

void CImagePreviewCtrl::ResetPicture() {
    const QSize box = size().expandedTo(QSize(1, 1));
    // The picture is redrawn whole, so its block is kept while nobody else holds it: a fresh one costs its
    // first-touch page faults at every redraw, and dialogs redraw the box several times as they open.
    if (picture_.size() != box || picture_.format() != QImage::Format_RGB32 || !picture_.isDetached())
        picture_ = QImage(box, QImage::Format_RGB32);
    picture_.fill(FaceColour());
    no_image_.reset();
}

void CImagePreviewCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (picture_.size() != size()) {
        QImage old = picture_;
        ResetPicture();
        QPainter(&picture_).drawImage(0, 0, old);
    }
}

bool CImagePreviewCtrl::ShowCommand(const CImageText& item) {
    if (item.IsText()) return RenderText(item);
    if (item.display_name.empty() && item.image.empty()) {
        ShowNoImage();
        return false;
    }
    if (!item.thumbnail.empty()) return DrawThumbnail(item);
    return false;
}

bool CImagePreviewCtrl::LoadAndShow(CImageText& item, const std::string& path) {
    ByteBuffer bytes;
    if (!ReadImageFileBytes(path, bytes)) return false;
    item.image = std::move(bytes);
    if (!item.MakeThumbnail()) return false;
    return DrawThumbnail(item);
}

bool CImagePreviewCtrl::RenderText(const CImageText& item) {
    ResetPicture();
    auto surface = Surface::Create(picture_.width(), picture_.height(), PixelFromColorRef(kButtonFaceColour));
    CBitmapMaker maker;
    if (!surface || !maker.DrawThumbnail(item.text_style(), item.text, *surface)) {
        SetCaption({});
        update();
        return false;
    }
    for (int y = 0; y < surface->height(); ++y)
        std::copy_n(surface->row(y), surface->width(), reinterpret_cast<Pixel*>(picture_.scanLine(y)));
    // The caption gives the rendered text's own size, before it was fitted into the box.
    CBitmapMaker sizer;
    const Size rendered =
        sizer.RenderText(item.text_style(), item.text) ? sizer.GetSize() : item.GetBitmapSize();
    SetCaption(QStringLiteral("%1 x %2").arg(rendered.cx).arg(rendered.cy));
    update();
    return true;
}

bool CImagePreviewCtrl::DrawThumbnail(const CImageText& item) {
    constexpr int w = CImageText::kThumbWidth, h = CImageText::kThumbHeight;
    if (item.thumbnail.size() != size_t(w) * h * 3) {
        ShowStopMessage("Preview picture is not generated! Please report this error.");
        return false;
    }
    ResetPicture();
    QPainter painter(&picture_);
    // The thumbnail rows are blue, green, red, packed.
    const QImage thumb = QImage(item.thumbnail.data(), w, h, w * 3, QImage::Format_BGR888).copy();
    if (fit_to_box_ && item.bitmap_width > 0 && item.bitmap_height > 0) {
        // The thumbnail is stretched to its fixed size; drawn at the picture's own proportions again.
        const QSize fitted =
            QSize(item.bitmap_width, item.bitmap_height).scaled(picture_.size(), Qt::KeepAspectRatio);
        const QRect target(
            QPoint((picture_.width() - fitted.width()) / 2, (picture_.height() - fitted.height()) / 2),
            fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, thumb);
    } else {
        painter.drawImage(0, 0, thumb);
    }
    const Size own = item.GetBitmapSize();
    SetCaption(QStringLiteral("%1 x %2").arg(own.cx).arg(own.cy));
    update();
    return true;
}

void CImagePreviewCtrl::ShowNoImage() {
    const NoImageLook look{size().expandedTo(QSize(1, 1)), parentWidget() ? parentWidget()->font() : font(),
                           palette().color(QPalette::Light), palette().color(QPalette::Dark)};
    // Dialogs ask for "No Image" more than once while they open; shaping and drawing it again would give
    // the same pixels.
    if (no_image_ != look) {
        ResetPicture();
        QPainter painter(&picture_);
        painter.setFont(look.font);
        const QString text = QStringLiteral("No Image");
        const int baseline = painter.fontMetrics().ascent();
        painter.setPen(look.light);
        painter.drawText(1, 1 + baseline, text);
        painter.setPen(look.dark);
        painter.drawText(0, baseline, text);
        no_image_ = look;
    }
    SetCaption({});
    update();
}

void CImagePreviewCtrl::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, picture_);
}

}  // namespace skenvara
