#pragma once
// The picture box of the command and wizard dialogs: the thumbnail of an Image/Text item (or its text,
// rendered and fitted), an engraved "No Image" when there is nothing, and the picture's size in a caption
// label beside it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

class QLabel;

namespace skenvara {

class CImageText;

class CImagePreviewCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CImagePreviewCtrl(QWidget* parent = nullptr);

    // The label that shows "W x H" (may be null).
    void SetCaptionLabel(QLabel* caption);

    // A text item is rendered; an image shows its thumbnail, or "No Image" when it has neither file name
    // nor data (then false). An image with data but no thumbnail leaves the picture as it was.
    bool ShowCommand(const CImageText& item);
    // Reads the image file into the item and makes its thumbnail; shows it when both worked.
    bool LoadAndShow(CImageText& item, const std::string& path);
    bool RenderText(const CImageText& item);
    bool DrawThumbnail(const CImageText& item);
    void ShowNoImage();

    const QImage& picture() const { return picture_; }

    // A box smaller than a thumbnail (the Options dialog's logo) shows the whole picture scaled into it at
    // its own proportions, not the thumbnail's corner.
    void SetFitToBox(bool on) { fit_to_box_ = on; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What "No Image" was drawn with: the same look draws the same pixels.
    struct NoImageLook {
        QSize size;
        QFont font;
        QColor light;
        QColor dark;
        bool operator==(const NoImageLook&) const = default;
    };

    void ResetPicture();
    void SetCaption(const QString& text);

    QImage picture_;
    QPointer<QLabel> caption_;
    // Set while the picture shows "No Image" and nothing else.
    std::optional<NoImageLook> no_image_;
    bool fit_to_box_ = false;
};

}  // namespace skenvara
