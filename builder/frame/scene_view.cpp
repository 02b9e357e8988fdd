#include "builder/frame/scene_view.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "builder/frame/command_icons.h"
#include "builder/frame/frame_prompts.h"
#include "builder/profile/builder_profile.h"
#include "engine/notifier.h"
#include "engine/scene_thread.h"

namespace skenvara {
namespace {

constexpr int kIconSize = kSmallImageSize;
// An indent unit is half an icon wide.
constexpr int kIndentStep = kIconSize / 2;
constexpr int kTextOffset = 3;

}  // namespace

int CQtFontHeights::TextHeight(const LogFont& font) {
    return QFontMetrics(QFontFromLogFont(font)).height();
}

QFont QFontFromLogFont(const LogFont& lf) {
    QFont font;
    const std::string face = lf.FaceName();
    if (!face.empty()) font.setFamily(QString::fromStdString(face));
    if (lf.height != 0) font.setPixelSize(std::clamp(std::abs(lf.height), 1, 500));
    if (lf.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight, 1, 1000)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strike_out != 0);
    return font;
}

QColor QColorFromColorRef(ColorRef colour) {
    return QColor::fromRgb(PixelFromColorRef(colour));
}

int CSceneListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(doc_.GetCommandList().size());
}

CCommand* CSceneListModel::CommandAt(int row) const {
    const CCommandList& list = doc_.GetCommandList();
    return row >= 0 && static_cast<size_t>(row) < list.size() ? list[static_cast<size_t>(row)] : nullptr;
}

QVariant CSceneListModel::data(const QModelIndex& index, int role) const {
    const CCommand* command = CommandAt(index.row());
    if (!command) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        std::string text;
        command->Describe(text);
        return QString::fromStdString(text);
    }
    if (role == Qt::DecorationRole) return SmallImage(kFirstCommandImage + command->GetType());
    return {};
}

QSize CSceneLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* model = static_cast<const CSceneListModel*>(index.model());
    const CCommand* command = model->CommandAt(index.row());
    if (!command) return QSize(kIconSize, std::max(kIconSize, options_.normal_line_height));
    const int height = std::max(kIconSize, options_.GetRowLineHeight(*command));
    const QFontMetrics fm(QFontFromLogFont(options_.GetRowFont(*command)));
    const int width = kIconSize + std::max(0, command->indent) * kIndentStep + kTextOffset +
                      fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + kTextOffset;
    return QSize(width, height);
}

void CSceneLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = static_cast<const CSceneListModel*>(index.model());
    const CCommand* command = model->CommandAt(index.row());
    if (!command) return;
    const QRect line = option.rect;
    const QRect text_area = line.adjusted(kIconSize, 0, 0, 0);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(text_area, selected ? pal.highlight() : pal.base());
    // The icon column keeps the window colour so that the icons stay readable on a selected line.
    painter->fillRect(QRect(line.left(), line.top(), kIconSize, line.height()), pal.base());
    const QIcon icon(SmallImage(kFirstCommandImage + command->GetType()));
    const QRect icon_rect(line.left(), line.top() + (line.height() - kIconSize) / 2, kIconSize, kIconSize);
    icon.paint(painter, icon_rect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);

    const QFont font = QFontFromLogFont(options_.GetRowFont(*command));
    painter->setFont(font);
    painter->setPen(selected ? pal.color(QPalette::HighlightedText)
                             : QColorFromColorRef(options_.GetRowColour(*command)));
    const int x = text_area.left() + std::max(0, command->indent) * kIndentStep + kTextOffset;
    const QRect text_rect(x, line.top(), std::max(0, text_area.right() - x), line.height());
    painter->drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(
            QPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(text_area.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

CSceneView::CSceneView(CSceneDoc& doc, QWidget* parent)
    : QListView(parent), doc_(doc), list_(doc), model_(doc) {
    setObjectName(QStringLiteral("scene"));
    CQtFontHeights heights;
    doc_.GetRegistry().GetOptions().CreateFonts(&heights);
    delegate_ = new CSceneLineDelegate(doc_.GetRegistry().GetOptions(), this);
    setItemDelegate(delegate_);
    setModel(&model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_) PullSelection();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!syncing_) PullSelection();
    });
}

CSceneView::~CSceneView() = default;

bool CSceneView::IsSelected(int line) const {
    return line >= 0 && line < GetCount() && list_.IsSelected(static_cast<size_t>(line));
}

void CSceneView::PushSelection() {
    syncing_ = true;
    QItemSelection selection;
    for (size_t line : list_.GetSelectedLines()) {
        const QModelIndex index = model_.index(static_cast<int>(line));
        selection.select(index, index);
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const QModelIndex caret = model_.index(list_.GetCaret());
    if (caret.isValid()) {
        selectionModel()->setCurrentIndex(caret, QItemSelectionModel::NoUpdate);
        scrollTo(caret);
    }
    syncing_ = false;
    viewport()->update();
    emit stateChanged();
}

void CSceneView::PullSelection() {
    list_.DeselectAll();
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (index.row() >= 0 && index.row() < GetCount())
            list_.SetSel(static_cast<size_t>(index.row()), true);
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid()) list_.SetCaret(current.row());
    emit stateChanged();
}

void CSceneView::AfterChange() {
    model_.Reset();
    PushSelection();
}

void CSceneView::SelectLines(const std::vector<size_t>& lines, int caret) {
    list_.DeselectAll();
    for (size_t line : lines)
        if (line < list_.GetCount()) list_.SetSel(line, true);
    if (caret >= 0 && caret < GetCount()) list_.SetCaret(caret);
    PushSelection();
}

