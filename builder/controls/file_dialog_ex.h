#pragma once
// The builder's file dialog. With a preview it adds a "&Preview" check box and a 102 x 102 picture box
// that shows the selected image file (stretched to the box); the dialogs that pick pictures use it.
#include <QFileDialog>
#include <QImage>

class QCheckBox;

namespace skenvara {

class PreviewBox;

class CFileDialogEx : public QFileDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewBoxSize = 102;
    // Wide enough that a file list in detail view shows every column in full.
    static constexpr int kDefaultWidth = 760, kDefaultHeight = 460;

    CFileDialogEx(bool with_preview, bool open, QWidget* parent = nullptr);

    bool HasPreview() const { return preview_box_ != nullptr; }
    bool preview_on() const { return preview_on_; }
    void SetPreviewOn(bool on);
    // The picture in the box (null when there is none).
    const QImage& preview_image() const { return preview_; }
    // How many files were decoded for the box (a file is decoded only while the preview is on).
    int decode_count() const { return decode_count_; }

    // Name filters as "Name (patterns)"; `shown` replaces a filter's text in the list without changing what
    // it matches (so "All Files (*.*)" can read as written and still match names without a dot).
    void SetNameFilters(const QStringList& filters, const QStringList& shown);

    // What the dialog does when the selection moves to `path` or the folder changes (public for tests).
    void OnFileNameChange(const QString& path);
    void OnFolderChange();

private:
    void Preview(const QString& path);

    QCheckBox* preview_check_ = nullptr;
    PreviewBox* preview_box_ = nullptr;
    QImage preview_;
    bool preview_on_ = true;
    bool folder_changed_ = false;
    int decode_count_ = 0;
};

}  // namespace skenvara
