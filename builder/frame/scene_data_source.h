#pragma once
// What a drag from the scene list offers: copies of the dragged lines, their positions for a move and the
// drag's serial for a link, each rendered only when a drop target asks for it. The serial names one drag
// of one list; moves and links are taken only by the list whose current drag carries it.
#include <QMimeData>
#include <QPixmap>
#include <functional>

#include "platform/byte_buffer.h"

class QDrag;

namespace skenvara {

class CSceneDataSource : public QMimeData {
    Q_OBJECT
public:
    // Renders the payload of one of the three format names.
    using Renderer = std::function<ByteBuffer(const QString& format)>;
    CSceneDataSource(uint32_t serial, Renderer renderer) : serial_(serial), renderer_(std::move(renderer)) {}

    uint32_t serial() const { return serial_; }
    bool hasFormat(const QString& format) const override;
    QStringList formats() const override;
    // How many payloads were rendered (each format at most once per drop).
    int renders() const { return renders_; }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override;

private:
    uint32_t serial_;
    Renderer renderer_;
    mutable int renders_ = 0;
};

// The cursors of a drag of scene lines: an arrow with a badge that says what a drop does there. Move and
// copy show one line or a stack of lines, as one or several lines are dragged; link shows two rings; a
// place that takes nothing shows a barred circle.
class CSceneDropSource {
public:
    // The arrow's tip lies at the picture's centre, where the toolkit puts a picture cursor's hot spot.
    static constexpr int kCursorSize = 44;

    explicit CSceneDropSource(bool single) : single_(single) {}
    bool single() const { return single_; }
    // The cursor for a drop action (Qt::IgnoreAction: nothing can be dropped).
    QPixmap Cursor(Qt::DropAction action) const;
    // Gives the drag these cursors in place of the desktop's own.
    void GiveFeedback(QDrag& drag) const;

private:
    bool single_;
};

}  // namespace skenvara
