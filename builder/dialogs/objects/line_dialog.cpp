/*
 * Edits a copy of a Line command: a width list of five rows, each drawn as the line itself in the
 * copy's current style and colour, a pen-style list, and Position and Colour buttons whose
 * sub-dialogs write back into the copy only when accepted. The open list's rows are painted by a
 * delegate and the closed box by a combo subclass, both through PaintWidthRow, so a change of
 * style or colour needs only a repaint of the two. The style goes into the copy as soon as it is
 * picked; the width goes in only on OK.
 */
#include "builder/dialogs/objects/line_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "builder/dialogs/common/colours_dialog.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/objects/line_position_dialog.h"

namespace skenvara {
namespace {

// Indexed by pen_style 0..4, in the same order as the Style list's entries.
constexpr Qt::PenStyle kPenStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                       Qt::DashDotDotLine};

// Width rows are drawn by the dialog, so that they always show its current style and colour.
class WidthRowDelegate : public QStyledItemDelegate {
public:
    explicit WidthRowDelegate(const CLineDlg* dialog) : QStyledItemDelegate(nullptr), dialog_(dialog) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only the row index and focus are passed on; selection and hover are not drawn.
        dialog_->PaintWidthRow(*painter, option.rect, index.row(), option.state & QStyle::State_HasFocus);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Every row gets the same height; the 100 is only a width hint.
        return QSize(100, CLineDlg::kRowHeight);
    }

private:
    const CLineDlg* dialog_;
};

// The closed list shows its selected row the same way.
class WidthCombo : public QComboBox {
public:
    WidthCombo(const CLineDlg* dialog, QWidget* parent) : QComboBox(parent), dialog_(dialog) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        QPainter painter(this);
        // Leaves 3 pixels on the left and 22 on the right so the drop-down arrow stays clear, and
        // centres a row of kRowHeight vertically; e.g. a box 21 pixels high gives a top inset of
        // (21 - 15) / 2 = 3.
        const QRect r = rect().adjusted(3, (height() - CLineDlg::kRowHeight) / 2, -22, 0);
        dialog_->PaintWidthRow(painter, QRect(r.topLeft(), QSize(r.width(), CLineDlg::kRowHeight)),
                               currentIndex(), false);
    }

private:
    const CLineDlg* dialog_;
};

}  // namespace

CLineDlg::CLineDlg(BuilderServices& services, const CLine& line, QWidget* parent)
    : CommandDialog(line, parent),
      services_(services),
      width_(new WidthCombo(this, this)),
      style_(new QComboBox(this)),
      position_(new QPushButton(tr("&Position..."), this)),
      colour_(new QPushButton(tr("&Colour..."), this)) {
    line_.CopyFrom(line);
    // The delegate is made without a parent and then given the combo as parent, so the combo owns
    // and deletes it.
    auto* delegate = new WidthRowDelegate(this);
    delegate->setParent(width_);
    width_->setItemDelegate(delegate);
    // The items carry no text: the delegate draws each one from its index, row i being a pen i + 1
    // pixels wide.
    for (int i = 0; i < kWidthRows; ++i) width_->addItem(QString());
    style_->addItems({tr("Solid"), tr("Dash"), tr("Dot"), tr("DashDot"), tr("DashDotDot")});

    auto* grid = new QGridLayout;
    auto* width_label = new QLabel(tr("&Width"), this);
    width_label->setBuddy(width_);
    auto* style_label = new QLabel(tr("&Style"), this);
    style_label->setBuddy(style_);
    grid->addWidget(width_label, 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(style_label, 1, 0);
    grid->addWidget(style_, 1, 1);
    grid->addWidget(position_, 0, 2);
    grid->addWidget(colour_, 1, 2);
    content()->addLayout(grid);
    AddCommentButton(&line_.label);

    // A style or width out of range falls back to the first row; e.g. a stored width of 9 shows as
    // 1 pixel and is saved as 1 on OK.
    style_->setCurrentIndex(line_.pen_style >= 0 && line_.pen_style < 5 ? line_.pen_style : 0);
    width_->setCurrentIndex(line_.width >= 1 && line_.width <= kWidthRows ? line_.width - 1 : 0);
    // Called once by hand because the width signal is connected only below, after the initial
    // index is set.
    ApplyWidthRule();
    SetCaption(line_.label.text);

    // The closed box and the open list's viewport are both repainted so that every width row shows
    // the new style at once.
    connect(style_, &QComboBox::currentIndexChanged, this, [this](int row) {
        line_.pen_style = row;
        width_->update();
        width_->view()->viewport()->update();
    });
    connect(width_, &QComboBox::currentIndexChanged, this, &CLineDlg::ApplyWidthRule);
    connect(position_, &QPushButton::clicked, this, &CLineDlg::EditPosition);
    connect(colour_, &QPushButton::clicked, this, &CLineDlg::EditColour);
}

void CLineDlg::ApplyWidthRule() {
    // Wider pens draw solid lines only, so the style is offered for the one-pixel width alone.
    style_->setEnabled(width_->currentIndex() == 0);
}

void CLineDlg::PaintWidthRow(QPainter& painter, const QRect& rect, int row, bool focused) const {
    painter.save();
    painter.fillRect(rect, palette().color(QPalette::Base));
    // Checked again here since the style is stored straight from the list's row.
    const int style = line_.pen_style >= 0 && line_.pen_style < 5 ? line_.pen_style : 0;
    const ColorRef c = line_.colour.colour;
    // Row 0 draws a 1-pixel pen, row 4 a 5-pixel one; the flat cap keeps the ends at the drawn
    // endpoints.
    QPen pen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), row + 1, kPenStyles[style], Qt::FlatCap);
    painter.setPen(pen);
    const int y = rect.top() + rect.height() / 2;
    painter.drawLine(rect.left() + 8, y, rect.right() - 8, y);
    if (focused) {
        // The focus frame is a one-pixel rectangle inset just inside the row.
        painter.setPen(QPen(QColor(255, 0, 255), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
    }
    painter.restore();
}

QImage CLineDlg::RenderWidthRow(int row, int width, bool focused) const {
    // The image needs no alpha, since PaintWidthRow fills the whole rect with the base colour
    // first.
    QImage image(width, kRowHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintWidthRow(painter, image.rect(), row, focused);
    return image;
}

void CLineDlg::EditPosition() {
    // The sub-dialog works on its own copy of the display record; only an accepted result replaces
    // the line's.
    CLinePositionDlg dialog(line_.display, owner(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    line_.display.CopyFrom(dialog.display());
    RestoreDefaultButton(position_, ok_button());
}

void CLineDlg::EditColour() {
    CColoursDlg dialog(services_, line_.colour, owner(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    line_.colour.CopyFrom(dialog.colour());
    // The width rows are drawn in the line's colour, so both views are repainted after it changes.
    width_->update();
    width_->view()->viewport()->update();
    RestoreDefaultButton(colour_, ok_button());
}

bool CLineDlg::Commit() {
    // Maps the row back to pixels: row 0 is width 1, row 4 width 5.
    line_.width = width_->currentIndex() + 1;
    return true;
}

}  // namespace skenvara
