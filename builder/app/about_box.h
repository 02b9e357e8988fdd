#pragma once
// The About box: product picture and icon, the version line with the build number, the maker's lines, and
// two buttons that write to support or open the home page.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace skenvara {

class BuilderServices;

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    // The two buttons hand their link to the desktop through `services`.
    CAboutBox(BuilderServices& services, const QString& build_number, QWidget* parent = nullptr);

    QString VersionText() const;
    QPushButton* mail_button() const { return mail_button_; }
    QPushButton* home_page_button() const { return home_button_; }

    // Centred over the owner, then 17 pixels lower.
    void PlaceOverOwner();

protected:
    void showEvent(QShowEvent* event) override;

private:
    BuilderServices& services_;
    QString build_number_;
    QLabel* version_line_;
    QPushButton* mail_button_;
    QPushButton* home_button_;
    bool placed_ = false;
};

}  // namespace skenvara
