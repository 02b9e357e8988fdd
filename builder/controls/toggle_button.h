#pragma once
// A button that draws itself in the dialogs' plain look: a push button (optionally the default one, with
// a black frame) or a toggle button that stays down until it is clicked again.
#include <QAbstractButton>

namespace skenvara {

class CToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CToggleButton(const QString& text = {}, bool toggle = false, QWidget* parent = nullptr);

    // A toggle button is never the default button.
    void SetToggle(bool toggle);
    bool IsToggle() const { return isCheckable(); }
    void SetDefault(bool is_default);
    bool IsDefault() const { return default_; }
    // The down state of a toggle button (false for a push button).
    bool GetCheck() const { return isChecked(); }
    void SetCheck(bool down) { setChecked(down); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool default_ = false;
};

}  // namespace skenvara
