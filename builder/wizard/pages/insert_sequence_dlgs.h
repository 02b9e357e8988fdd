#pragma once
// The dialogs that make new wizard sequences: the user picks objects of one kind and sets what every new
// sequence will do. The dialog edits its own copy of the template, so the caller's templates keep their
// values; after "&Add" the caller makes one sequence per chosen line, in list order.
#include <QDialog>
#include <memory>
#include <vector>

#include "builder/dialogs/media/media_tester.h"
#include "builder/wizard/wizard_sequence.h"

class QListWidget;
class QPushButton;

namespace skenvara {

class BuilderServices;

class CImagePreviewCtrl;
class MediaSettingsPanel;
class SequenceSettingsPanel;

class InsertSequenceDlg : public QDialog {
    Q_OBJECT
public:
    // The chosen lines in ascending order, once the dialog ended with "&Add".
    const std::vector<int>& chosen() const { return chosen_; }
    // The settings that the new sequences get (the dialog's kind, its object empty).
    const CWizardSequence& sequence_template() const { return template_; }
    QListWidget* list() const { return list_; }

    void reject() override;

protected:
    InsertSequenceDlg(BuilderServices& services, const QString& title, SequenceKind kind,
                      const CWizardSequence& settings, QWidget* parent);

    BuilderServices& services() const { return services_; }
    // Lays out the list and the common buttons around `settings` (the dialog's own controls).
    void Assemble(QWidget* settings, QWidget* beside_list);
    // Fills the list, selects its first line and makes it current.
    void FillList(const QStringList& lines);
    // Ends whatever the dialog plays.
    virtual void StopPlaying() {}
    virtual void ShowCurrent(int row) = 0;
    // Shows the current object's URL with one line selected, none with several.
    virtual void ShowUrl(int row) = 0;
    int FirstSelected() const;

    CWizardSequence template_;

private:
    void Add();

    BuilderServices& services_;
    QListWidget* list_;
    std::vector<int> chosen_;
};

// The image and text dialogs: the settings of step 3's image page and a preview of the current object.
class InsertVisualSequenceDlg : public InsertSequenceDlg {
    Q_OBJECT
public:
    CImagePreviewCtrl* preview() const { return preview_; }

protected:
    InsertVisualSequenceDlg(BuilderServices& services, const QString& title, SequenceKind kind,
                            const std::vector<std::unique_ptr<CImageText>>& objects,
                            const CWizardSequence& settings, QWidget* parent);

private:
    void ShowCurrent(int row) override;
    void ShowUrl(int row) override;

    std::vector<const CImageText*> objects_;
    SequenceSettingsPanel* panel_;
    CImagePreviewCtrl* preview_;
    CImageText working_;
};

class CInsertImageSequenceDlg : public InsertVisualSequenceDlg {
    Q_OBJECT
public:
    CInsertImageSequenceDlg(BuilderServices& services, const std::vector<std::unique_ptr<CImageText>>& images,
                            const CWizardSequence& settings, QWidget* parent = nullptr);
};

class CInsertTextSequenceDlg : public InsertVisualSequenceDlg {
    Q_OBJECT
public:
    CInsertTextSequenceDlg(BuilderServices& services, const std::vector<std::unique_ptr<CImageText>>& texts,
                           const CWizardSequence& settings, QWidget* parent = nullptr);
};

class CInsertMediaSequenceDlg : public InsertSequenceDlg {
    Q_OBJECT
public:
    // The media must stay unchanged while the dialog lives (a playing MP3 reads them).
    CInsertMediaSequenceDlg(BuilderServices& services, const std::vector<std::unique_ptr<CMedia>>& media,
                            const CWizardSequence& settings, QWidget* parent = nullptr);

    MediaTester& tester() { return tester_; }

private:
    void StopPlaying() override;
    void ShowCurrent(int row) override;
    void ShowUrl(int row) override;
    void Test();

    std::vector<const CMedia*> media_;
    MediaSettingsPanel* panel_;
    MediaTester tester_;
};

}  // namespace skenvara
