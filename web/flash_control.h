#pragma once
// The Flash control as a program's windows see it: a view that plays one movie, made by MakeFlashControl
// (make_web_hosts.h). The builder reaches it through this interface only, so that it can take the web
// engine from the module it loads when a movie is first previewed instead of linking it.
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace skenvara {

struct FlashMetadata {
    int width = 0, height = 0;
    double frame_rate = 0;
    int frames = 0;
};

class FlashControl {
public:
    // The control's view, which Create makes a child of its parent: the parent owns and deletes it.
    virtual QWidget* widget() = 0;
    // Makes the view a child of `parent` at `rect`; false when Ruffle is missing or the web engine cannot
    // run in this process (web_engine_refusal.h).
    virtual bool Create(const QRect& rect, QWidget* parent) = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetMovie(const QString& path) = 0;
    virtual void SetMenu(bool on) = 0;
    // Loads the movie and plays it.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual const FlashMetadata& metadata() const = 0;
    // Called on the GUI thread each time the movie has been read (its size, rate and frame count known).
    virtual void OnMovieRead(std::function<void()> handler) = 0;

protected:
    ~FlashControl() = default;
};

}  // namespace skenvara
