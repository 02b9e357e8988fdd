#pragma once
// A number field with up and down arrows beside it. Bound to an integer range, the arrows (and the Up and
// Down keys in the field) move the field's integer within it; unbound, they only report the click and the
// dialog rewrites the text itself.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace skenvara {

class ArrowField : public QWidget {
    Q_OBJECT
public:
    explicit ArrowField(QWidget* parent = nullptr);

    // The arrows set the field's integer in lo..hi themselves.
    void BindInteger(int lo, int hi);
    QLineEdit* edit() const { return edit_; }
    QToolButton* up_arrow() const { return up_; }
    // Clicks an arrow (what the buttons and the keys do).
    void Step(bool up);

signals:
    void stepped(bool up);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    bool bound_ = false;
    int lo_ = 0, hi_ = 0;
};

}  // namespace skenvara
