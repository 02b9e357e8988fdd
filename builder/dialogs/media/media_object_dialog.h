#pragma once
// The Media command's dialog: the sound, video, MIDI, MP3 or Flash file the scene holds, a test play of
// it, and the optional web address of the file.
#include "builder/dialogs/common/command_dialog.h"
#include "builder/dialogs/media/media_tester.h"
#include "engine/commands/media.h"

class QLabel;

namespace skenvara {

class BuilderServices;

class CMediaObjectDlg : public CommandDialog {
    Q_OBJECT
public:
    CMediaObjectDlg(BuilderServices& services, const CMedia& media, QWidget* parent = nullptr);
    // The edited copy, taken back whole on OK.
    const CMedia& media() const { return media_; }

    QLabel* icon() const { return icon_; }
    QLineEdit* name_edit() const { return name_; }
    QPushButton* set_media_button() const { return set_media_; }
    QPushButton* play_button() const { return play_; }
    QPushButton* stop_button() const { return stop_; }
    QLineEdit* url_edit() const { return url_; }
    MediaTester& tester() { return tester_; }

    // Loads the file at `path` as "Set &media/flash" does after the file dialog: on success the copy takes
    // it, otherwise the copy keeps the media it had (public for tests).
    void LoadMediaFile(const QString& path);
    void reject() override;

protected:
    bool Commit() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillControls();
    void SetUrlEnabled(bool on);
    void SetMedia();
    void Play();
    void Stop();

    BuilderServices& services_;
    // Declared before the tester, which ends its plays of these bytes before they go.
    CMedia media_;
    QLabel* icon_;
    QLineEdit* name_;
    QPushButton* set_media_;
    QPushButton* play_;
    QPushButton* stop_;
    QLabel* url_label_;
    QLabel* url_scheme_;
    QLineEdit* url_;
    MediaTester tester_;
};

}  // namespace skenvara
