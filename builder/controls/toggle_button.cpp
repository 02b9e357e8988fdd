/*
 * Paints CToggleButton wholly by hand with a bold caption, as a sunken panel while pressed or
 * while a toggle button is checked. The default frame and toggle mode exclude each other:
 * SetToggle clears default_, and SetDefault refuses it for a toggle button. sizeHint measures in
 * the same bold font that paintEvent draws with.
 */
#include "builder/controls/toggle_button.h"

#include <qdrawutil.h>
#include <QFocusEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace skenvara {
namespace {

QFont ButtonFont(const QFont& base) {
    QFont f = base;
    f.setBold(true);
    return f;
}

}  // namespace

CToggleButton::CToggleButton(const QString& text, bool toggle, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    SetToggle(toggle);
    setFocusPolicy(Qt::StrongFocus);
}

void CToggleButton::SetToggle(bool toggle) {
    setCheckable(toggle);
    if (toggle) default_ = false;
    update();
}

void CToggleButton::SetDefault(bool is_default) {
    default_ = is_default && !IsToggle();
    update();
}

QSize CToggleButton::sizeHint() const {
    QString caption = text();
    // An ampersand marks a mnemonic and is not drawn, so it must not widen the hint; the 16 and 10
    // pixels leave room for the shading and the focus frame.
    caption.remove('&');
    const QFontMetrics fm(ButtonFont(font()));
    return QSize(fm.horizontalAdvance(caption) + 16, fm.height() + 10);
}

void CToggleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    const QPalette& pal = palette();
    p.fillRect(r, pal.button());
    // A disabled button draws flat, in the normal font, with no default frame and no focus frame.
    if (!isEnabled()) {
        qDrawShadePanel(&p, r, pal, false, 1);
        p.setPen(pal.color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
        return;
    }
    if (default_) {
        // The default button's black frame surrounds its normal face.
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    const bool sunken = isDown() || (IsToggle() && isChecked());
    qDrawShadePanel(&p, r, pal, sunken, 2);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Inset by 3 pixels so that the focus frame lies inside the 2-pixel shading.
        focus.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
    p.setFont(ButtonFont(font()));
    p.setPen(pal.color(QPalette::ButtonText));
    // Shifting the text one pixel right and down while sunken makes the face look pressed in.
    const QRect text_rect = sunken ? r.translated(1, 1) : r;
    p.drawText(text_rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

void CToggleButton::focusOutEvent(QFocusEvent* event) {
    // A press that loses the focus half-way ends there, without a click.
    if (isDown()) setDown(false);
    QAbstractButton::focusOutEvent(event);
    // Repaints so that the focus frame disappears.
    update();
}

}  // namespace skenvara
