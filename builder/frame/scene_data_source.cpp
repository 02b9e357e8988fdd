#include "builder/frame/scene_data_source.h"

#include "builder/core/scene_payload.h"

namespace skenvara {

QStringList CSceneDataSource::formats() const {
    return {QString::fromLatin1(kMoveSceneFormat), QString::fromLatin1(kLinkSceneFormat),
            QString::fromLatin1(kCopySceneFormat)};
}

bool CSceneDataSource::hasFormat(const QString& format) const {
    return formats().contains(format);
}

QVariant CSceneDataSource::retrieveData(const QString& format, QMetaType) const {
    if (!hasFormat(format) || !renderer_) return {};
    ++renders_;
    const ByteBuffer bytes = renderer_(format);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace skenvara
