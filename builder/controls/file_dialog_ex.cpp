/*
 * Sets up the toolkit's non-native file dialog in detail view. On request it adds a side column
 * holding a preview check box and a box that draws the dialog's preview image. The box refers to
 * that image, so Preview (which decodes the selected file and scales it to the box's inside) and
 * OnFolderChange (which clears it) change what the box shows at its next update. Selection and
 * folder signals drive both methods. A folder change makes the next selection change skip
 * decoding.
 */
#include "builder/controls/file_dialog_ex.h"

#include <qdrawutil.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

#include "engine/painting/bitmap_maker.h"
#include "platform/imaging/image_io.h"
#include "platform/imaging/image_resize.h"

namespace skenvara {

// The sunken box that shows the picture inside a one-pixel frame.
class PreviewBox : public QWidget {
public:
    // The fixed size is kPreviewBoxSize on both sides.
    explicit PreviewBox(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
        setFixedSize(CFileDialogEx::kPreviewBoxSize, CFileDialogEx::kPreviewBoxSize);
    }
    // SetPreviewOn(false) clears it, so the frame stays and the picture is not drawn.
    bool show_picture = true;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The sunken frame is one pixel thick, which is why the picture is drawn at (1, 1) and
        // scaled to 100 x 100 (102 minus 2).
        qDrawShadePanel(&p, rect(), palette(), true, 1);
        if (show_picture && !image_.isNull()) p.drawImage(1, 1, image_);
    }

private:
    // Refers to the dialog's preview_, so replacing that image changes what the next paint draws
    // without informing the box.
    const QImage& image_;
};

CFileDialogEx::CFileDialogEx(bool with_preview, bool open, QWidget* parent) : QFileDialog(parent) {
    // The toolkit's own dialog, so that the preview can sit in it and tests can drive it.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setViewMode(QFileDialog::Detail);
    resize(kDefaultWidth, kDefaultHeight);
    // The name takes the room that the size, type and date leave; those fit what they show.
    if (auto* list = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // Without a preview, no signals are connected and HasPreview stays false, so the two handlers
    // run only when called directly and then never decode.
    if (!with_preview) return;
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    preview_check_ = new QCheckBox(tr("&Preview"), side);
    preview_check_->setChecked(preview_on_);
    preview_box_ = new PreviewBox(preview_, side);
    column->addWidget(preview_check_);
    column->addWidget(preview_box_);
    column->addStretch();
    // The non-native dialog lays itself out in a grid. The side column goes into row 1, in a new
    // column on the right.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(side, 1, grid->columnCount(), 1, 1);
    connect(preview_check_, &QCheckBox::toggled, this, &CFileDialogEx::SetPreviewOn);
    connect(this, &QFileDialog::currentChanged, this, &CFileDialogEx::OnFileNameChange);
    connect(this, &QFileDialog::directoryEntered, this, &CFileDialogEx::OnFolderChange);
}

void CFileDialogEx::SetNameFilters(const QStringList& filters, const QStringList& shown) {
    setNameFilters(filters);
    // The toolkit applies the filter it stored at an index, whatever the list shows there.
    auto* list = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!list) return;
    // The loop is bounded by both lists, so extra filters, and any filter whose `shown` entry is
    // empty, keep the text setNameFilters gave them.
    for (int i = 0; i < shown.size() && i < list->count(); ++i)
        if (!shown[i].isEmpty()) list->setItemText(i, shown[i]);
}

void CFileDialogEx::SetPreviewOn(bool on) {
    preview_on_ = on;
    // The check box is set only when it differs, so the toggled signal it emits comes back here
    // once and then stops.
    if (preview_check_ && preview_check_->isChecked() != on) preview_check_->setChecked(on);
    if (preview_box_) {
        preview_box_->show_picture = on;
        preview_box_->update();
    }
}

void CFileDialogEx::OnFolderChange() {
    // The flag makes the next selection change skip decoding, so the picture stays clear after a
    // folder change.
    folder_changed_ = true;
    preview_ = QImage();
    if (preview_box_) preview_box_->update();
}

void CFileDialogEx::OnFileNameChange(const QString& path) {
    // Decodes only a regular file, while the preview is on, and not directly after a folder
    // change. In every other case the current picture stays as it is.
    if (HasPreview() && !folder_changed_ && preview_on_ && QFileInfo(path).isFile()) Preview(path);
    folder_changed_ = false;
    if (preview_box_) preview_box_->update();
}

void CFileDialogEx::Preview(const QString& path) {
    // The count is raised before reading, so files that fail to read or decode are counted too.
    ++decode_count_;
    ByteBuffer bytes;
    if (!ReadImageFileBytes(path.toStdString(), bytes)) return;
    PixelImage decoded;
    // An unreadable file keeps the previous picture (DecodeImage names an unknown type itself).
    if (!DecodeImage(bytes, decoded)) return;
    const int inside = kPreviewBoxSize - 2;
    PixelImage resized;
    // The bytes are wrapped below as BGR888, so only a 24-bit result is used; any other depth
    // keeps the old picture.
    if (!ResizeBilinear(decoded.View(), inside, inside, resized) || resized.bits != 24) return;
    // copy() detaches the picture from `resized`, whose pixel buffer is freed when this function
    // returns.
    preview_ = QImage(resized.pixels.data(), inside, inside, static_cast<qsizetype>(resized.Stride()),
                      QImage::Format_BGR888)
                   .copy();
}

}  // namespace skenvara
