#pragma once
// The splash window: the product picture with the build number for 2700 ms over the main window, which
// stays disabled meanwhile. Keys and clicks do not shorten it. When it closes, the main window is enabled
// again and the start-up dialogs are asked for.
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

namespace skenvara {

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 2700;

    // Whether the command line allows a splash window at all.
    static void EnableSplashScreen(bool enable);
    // Shows the splash over `parent` (nothing when splash windows are off or one is already shown).
    // `on_closed` runs once the splash is gone and `parent` is enabled again.
    static CSplashWnd* ShowSplashScreen(QWidget* parent, const QString& build_number,
                                        std::function<void()> on_closed = {});
    // Closes the splash window now, as its timer does.
    static void HideSplashScreen();
    // The splash window on screen, or null.
    static CSplashWnd* Current();

    ~CSplashWnd() override;

    QString BuildText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSplashWnd(QWidget* parent, const QString& build_number, std::function<void()> on_closed);

    QPixmap picture_;
    QString build_number_;
    std::function<void()> on_closed_;
};

}  // namespace skenvara
