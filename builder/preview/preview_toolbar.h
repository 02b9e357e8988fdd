#pragma once
// The preview's small floating toolbar: a row of tool buttons in a frame that floats over the scene and
// that the user drags by its grip to wherever it hides the least.
#include <QFrame>
#include <QIcon>
#include <QPoint>
#include <QToolBar>

class QToolButton;

namespace skenvara {

class PreviewToolbar : public QFrame {
    Q_OBJECT
public:
    // The button images: Go, Step By Step, Pause, Stop, Sound, Exit, Keep Visible off, Keep Visible on.
    enum Image {
        kImageGo,
        kImageStep,
        kImagePause,
        kImageStop,
        kImageSound,
        kImageExit,
        kImagePin,
        kImagePinned
    };
    static constexpr int kImageCount = 8;

    explicit PreviewToolbar(QWidget* parent);

    QToolBar* bar() const { return bar_; }
    // The button that shows `action`, or null.
    QToolButton* button(QAction* action) const;
    static QIcon ImageIcon(Image image);

    // Moves the toolbar to `pos` (parent coordinates), kept wholly inside the parent where it fits.
    void MoveInside(QPoint pos);

signals:
    // The user dropped the toolbar at a new place.
    void moved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolBar* bar_;
    QPoint drag_offset_;
    bool dragging_ = false;
};

}  // namespace skenvara
