/*
 * Holds the shared state and painting of the two self-drawn progress bars. The setters store
 * range, step, position and caption, Fraction turns the position into a share of the range, and
 * paintEvent fills the bar and the rest in one pass. SetPos repaints only when the filled pixel
 * length changes, tracked in last_bar_extent_, which resizeEvent resets. The subclasses supply
 * colours and orientation through the virtual hooks, and CProgressBarEx falls back to the palette
 * for any colour left invalid.
 */
#include "builder/controls/progress_bars.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace skenvara {

ProgressBase::ProgressBase(QWidget* parent) : QWidget(parent) {
    // The bar paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Neither repaints nor resets last_bar_extent_, so a new range shows at the next paint or the next
// SetPos whose filled length differs.
void ProgressBase::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
}

int ProgressBase::SetStep(int step) {
    return std::exchange(step_, step);
}

int ProgressBase::StepIt() {
    return SetPos(position_ + step_);
}

int ProgressBase::SetPos(int position) {
    // Pixel lengths are compared, not positions: on a 200-pixel bar over 0..1000, positions 500 to
    // 504 all fill 100 pixels, so only the first of them repaints.
    const int old = std::exchange(position_, position);
    const int extent = BarExtent(Length());
    if (extent != last_bar_extent_) {
        last_bar_extent_ = extent;
        repaint();
    }
    return old;
}

void ProgressBase::SetText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    repaint();
}

void ProgressBase::SetShowText(bool show) {
    if (show == show_text_) return;
    show_text_ = show;
    repaint();
}

double ProgressBase::Fraction() const {
    if (lower_ >= upper_) return 0.0;
    // In 64 bits: the span of two extreme ints does not fit in an int.
    const double span = static_cast<double>(int64_t{upper_} - lower_);
    const double done = static_cast<double>(int64_t{position_} - lower_);
    return std::clamp(done / span, 0.0, 1.0);
}

int ProgressBase::BarExtent(int extent) const {
    // Truncates toward zero: 99.9% of a 200-pixel bar draws 199 pixels, and the bar is full only
    // at the upper end.
    return static_cast<int>(Fraction() * extent);
}

QString ProgressBase::DisplayText() const {
    if (!text_.isEmpty()) return text_;
    // The percentage truncates too, so 999 of 1000 shows 99%, never a rounded-up 100%.
    return QStringLiteral("%1%").arg(static_cast<int>(Fraction() * 100.0));
}

void ProgressBase::resizeEvent(QResizeEvent* event) {
    // The filled length for the new size has not been drawn yet, so the next SetPos must repaint
    // whatever its value.
    last_bar_extent_ = -1;
    QWidget::resizeEvent(event);
}

void ProgressBase::paintEvent(QPaintEvent*) {
    // An empty range has no bar to show: the area stays as it is.
    if (lower_ >= upper_) return;
    ++paint_count_;
    QPainter painter(this);
    const QRect all = rect();
    const int filled = BarExtent(Length());
    QRect bar, rest;
    if (IsVertical()) {
        // Upright, the bar grows up from the bottom edge and the rest is the top part.
        bar = QRect(0, height() - filled, width(), filled);
        rest = QRect(0, 0, width(), height() - filled);
    } else {
        bar = QRect(0, 0, filled, height());
        rest = QRect(filled, 0, width() - filled, height());
    }
    painter.fillRect(bar, BarColour());
    painter.fillRect(rest, BackgroundColour());
    if (!show_text_ || IsVertical()) return;
    const QString text = DisplayText();
    painter.setFont(font());
    // The text is drawn twice over the whole area, clipped first to the bar and then to the rest,
    // so a character straddling the edge changes colour exactly there.
    painter.setClipRect(bar);
    painter.setPen(TextOverBar());
    painter.drawText(all, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.setClipRect(rest);
    painter.setPen(TextOverBackground());
    painter.drawText(all, Qt::AlignCenter | Qt::TextSingleLine, text);
}

QColor CProgressCtrlEx::BarColour() const {
    return palette().color(QPalette::Highlight);
}

QColor CProgressCtrlEx::BackgroundColour() const {
    return palette().color(QPalette::Base);
}

QColor CProgressBarEx::SetBarColour(const QColor& colour) {
    const QColor old = std::exchange(bar_colour_, colour);
    update();
    return old;
}

QColor CProgressBarEx::SetBackgroundColour(const QColor& colour) {
    const QColor old = std::exchange(background_colour_, colour);
    update();
    return old;
}

void CProgressBarEx::SetVertical(bool vertical) {
    vertical_ = vertical;
    update();
}

QColor CProgressBarEx::BarColour() const {
    // An invalid colour, the default, follows the palette and so tracks palette changes.
    return bar_colour_.isValid() ? bar_colour_ : palette().color(QPalette::Highlight);
}

QColor CProgressBarEx::BackgroundColour() const {
    return background_colour_.isValid() ? background_colour_ : palette().color(QPalette::Base);
}

// Each part's text takes the other part's colour, so it stands out from what lies beneath.
QColor CProgressBarEx::TextOverBar() const {
    return BackgroundColour();
}

QColor CProgressBarEx::TextOverBackground() const {
    return BarColour();
}

}  // namespace skenvara
