#pragma once
// A list of one column of a given width. It asks for that width, and on a small screen gives way (its
// lines scroll sideways) rather than push the controls beside it off the window, as a least width would.
#include <QListWidget>

namespace skenvara {

class ColumnListWidget : public QListWidget {
public:
    ColumnListWidget(int column_width, QWidget* parent) : QListWidget(parent), column_width_(column_width) {}

    QSize sizeHint() const override { return {column_width_, QListWidget::sizeHint().height()}; }

private:
    int column_width_;
};

}  // namespace skenvara
