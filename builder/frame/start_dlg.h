#pragma once
// The welcome window: four pictures for the usual first steps (a new scene with the wizard, an empty scene,
// an existing project, the introduction), chosen with the mouse or with Tab and Space, and a box that stops
// it from coming again.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace skenvara {

class BuilderSettings;

class CStartDlg : public QDialog {
    Q_OBJECT
public:
    // The results: the picture that was clicked, or QDialog::Accepted for OK.
    static constexpr int kWizardPicture = 1272, kEmptyScenePicture = 1273, kOpenPicture = 1274,
                         kFlashIntroPicture = 1024;

    // The box reads and writes "StartDlg" in `settings`.
    explicit CStartDlg(BuilderSettings& settings, QWidget* parent = nullptr);

    QCheckBox* do_not_show_box() const { return box_; }
    // The picture that ends the dialog with `id` (one of the four above), or null.
    QPushButton* picture(int id) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCheckBox* box_;
    QPushButton* pictures_[4];
};

}  // namespace skenvara
