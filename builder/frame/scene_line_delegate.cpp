/*
 * Paints and sizes the rows of the scene list. Fit places the description after the icon column
 * and the indent, then lets FitTextToWidth shift or cut it, using the row font's widths. sizeHint
 * and paint both go through Fit, so a row's reported width matches what is drawn. Colours come
 * from an optional look source for each row, and otherwise from the selection state.
 */
#include "builder/frame/scene_line_delegate.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <algorithm>

#include "builder/controls/qt_font_colour.h"
#include "builder/frame/command_icons.h"
#include "builder/frame/scene_list_model.h"
#include "platform/util/text_measure.h"

namespace skenvara {
namespace {

constexpr int kIconSize = kSmallImageSize;
// An indent unit is half an icon wide.
constexpr int kIndentStep = kIconSize / 2;
constexpr int kTextOffset = 3;

// The row font's widths for the fitting rule.
class RowMeasurer : public ITextMeasurer {
public:
    explicit RowMeasurer(const QFont& font) : metrics_(font) {}
    // Widths are Qt's horizontal advance of the UTF-8 text in the row font.
    int TextWidth(std::string_view text) const override {
        return metrics_.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    // The line height is the bounding height of a "W" in the row font.
    int LineHeight() const override { return metrics_.boundingRect(QLatin1Char('W')).height(); }

private:
    QFontMetrics metrics_;
};

}  // namespace

SceneLineDelegate::FittedText SceneLineDelegate::Fit(const CCommand& command,
                                                     const QString& description) const {
    const RowMeasurer measurer(QFontFromLogFont(options_.GetRowFont(command)));
    // The start is the icon width, plus the indent times half an icon, plus 3; a negative indent
    // counts as zero.
    int x = kIconSize + std::max(0, command.indent) * kIndentStep + kTextOffset;
    std::string text = description.toStdString();
    // FitTextToWidth may change both the text and x, measuring with the row font.
    FitTextToWidth(measurer, &text, &x);
    return {x, QString::fromStdString(text)};
}

QSize SceneLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* model = static_cast<const SceneListModel*>(index.model());
    const CCommand* command = model->CommandAt(index.row());
    // A row without a command is still at least as tall as the icon and the normal line height.
    if (!command) return QSize(kIconSize, std::max(kIconSize, options_.normal_line_height));
    const int height = std::max(kIconSize, options_.GetRowLineHeight(*command));
    const QFontMetrics fm(QFontFromLogFont(options_.GetRowFont(*command)));
    const FittedText fitted = Fit(*command, index.data(Qt::DisplayRole).toString());
    // The width is the fitted start, plus the fitted text's advance, plus a 3-pixel margin.
    return QSize(fitted.x + fm.horizontalAdvance(fitted.text) + kTextOffset, height);
}

void SceneLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto* model = static_cast<const SceneListModel*>(index.model());
    const CCommand* command = model->CommandAt(index.row());
    if (!command) return;
    const QRect line = option.rect;
    const QRect text_area = line.adjusted(kIconSize, 0, 0, 0);
    const bool selected = option.state & QStyle::State_Selected;
    // Without a look source, the row's selection alone decides the look.
    const LineLook look =
        look_ ? look_(index.row())
              : LineLook{selected ? LineBackground::Highlight : LineBackground::Window,
                         selected ? LineText::HighlightText : LineText::Kind, selected, false};
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(text_area, look.background == LineBackground::Highlight ? pal.highlight() : pal.base());
    // The icon column keeps the window colour so that the icons stay readable on a selected line.
    painter->fillRect(QRect(line.left(), line.top(), kIconSize, line.height()), pal.base());
    // The icon is chosen as the first command image plus the command's type, and is centred
    // vertically in the icon column.
    const QIcon icon(SmallImage(kFirstCommandImage + command->GetType()));
    const QRect icon_rect(line.left(), line.top() + (line.height() - kIconSize) / 2, kIconSize, kIconSize);
    icon.paint(painter, icon_rect, Qt::AlignCenter, look.selected_icon ? QIcon::Selected : QIcon::Normal);
    const QFont font = QFontFromLogFont(options_.GetRowFont(*command));
    painter->setFont(font);
    // The text is drawn in the highlighted-text colour, the options' drag colour, or the command's
    // own row colour.
    painter->setPen(look.text == LineText::HighlightText ? pal.color(QPalette::HighlightedText)
                    : look.text == LineText::DragColour
                        ? QColorFromColorRef(options_.drag_colour)
                        : QColorFromColorRef(options_.GetRowColour(*command)));
    // A shifted look moves the text one pixel right and one pixel down.
    const int shift = look.shifted ? 1 : 0;
    const FittedText fitted = Fit(*command, index.data(Qt::DisplayRole).toString());
    const int x = line.left() + fitted.x + shift;
    // The text box runs to the text area's right edge; its width is never negative.
    const QRect text_rect(x, line.top() + shift, std::max(0, text_area.right() - x), line.height());
    painter->drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, fitted.text);
    // Focus draws a dotted frame around the text area only, in a colour that shows on both
    // selected and plain backgrounds.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(
            QPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(text_area.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

}  // namespace skenvara
