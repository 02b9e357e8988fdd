/*
 * Finds text that a window's widgets cannot show whole, and windows or widgets sized or placed
 * against their screen and layouts; each fault is one readable string, and an empty list means
 * none was found. TextsThatDoNotFit checks the title, then hands each visible widget of the window
 * to at most one Checker method chosen by type. Each method works out the size its text needs from
 * font metrics, a text document or the style, and its room from the style's rectangles; Fit then
 * compares the two after Visible has clipped the room by the parents. PlacementFaults checks the
 * frame against the screen's available area and every enabled layout against its minimum size.
 */
#include "tests/support/text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace skenvara::test {
namespace {

// Whether `w` is the contents of a scroll area, which scrolls what its viewport does not show into view.
bool IsScrolledContents(const QWidget* w) {
    const QWidget* viewport = w->parentWidget();
    const auto* area = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == w;
}

// The part of `local` (in w's coordinates) that shows: each parent up to the window (or up to the contents
// of a scroll area) clips it.
QRect Visible(const QWidget* w, QRect local) {
    // Each step moves the rectangle into the parent's coordinates and cuts it to the parent; the
    // summed offsets bring it back. A label at x 10 in a 100-wide parent, with room 120 wide,
    // keeps 10..99 there, so 90 wide. A window passed in is returned unclipped.
    QRect r = local;
    QPoint offset(0, 0);
    for (const QWidget* p = w; !p->isWindow() && !IsScrolledContents(p) && p->parentWidget();
         p = p->parentWidget()) {
        offset += p->pos();
        r = r.translated(p->pos()) & p->parentWidget()->rect();
    }
    return r.translated(-offset);
}

QString Extent(const QRect& r) {
    // Geometry notation such as 200x100+0+30; a negative coordinate brings its own minus sign, so
    // the plus is left out: 200x100-5+30.
    return QStringLiteral("%1x%2%3%4%5%6")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x() < 0 ? "" : "+")
        .arg(r.x())
        .arg(r.y() < 0 ? "" : "+")
        .arg(r.y());
}

// The class name, the object name after '#' when one is set, and the text quoted, so that a fault
// points at one widget.
QString Describe(const QWidget* w, const QString& text) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += '#' + w->objectName();
    return name + " '" + text + "'";
}

// Holds only the fault list it appends to; each method checks one kind of widget and returns
// without a fault when the text is empty.
class Checker {
public:
    explicit Checker(QStringList* faults) : faults_(faults) {}

    // `needed` must show whole inside `room` (w's coordinates), after the parents' clipping.
    void Fit(const QWidget* w, const QString& text, QSize needed, QRect room) {
        const QRect shown = Visible(w, room);
        // Only sizes are compared, not where the text sits: the clipped room must be at least as
        // wide and as tall as the text.
        if (shown.width() >= needed.width() && shown.height() >= needed.height()) return;
        faults_->append(QStringLiteral("%1: needs %2x%3, has %4x%5")
                            .arg(Describe(w, text))
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(shown.width())
                            .arg(shown.height()));
    }

