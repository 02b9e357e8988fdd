#pragma once
// The frame the wizard's steps 1, 2A and 2B share: the Previous, Next, Cancel and Help buttons and their
// results, the question before Cancel, the check of an object's web address against its name, and the
// file and folder choosers of the loading steps (hooks, so that tests can answer them).
#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>
#include "builder/wizard/pages/wizard_page.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace skenvara {

class BuilderServices;

class WizardStepDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* next_button() const { return next_; }
    QPushButton* previous_button() const { return previous_; }
    QPushButton* cancel_button() const { return cancel_; }
    QPushButton* help_button() const { return help_; }

    // Cancel, Esc and the close box: leaves the wizard (result 2) after Yes to the question.
    void reject() override;

protected:
    WizardStepDialog(BuilderServices& services, const QString& caption, const QString& help_page,
                     QWidget* parent);

    BuilderServices& services() const { return services_; }
    QVBoxLayout* content() const { return content_; }
    // What each button does besides ending the page; Next may refuse (then the page stays).
    virtual bool BeforeNext() { return true; }
    virtual void BeforeLeaving() {}

    // The web address box of the current object: when it loses the focus holding an address whose file
    // name is not `current_name()` (none: nothing to check), the user is told and the focus returns,
    // except that moving to Cancel clears the address and moving to Next leaves the telling to Next.
    void WatchUrl(QLineEdit* url, std::function<const std::string*()> current_name);
    // Whether the address fits the current object; false after telling the user (Next's check).
    bool CheckUrl();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool UrlFits() const;

    BuilderServices& services_;
    QVBoxLayout* content_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* cancel_;
    QPushButton* help_;
    QLineEdit* url_ = nullptr;
    std::function<const std::string*()> current_name_;
};

// Several files to open, chosen in the builder's file dialog (with the picture preview when `preview`);
// empty when the user cancels. `title_id` and `filter_id` are builder strings, the filter's entries
// separated by ";;".
QStringList ChooseWizardFiles(BuilderServices& services, QWidget* parent, int title_id, int filter_id,
                              const QString& folder, bool preview);

// A folder chosen in the folder browser; empty when the user cancels.
QString ChooseWizardFolder(BuilderServices& services, QWidget* parent, const QString& title,
                           const QString& start);

}  // namespace skenvara
