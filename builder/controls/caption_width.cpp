#include "builder/controls/caption_width.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace skenvara {

void KeepCaptionWhole(QWidget* window) {
    // Title bars draw their caption in a bold face of about the dialog font's size.
    QFont title_font = window->font();
    title_font.setBold(true);
    window->setMinimumWidth(
        std::max(window->minimumWidth(),
                 QFontMetrics(title_font).horizontalAdvance(window->windowTitle()) + kTitleBarExtra));
}

}  // namespace skenvara