    void Label(const QLabel* label) {
        if (label->text().isEmpty()) return;
        const QFontMetrics fm = label->fontMetrics();
        const int m = label->margin();
        // The text lies inside the contents rectangle less the label's margin on every side.
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        QSize needed;
        if (label->wordWrap()) {
            // Wrapped text needs its longest word across and all its lines down.
            int word = 0;
            const QString plain =
                rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
            for (const QString& part :
                 plain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                word = std::max(word, fm.horizontalAdvance(part));
            // A wrapped line breaks between words, never inside one. heightForWidth gives the
            // label's whole height at its width; taking off what the label spends outside room
            // (height minus room height) leaves the text's own height. Example: 60 - 50 + 40 = 50
            // against a room 40 high is a fault.
            needed = QSize(word, label->heightForWidth(label->width()) - label->height() + room.height());
        } else if (rich) {
            // A zero document margin and the label's font make idealWidth the width of the longest
            // unbroken line as the label draws it.
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(label->text());
            needed =
                QSize(static_cast<int>(std::ceil(doc.idealWidth())), static_cast<int>(doc.size().height()));
        } else {
            // A label shows a mnemonic only when it has a buddy; then the marking ampersand takes
            // no width.
            needed = fm.size(label->buddy() ? Qt::TextShowMnemonic : 0, label->text());
        }
        Fit(label, label->text(), needed, room);
    }

    void Button(const QAbstractButton* button) {
        if (button->text().isEmpty()) return;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement contents;
        // Each kind of button lays its text in a different style sub-element, so the room comes
        // from the matching one.
        if (qobject_cast<const QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        else if (qobject_cast<const QPushButton*>(button))
            contents = QStyle::SE_PushButtonContents;
        else
            return;  // tool buttons show pictures
        const QRect room = button->style()->subElementRect(contents, &opt, button);
        QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        // An icon stands before the text with a four-pixel gap.
        if (!button->icon().isNull()) needed.rwidth() += button->iconSize().width() + 4;
        Fit(button, button->text(), needed, room);
    }

    void GroupTitle(const QGroupBox* box) {
        if (box->title().isEmpty()) return;
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (box->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (box->isFlat()) opt.features |= QStyleOptionFrame::Flat;
        opt.textAlignment = box->alignment();
        // The style sizes the title's rectangle from the text: it fits when it lies inside the box.
        const QRect title =
            box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        // Parts of the title's rectangle outside the box, or cut by a parent, make the clipped
        // room smaller than the title.
        Fit(box, box->title(), title.size(), box->rect() & title);
    }

    void Placeholder(const QLineEdit* edit) {
        if (edit->placeholderText().isEmpty()) return;
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        // The frame width changes where the style puts the contents, so it is zero for a frameless
        // edit.
        opt.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        const QMargins text = edit->textMargins();
        // The line edit keeps two pixels free on either side of its text.
        const QRect room = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                               .adjusted(text.left() + 2, text.top(), -text.right() - 2, -text.bottom());
        Fit(edit, edit->placeholderText(), edit->fontMetrics().size(0, edit->placeholderText()), room);
    }

    void ComboItems(const QComboBox* combo) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        opt.subControls = QStyle::SC_All;
        // The label is drawn one pixel in from either side of the edit field.
        const QRect room =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                .adjusted(1, 0, -1, 0);
        // Every item is checked, not only the current one, because any item may be chosen into the
        // field; an empty combo yields no faults.
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            QSize needed = combo->fontMetrics().size(0, text);
            if (!combo->itemIcon(i).isNull()) needed.rwidth() += combo->iconSize().width() + 4;
            Fit(combo, text, needed, room);
        }
    }

    void TreeItems(const QTreeWidget* tree) {
        const QWidget* viewport = tree->viewport();
        // The item iterator takes a non-const tree; it only reads here.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
            const QTreeWidgetItem* item = *it;
            // visualRect is in viewport coordinates; collapsed or hidden rows give nothing to
            // check.
            const QRect cell = tree->visualRect(tree->indexFromItem(item, 0));
            if (cell.isEmpty() || item->isHidden()) continue;
            // A row scrolled above or below the view is not cut: scrolling shows it.
            if (cell.bottom() < 0 || cell.top() >= viewport->height()) continue;
            const QString text = item->text(0);
            // The delegate keeps a few pixels before and after the text and beside the icon.
            QSize needed = tree->fontMetrics().size(0, text) + QSize(6, 0);
            if (!item->icon(0).isNull()) needed.rwidth() += tree->iconSize().width() + 4;
            // Only column 0 and only width are checked; a row cut by the viewport's side is a
            // fault, as there is no horizontal scroll allowance.
            const QRect shown = Visible(viewport, viewport->rect() & cell);
            if (shown.width() < needed.width())
                faults_->append(QStringLiteral("%1: needs %2, has %3")
                                    .arg(Describe(tree, text))
                                    .arg(needed.width())
                                    .arg(shown.width()));
        }
    }

private:
    QStringList* faults_;
};

}  // namespace

QStringList TextsThatDoNotFit(const QWidget* window) {
    QStringList faults;
    Checker check(&faults);
    // A window as wide as its screen lets can show no wider a title.
    const bool screen_wide =
        window->screen() && window->frameGeometry().width() >= window->screen()->availableGeometry().width();
    if (!window->windowTitle().isEmpty() && !screen_wide) {
        QFont bold = window->font();
        bold.setBold(true);
        // The title is measured bold and kTitleBarChrome is added, then compared with the window's
        // own width, not its frame.
        const int needed = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kTitleBarChrome;
        if (window->width() < needed)
            faults.append(QStringLiteral("title '%1': needs %2, window is %3")
                              .arg(window->windowTitle())
                              .arg(needed)
                              .arg(window->width()));
    }
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Hidden widgets and those of child windows are skipped; a child window is checked on its
        // own.
        if (!w->isVisibleTo(window) || w->window() != window) continue;
        // The chain stops at the first matching type, so a widget deriving from two checked
        // classes is checked once, as the earlier one.
        if (const auto* label = qobject_cast<const QLabel*>(w))
            check.Label(label);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            check.Button(button);
        else if (const auto* box = qobject_cast<const QGroupBox*>(w))
            check.GroupTitle(box);
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            check.Placeholder(edit);
        else if (const auto* combo = qobject_cast<const QComboBox*>(w))
            check.ComboItems(combo);
        else if (const auto* tree = qobject_cast<const QTreeWidget*>(w))
            check.TreeItems(tree);
    }
    return faults;
}

QStringList PlacementFaults(const QWidget* window) {
    QStringList faults;
    if (const QScreen* screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        // The whole frame, decorations included, must lie inside the screen's available area.
        if (!area.contains(window->frameGeometry()))
            faults.append(QStringLiteral("window %1 leaves the screen's area %2")
                              .arg(Extent(window->frameGeometry()), Extent(area)));
    }
    // The window heads the list because its own layout is checked like any child's.
    QList<const QWidget*> widgets{window};
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && w->window() == window) widgets.append(w);
    for (const QWidget* w : widgets) {
        const QLayout* layout = w->layout();
        if (!layout || !layout->isEnabled()) continue;
        // totalMinimumSize includes the layout's margins, so it is comparable with the widget's
        // full size; a widget with no layout or a disabled one is skipped.
        const QSize least = layout->totalMinimumSize();
        if (w->width() < least.width() || w->height() < least.height())
            faults.append(QStringLiteral("%1 is %2x%3, its layout needs at least %4x%5")
                              .arg(Describe(w, w->windowTitle()))
                              .arg(w->width())
                              .arg(w->height())
                              .arg(least.width())
                              .arg(least.height()));
    }
    return faults;
}

}  // namespace skenvara::test
