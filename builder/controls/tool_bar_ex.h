#pragma once
// The toolbar of the main frame and the preview frame. Docked upright, it leaves a little more room per
// separator than the toolkit does, so that the groups of large buttons stay apart.
#include <QToolBar>

namespace skenvara {

class CToolBarEx : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kVerticalSeparatorExtra = 3;

    explicit CToolBarEx(const QString& title, QWidget* parent = nullptr);

    int SeparatorCount() const;
    QSize sizeHint() const override;
};

}  // namespace skenvara
