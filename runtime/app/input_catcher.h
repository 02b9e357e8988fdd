#pragma once
// Takes the keyboard (and the pointer) for a full-screen saver on a small window of its own that nothing
// makes anew: the toolkit replaces the saver window's native window when the first page's or movie's web
// view joins it, and the grabs go with the old one. A key pressed in that moment would reach whatever
// window has the focus; with the grabs here it reaches the saver.
#include <QWindow>
#include <functional>

namespace skenvara {

class InputCatcher : public QWindow {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(QKeyEvent*)> key;
        // Positions in screen coordinates.
        std::function<void(QPoint)> mouse_move;
        std::function<void()> button_down;
        std::function<void()> double_click;
    };

    // `pointer` false: only the keyboard is taken (pages and buttons that the user clicks keep the mouse).
    InputCatcher(bool pointer, Handlers handlers);
    ~InputCatcher() override;

    // Maps the window and takes the grabs; again after a failed try, any number of times.
    void Take();
    // Gives the grabs back and unmaps the window.
    void Release();

protected:
    // Keys, wherever they arrive.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The pointer's moves and buttons, which the grab brings here.
    bool event(QEvent* event) override;

private:
    bool pointer_;
    Handlers handlers_;
    bool taken_ = false;
};

}  // namespace skenvara
