#pragma once
// What a drag from the scene list offers: copies of the dragged lines, their positions for a move and the
// drag's serial for a link, each rendered only when a drop target asks for it. The serial names one drag
// of one list; moves and links are taken only by the list whose current drag carries it.
#include <QMimeData>
#include <functional>

#include "platform/byte_buffer.h"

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

}  // namespace skenvara