void CSceneView::SelectAll() {
    for (size_t i = 0; i < list_.GetCount(); ++i) list_.SetSel(i, true);
    PushSelection();
}

QString CSceneView::LineText(int line) const {
    const CCommand* command = model_.CommandAt(line);
    if (!command) return {};
    std::string text(static_cast<size_t>(std::max(0, command->indent)), ' ');
    command->Describe(text);
    return QString::fromStdString(text);
}

void CSceneView::OnInitialUpdate() {
    list_.Refill();
    AfterChange();
}

size_t CSceneView::InsertCommand(std::unique_ptr<CCommand> command, bool add) {
    const size_t line = list_.InsertCommand(std::move(command), add);
    AfterChange();
    return line;
}

size_t CSceneView::InsertAfterSelection(std::unique_ptr<CCommand> command) {
    const std::vector<size_t> selected = list_.GetSelectedLines();
    if (selected.empty() || selected.back() + 1 >= list_.GetCount())
        return InsertCommand(std::move(command), true);
    list_.SetCaret(static_cast<int>(selected.back() + 1));
    return InsertCommand(std::move(command), false);
}

bool CSceneView::DeleteSelected(bool ask) {
    const bool deleted = list_.DeleteSelected(ask, [this](const std::string& question) {
        return FrameMessageBox(this, QString::fromStdString(question), MessageIcon::Question,
                               MessageButtons::YesNo);
    });
    if (deleted) AfterChange();
    return deleted;
}

void CSceneView::EditLine(int line) {
    CCommand* command = model_.CommandAt(line);
    if (!command) return;
    if (command->Edit(static_cast<QWidget*>(this)) != IDOK) return;
    doc_.SetModifiedFlag();
    // Other lines may name an edited picture or media object: redraw them all.
    model_.dataChanged(model_.index(0), model_.index(std::max(0, GetCount() - 1)));
    viewport()->update();
    emit stateChanged();
}

void CSceneView::Refresh() {
    list_.DeselectAll();
    list_.SetCaret(0);
    AfterChange();
}

void CSceneView::Indent() {
    list_.Indent();
    viewport()->update();
}

bool CSceneView::CheckScene() {
    if (list_.CheckScene()) return true;
    setFocus();
    PushSelection();
    return false;
}

void CSceneView::SetActivation(bool deactivate) {
    list_.SetActivation(deactivate);
    model_.Reset();
    PushSelection();
}

void CSceneView::ActivateAll() {
    list_.ActivateAll();
    model_.Reset();
    PushSelection();
}

bool CSceneView::DumpScene(const std::function<void()>& save) {
    std::string written, error;
    if (!list_.DumpScene(save, &written, &error)) {
        if (!error.empty())
            FrameMessageBox(this, QString::fromStdString(error), MessageIcon::Stop, MessageButtons::Ok);
        return false;
    }
    if (!written.empty()) OpenExternally(QString::fromStdString(written));
    return true;
}

void CSceneView::OptionsChanged() {
    const std::vector<size_t> selected = list_.GetSelectedLines();
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    CQtFontHeights heights;
    doc_.GetRegistry().GetOptions().CreateFonts(&heights);
    model_.Reset();
    list_.Indent();
    SelectLines(selected, selected.empty() ? list_.GetCaret() : static_cast<int>(selected.back()));
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void CSceneView::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QScrollBar* h = horizontalScrollBar();
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (GetCount() > 0) EditLine(GetCaret());
            return;
        case Qt::Key_Delete:
            DeleteSelected(true);
            return;
        case Qt::Key_Left:
            h->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Right:
            h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case Qt::Key_PageUp:
            if (ctrl) return h->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            if (ctrl) return h->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case Qt::Key_Home:
            if (ctrl) return h->triggerAction(QAbstractSlider::SliderToMinimum);
            break;
        case Qt::Key_End:
            if (ctrl) return h->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        default:
            break;
    }
    QListView::keyPressEvent(event);
}

void CSceneView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) EditLine(index.row());
    QListView::mouseDoubleClickEvent(event);
}

void CSceneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // A right click on a line outside the selection makes that line the selection.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && !IsSelected(index.row()))
            SelectLines({static_cast<size_t>(index.row())}, index.row());
        // The list's own handling of the right button would drop the selection on empty space.
        return;
    }
    QListView::mousePressEvent(event);
}

void CSceneView::contextMenuEvent(QContextMenuEvent* event) {
    if (context_actions_.isEmpty()) return;
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->pos() : QPoint(5, 5);
    QMenu menu(this);
    menu.addActions(context_actions_);
    menu.exec(viewport()->mapToGlobal(at));
}

uint32_t LoadOrMeasureCalibration(const std::string& signature, int measure_ms) {
    const QString settings = QStringLiteral("Settings");
    const QString stored = GetProfileString(settings, QStringLiteral("SysInfo"));
    const int times = GetProfileInt(settings, QStringLiteral("Times"), 0);
    if (times > 0 && stored.toStdString() == signature) return static_cast<uint32_t>(times);
    const uint32_t count = MeasureCalibrationCount(measure_ms);
    WriteProfileString(settings, QStringLiteral("SysInfo"), QString::fromStdString(signature));
    // The store keeps an int: a count beyond it is held at its largest value.
    WriteProfileInt(settings, QStringLiteral("Times"),
                    static_cast<int>(std::min<uint32_t>(count, INT32_MAX)));
    return count;
}

}  // namespace skenvara
