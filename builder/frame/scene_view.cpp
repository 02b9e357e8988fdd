/*
 * The scene list widget: a list view over SceneListModel whose lines are drawn by a delegate that
 * asks the view for each line's look. Two selections are kept in step: the SceneList's, which
 * every edit goes through, and the view's selection model. After an edit AfterChange resets the
 * model and PushSelection copies the list's selection into the view, while user clicks flow back
 * through PullSelection, with syncing_ stopping each copy from echoing. Drags start by hand from
 * the mouse handlers and render their data lazily while the list still matches its snapshot. Drops
 * pass through enter, move, leave and drop handlers that track a target line, auto-scroll and end
 * in ApplyDrop.
 */
#include "builder/frame/scene_view.h"

#include <QBitmap>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "builder/controls/frame_prompts.h"
#include "builder/controls/qt_font_colour.h"
#include "builder/frame/command_icons.h"
#include "builder/frame/qt_font_heights.h"
#include "builder/frame/scene_data_source.h"
#include "builder/frame/scene_line_delegate.h"
#include "builder/options/options_dlg.h"
#include "engine/base/notifier.h"

namespace skenvara {

namespace {

// The list's delegate, without the focus rectangle while a drag runs: the rectangle would be drawn and
// erased line by line as the drop-target line follows the cursor.
class DragAwareLineDelegate : public SceneLineDelegate {
public:
    // Keeps the view so that each paint reads the drag state as it is at that moment.
    DragAwareLineDelegate(const CBuilderOptions& options, CSceneView* view)
        : SceneLineDelegate(options, view), view_(*view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem look(option);
        // Only the copy loses the focus flag, so the option passed in stays as the caller gave it.
        if (!view_.FocusRectShown()) look.state &= ~QStyle::State_HasFocus;
        SceneLineDelegate::paint(painter, look, index);
    }

private:
    const CSceneView& view_;
};

}  // namespace

// list_ and model_ both read the same document; the model keeps no lines of its own, so every
// reset reads the list afresh.
CSceneView::CSceneView(BuilderServices& services, CSceneDoc& doc, QWidget* parent)
    : QListView(parent), services_(services), doc_(doc), list_(doc), model_(doc) {
    setObjectName(QStringLiteral("scene"));
    QtFontHeights heights;
    doc_.GetRegistry().GetOptions().CreateFonts(&heights);
    delegate_ = new DragAwareLineDelegate(doc_.GetRegistry().GetOptions(), this);
    setItemDelegate(delegate_);
    setModel(&model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    // Drags are started by StartDrag from mouseMoveEvent rather than by the list view's own drag
    // start, while drops from anywhere are accepted.
    setDragEnabled(false);
    // The delegate asks the view for each line's look, so selection and drag-over state are held
    // in one place only.
    delegate_->SetLookSource([this](int line) { return GetLineLook(line); });
    // Parented to the view, so it is deleted with it; dragMoveEvent starts it and AutoScrollStep
    // stops it.
    scroll_timer_ = new QTimer(this);
    connect(scroll_timer_, &QTimer::timeout, this, &CSceneView::AutoScrollStep);
    // Connected after setModel because setModel gives the view a new selection model. While
    // syncing_ is set the view is being written from list_, and reading it back would rebuild
    // list_ from a half-copied selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_) PullSelection();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!syncing_) PullSelection();
    });
}

CSceneView::~CSceneView() = default;

bool CSceneView::IsSelected(int line) const {
    // The range check comes first, so the -1 that other handlers use for no line simply gives
    // false.
    return line >= 0 && line < GetCount() && list_.IsSelected(static_cast<size_t>(line));
}

// The view's selection is replaced whole by list_'s. The current index moves with NoUpdate, so the
// caret line is not added to the selection, and stateChanged is emitted once at the end.
void CSceneView::PushSelection() {
    syncing_ = true;
    QItemSelection selection;
    for (size_t line : list_.GetSelectedLines()) {
        const QModelIndex index = model_.index(static_cast<int>(line));
        selection.select(index, index);
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const QModelIndex caret = model_.index(list_.GetCaret());
    // A caret of -1 or past the end gives an invalid index, so the current index and scroll
    // position stay as they were.
    if (caret.isValid()) {
        selectionModel()->setCurrentIndex(caret, QItemSelectionModel::NoUpdate);
        scrollTo(caret);
    }
    syncing_ = false;
    viewport()->update();
    emit stateChanged();
}

void CSceneView::PullSelection() {
    // Rebuilds list_'s selection from nothing and skips rows outside the list. The caret follows
    // the current index only when one is set.
    list_.DeselectAll();
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (index.row() >= 0 && index.row() < GetCount())
            list_.SetSel(static_cast<size_t>(index.row()), true);
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid()) list_.SetCaret(current.row());
    emit stateChanged();
}

void CSceneView::AfterChange() {
    // The reset comes first so the model's row count matches list_ before PushSelection builds
    // indices from it. The reset drops the view's selection, and PushSelection puts list_'s back.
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
    // Marks every line in list_ and leaves the caret alone.
    for (size_t i = 0; i < list_.GetCount(); ++i) list_.SetSel(i, true);
    PushSelection();
}

QString CSceneView::LineText(int line) const {
    const CCommand* command = model_.CommandAt(line);
    if (!command) return {};
    // A negative indent gives no spaces; a row without a command gives an empty string.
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

bool CSceneView::DeleteSelected(bool ask) {
    // list_ decides whether to ask and what to ask; the view only supplies the Yes/No box. The
    // model is reset only when lines were really removed.
    const bool deleted = list_.DeleteSelected(ask, [this](const std::string& question) {
        return FrameMessageBox(services_, this, QString::fromStdString(question), MessageIcon::Question,
                               MessageButtons::YesNo);
    });
    if (deleted) AfterChange();
    return deleted;
}

void CSceneView::EditLine(int line) {
    CCommand* command = model_.CommandAt(line);
    if (!command) return;
    // Any result other than IDOK leaves the document unmodified and the lines as drawn.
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
    // Only repainted: the model is not reset here, so the selection and current index are
    // untouched.
    list_.Indent();
    viewport()->update();
}

bool CSceneView::CheckScene() {
    // On failure the view takes focus and shows whatever selection and caret list_ holds after the
    // check.
    if (list_.CheckScene()) return true;
    setFocus();
    PushSelection();
    return false;
}

void CSceneView::SetActivation(bool deactivate) {
    list_.SetActivation(deactivate);
    // The model is reset so every line is read again with its new activation, then list_'s
    // selection is restored.
    model_.Reset();
    PushSelection();
}

void CSceneView::ActivateAll() {
    list_.ActivateAll();
    model_.Reset();
    PushSelection();
}

bool CSceneView::CopyToClipboard(bool cut) {
    // The payload is built before a cut deletes the lines, so it still holds them. QMimeData is
    // handed to the clipboard, which takes ownership of it.
    if (list_.GetSelectedLines().empty()) return false;
    const ByteBuffer payload = list_.CopyPayload(cut);
    auto* data = new QMimeData;
    data->setData(
        QString::fromLatin1(kCopySceneFormat),
        QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    // ask is false here, so a cut never asks before deleting.
    if (cut) DeleteSelected(false);
    return true;
}

bool CSceneView::ClipboardHasScene() {
    // The clipboard may have no data at all, hence the null check.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(kCopySceneFormat));
}

bool CSceneView::Paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // bytes stays alive until the function ends, so the span over it stays valid through Paste.
    const QByteArray bytes = data ? data->data(QString::fromLatin1(kCopySceneFormat)) : QByteArray();
    const std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                           static_cast<size_t>(bytes.size()));
    // An empty clipboard and a payload that list_ refuses both end in a beep and no change.
    if (bytes.isEmpty() || !list_.Paste(payload, list_.PastePosition())) {
        FrameBeep(services_);
        return false;
    }
    AfterChange();
    return true;
}

namespace {

// The scene list as a Make run sees it: the frame's Save, then the scene checks.
class SceneViewToMake : public SceneToMake {
public:
    // Holds the function by reference; the object lives only inside MakeScreenSaver, where
    // save_for_make_ outlives it.
    SceneViewToMake(CSceneView& view, const std::function<std::string()>& save) : view_(view), save_(save) {}
    // An unset save function gives "", the same answer as a cancelled save.
    std::string SaveForMake() override { return save_ ? save_() : std::string(); }
    // Routed through the view, so a failed check also shows its selection in the list.
    bool CheckScene() override { return view_.CheckScene(); }

private:
    CSceneView& view_;
    const std::function<std::string()>& save_;
};

}  // namespace

bool CSceneView::MakeScreenSaver(bool empty_player, bool version_400) {
    SceneViewToMake scene(*this, save_for_make_);
    // Cleared first, so last_make() holds nothing left over from an earlier run.
    last_make_ = {};
    // For an empty player both the scene and the command list are passed as null, so Make runs
    // without the document's lines.
    return RunMake(services_, window(), empty_player ? nullptr : &scene,
                   empty_player ? nullptr : &doc_.GetCommandList(), make_hooks_, version_400, &last_make_);
}

bool CSceneView::DumpScene(const std::function<void()>& save) {
    std::string written, error;
    // A failure with an empty error message shows no box; a success with an empty path opens
    // nothing.
    if (!list_.DumpScene(save, &written, &error)) {
        if (!error.empty())
            FrameMessageBox(services_, this, QString::fromStdString(error), MessageIcon::Stop,
                            MessageButtons::Ok);
        return false;
    }
    if (!written.empty()) OpenExternally(services_, QString::fromStdString(written));
    return true;
}

void CSceneView::OptionsChanged() {
    const std::vector<size_t> selected = list_.GetSelectedLines();
    // The scroll positions are saved before the reset and SelectLines, which scrolls to the caret,
    // then put back at the end.
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    QtFontHeights heights;
    doc_.GetRegistry().GetOptions().CreateFonts(&heights);
    model_.Reset();
    list_.Indent();
    // The caret goes to the last selected line: selected {1, 4} puts it on 4. With nothing
    // selected, list_'s own caret is kept.
    SelectLines(selected, selected.empty() ? list_.GetCaret() : static_cast<int>(selected.back()));
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

bool CSceneView::EditOptions() {
    CBuilderOptions& options = doc_.GetRegistry().GetOptions();
    COptionsDlg dialog(services_, options, this);
    // The dialog edits its own copy; the document's options are replaced only on Accepted.
    const int result = dialog.exec();
    if (result != QDialog::Accepted) return false;
    options = dialog.options();
    OptionsChanged();
    return true;
}

void CSceneView::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QScrollBar* h = horizontalScrollBar();
    // Left and Right, and Ctrl with PageUp, PageDown, Home or End, scroll sideways instead of
    // moving the caret. The same keys without Ctrl fall through to the list view.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Edits the caret line, and only when the list has lines.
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
    // Clicks on empty space edit nothing; the list view still gets the event either way.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) EditLine(index.row());
    QListView::mouseDoubleClickEvent(event);
}

void CSceneView::mousePressEvent(QMouseEvent* event) {
    // Only a plain left press on a line is held back, and only when no press is already pending;
    // other presses reach the list view.
    const bool keys = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (event->button() == Qt::LeftButton && !keys && !press_pending_) {
        const QModelIndex index = indexAt(event->position().toPoint());
        pressed_line_ = index.isValid() ? index.row() : -1;
        if (index.isValid()) {
            // A press on a selected line keeps the selection, so that several lines can be dragged.
            if (!IsSelected(index.row())) QListView::mousePressEvent(event);
            press_point_ = event->position().toPoint();
            press_pending_ = true;
            // The caret and current index move to the pressed line even when the list view did not
            // see the press. syncing_ keeps PullSelection from running for this move alone.
            list_.SetCaret(index.row());
            syncing_ = true;
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            syncing_ = false;
            return;
        }
    }
    // Right clicks never reach the list view.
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

void CSceneView::mouseReleaseEvent(QMouseEvent* event) {
    const bool keys = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // Only a release at exactly the press point counts as a click, because mouseMoveEvent starts a
    // drag on any movement at all.
    if (event->button() == Qt::LeftButton && press_pending_ && !keys &&
        event->position().toPoint() == press_point_) {
        // A click without a drag selects just that line, as the list's own press would have.
        QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->globalPosition(),
                          Qt::LeftButton, Qt::LeftButton, event->modifiers());
        // This synthetic press reaches the list view late, for the case where the real press on a
        // selected line was held back.
        QListView::mousePressEvent(&press);
    }
    // Cleared on every release, so the next press starts a new cycle.
    press_pending_ = false;
    QListView::mouseReleaseEvent(event);
}

void CSceneView::mouseMoveEvent(QMouseEvent* event) {
    const bool keys = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // Any move away from the press point, even by one pixel, starts the drag; no start distance
    // applies.
    if (press_pending_ && (event->buttons() & Qt::LeftButton) && !keys &&
        event->position().toPoint() != press_point_) {
        StartDrag();
        press_pending_ = false;
        pressed_line_ = -1;
        return;
    }
    QListView::mouseMoveEvent(event);
}

QPixmap CSceneView::BuildDragImage(int line) const {
    const CCommand* command = model_.CommandAt(line);
    if (!command) return {};
    const CBuilderOptions& options = doc_.GetRegistry().GetOptions();
    QFont font(QStringLiteral("Sans Serif"));
    // The image has a fixed font and height of its own, whatever the options' fonts are.
    font.setPixelSize(11);
    const QFontMetrics fm(font);
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral(" HH:mm:ss  "));
    std::string described;
    command->Describe(described);
    // The text is cut to at most 3000 pixels, which bounds the pixmap's width.
    const QString text = fm.elidedText(QString::fromStdString(described), Qt::ElideRight, 3000);
    constexpr int kTextLeft = 19, kHeight = 16;
    const int time_width = fm.horizontalAdvance(time);
    const QColor teal(0, 128, 128);
    // Width is the icon column, plus the time, plus the text: 19 + 60 + 200 = 279 pixels for a
    // 60-pixel time and a 200-pixel text.
    QPixmap image(kTextLeft + time_width + fm.horizontalAdvance(text), kHeight);
    image.fill(teal);
    {
        QPainter painter(&image);
        painter.drawPixmap(0, 0, SmallImage(kFirstCommandImage + command->GetType()));
        painter.setFont(font);
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(QRect(kTextLeft, 0, time_width, kHeight), Qt::AlignVCenter | Qt::AlignLeft, time);
        // The drag colour applies only with its flag on and soft dragging off; otherwise the line
        // keeps its row colour.
        const bool drag_colour = options.drag_colour_flag != 0 && options.soft_dragging == 0;
        painter.setPen(
            QColorFromColorRef(drag_colour ? options.drag_colour : options.GetRowColour(*command)));
        painter.drawText(QRect(kTextLeft + time_width, 0, image.width(), kHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    // Every pixel still teal becomes transparent, so only the icon and the text show.
    image.setMask(image.createMaskFromColor(teal));
    return image;
}

CSceneDataSource* CSceneView::BeginDrag(int pressed_line) {
    // Pre-increment starts the serials at 1, so no drag's serial equals the default 0 of OwnDrag.
    static uint32_t next_serial = 0;
    auto drag = std::make_unique<OwnDrag>();
    drag->serial = ++next_serial;
    drag->pressed_line = pressed_line;
    drag->lines = list_.GetSelectedLines();
    CCommandList& commands = doc_.GetCommandList();
    for (size_t line : drag->lines) drag->commands.push_back(commands[line]);
    // The snapshot holds the pointer of every command, and ListUnchanged compares these pointers.
    for (size_t i = 0; i < commands.size(); ++i) drag->snapshot.push_back(commands[i]);
    const uint32_t serial = drag->serial;
    drag_ = std::move(drag);
    // The data source renders only while this same drag is current, so a source that outlives its
    // drag gives empty bytes.
    return new CSceneDataSource(serial, [this, serial](const QString& format) {
        return drag_ && drag_->serial == serial ? RenderDragPayload(format) : ByteBuffer();
    });
}

void CSceneView::EndDrag() {
    // Drops the snapshot; later requests from this drag's data source get nothing.
    drag_.reset();
}

void CSceneView::StartDrag() {
    // Nothing is dragged without a selection.
    if (list_.GetSelectedLines().empty()) return;
    const int pressed = pressed_line_;
    const QRect line_rect = visualRect(model_.index(pressed));
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data source given to it.
    drag->setMimeData(BeginDrag(pressed));
    drag->setPixmap(BuildDragImage(pressed));
    // The hot spot keeps the cursor at the same place within the line as at the press.
    drag->setHotSpot(press_point_ - line_rect.topLeft());
    CSceneDropSource(drag_->commands.size() == 1).GiveFeedback(*drag);
    viewport()->update();  // without the focus rectangle while the drag runs
    // exec blocks until the drag ends, and a drop on this view runs inside it. drag_ therefore
    // still exists during ApplyDrop and is freed only afterwards.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    EndDrag();
    viewport()->update();
}

bool CSceneView::ListUnchanged() const {
    const CCommandList& commands = doc_.GetCommandList();
    // Any insertion, deletion or reordering since BeginDrag fails the check, as does no drag at
    // all.
    if (!drag_ || commands.size() != drag_->snapshot.size()) return false;
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i] != drag_->snapshot[i]) return false;
    return true;
}

ByteBuffer CSceneView::RenderDragPayload(const QString& format) const {
    // Moves go as line indices and links as the serial. Any other format gets the copied lines.
    if (!ListUnchanged()) return {};
    if (format == QLatin1String(kMoveSceneFormat)) return MovePayloadBytes(drag_->lines);
    if (format == QLatin1String(kLinkSceneFormat)) return LinkPayloadBytes(drag_->serial);
    // Targets outside the dragged lines are written as their list indices.
    doc_.GetCommandList().Number();
    return ScenePayloadBytes(drag_->commands);
}

bool CSceneView::IsOwnDrag(const QMimeData* data) const {
    // Data from another source fails the cast, and a source from an earlier drag fails the serial
    // check.
    const auto* source = qobject_cast<const CSceneDataSource*>(data);
    return source && drag_ && source->serial() == drag_->serial;
}

bool CSceneView::EnteredSelected(int line) const {
    // Reads the selection as it stood when the drag entered; lines out of that range count as
    // unselected.
    return line >= 0 && static_cast<size_t>(line) < entered_selection_.size() && entered_selection_[line];
}

LineLook CSceneView::GetLineLook(int line) const {
    const CBuilderOptions& options = doc_.GetRegistry().GetOptions();
    return skenvara::GetLineLook(IsSelected(line), EnteredSelected(line), line, drag_over_,
                                 options.drag_colour_flag != 0, options.soft_dragging != 0);
}

DropEffect CSceneView::Effect(Qt::KeyboardModifiers modifiers) const {
    // Whatever DropState gets no value here stays at its default. The dragged count and type are
    // known only for a drag that started in this view, and the target type only while the cursor
    // is over a line.
    DropState state;
    state.drag_image = drag_over_.over;
    state.from_this_list = drag_over_.from_this_list;
    state.target_line = drag_over_.target_line;
    state.target_was_selected = EnteredSelected(drag_over_.target_line);
    if (drag_) {
        state.dragged_count = drag_->commands.size();
        if (!drag_->commands.empty()) state.dragged_type = drag_->commands.front()->GetType();
    }
    if (const CCommand* target = model_.CommandAt(drag_over_.target_line))
        state.target_type = target->GetType();
    state.ctrl = modifiers & Qt::ControlModifier;
    state.shift = modifiers & Qt::ShiftModifier;
    return GetDropEffect(state);
}

void CSceneView::SetLineSelected(int line, bool on) {
    // Writes both selections directly and repaints just that line's rectangle. syncing_ stops the
    // change from rebuilding list_ from the view.
    if (line < 0 || line >= GetCount()) return;
    list_.SetSel(static_cast<size_t>(line), on);
    syncing_ = true;
    selectionModel()->select(model_.index(line),
                             on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    syncing_ = false;
    viewport()->update(visualRect(model_.index(line)));
}

void CSceneView::HighlightLine(int line, bool on) {
    if (line < 0 || line >= GetCount()) return;
    // Dragged lines keep their selection; only their look under the cursor changes.
    if (drag_over_.from_this_list && EnteredSelected(line))
        return viewport()->update(visualRect(model_.index(line)));
    SetLineSelected(line, on || (!drag_over_.from_this_list && EnteredSelected(line)));
}

void CSceneView::TrackDragOver(QPoint point) {
    // Kept so that auto-scroll can find the line now under the still cursor.
    last_drag_point_ = point;
    const QModelIndex index = indexAt(point);
    const int line = index.isValid() ? index.row() : -1;
    // Staying on the same line costs nothing.
    if (line == drag_over_.target_line) return;
    // Only the two lines whose look changes are drawn again, whatever the length of the list.
    HighlightLine(drag_over_.target_line, false);
    drag_over_.target_line = line;
    HighlightLine(line, true);
}

namespace {

// Tells the drag source what a drop here does now (nothing: refused).
void AnswerDragOver(QDropEvent* event, DropEffect effect) {
    // A refused drop is ignored; otherwise the effect maps to the matching drop action.
    if (effect == DropEffect::None) return event->ignore();
    event->setDropAction(effect == DropEffect::Move   ? Qt::MoveAction
                         : effect == DropEffect::Link ? Qt::LinkAction
                                                      : Qt::CopyAction);
    event->accept();
}

}  // namespace

void CSceneView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Only the three scene formats are taken; any other drag is refused here and sees no moves or
    // drop.
    if (!data || !(data->hasFormat(QLatin1String(kCopySceneFormat)) ||
                   data->hasFormat(QLatin1String(kMoveSceneFormat)) ||
                   data->hasFormat(QLatin1String(kLinkSceneFormat)))) {
        event->ignore();
        return;
    }
    // The selection and caret as they stand at enter, used to restore the look and the caret on
    // leave.
    entered_selection_.assign(static_cast<size_t>(GetCount()), false);
    for (size_t line : list_.GetSelectedLines()) entered_selection_[line] = true;
    entered_caret_ = list_.GetCaret();
    // The target starts at -1, so TrackDragOver then marks the line under the cursor.
    drag_over_ = {true, IsOwnDrag(data), -1};
    TrackDragOver(event->position().toPoint());
    const DropEffect effect = Effect(event->modifiers());
    AnswerDragOver(event, effect);
    if (effect == DropEffect::None) {
        // The toolkit sends the moves and the drop only to a widget that took the enter: take it with no
        // action, and let each move answer for its own point.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
}

void CSceneView::dragMoveEvent(QDragMoveEvent* event) {
    // Moves that follow a refused enter are ignored.
    if (!drag_over_.over) return event->ignore();
    const QPoint point = event->position().toPoint();
    TrackDragOver(point);
    // In the margins along the list's edges it scrolls on a timer, one step per scroll time, up or down and
    // left or right.
    constexpr int kMargin = 16;
    // With a 300-pixel viewport, y = 290 gives 1 (down), y = 10 gives -1 (up) and y = 150 gives 0.
    auto direction = [](int at, int length) { return at < kMargin ? -1 : at >= length - kMargin ? 1 : 0; };
    scroll_direction_ =
        QPoint(direction(point.x(), viewport()->width()), direction(point.y(), viewport()->height()));
    if (scroll_direction_.isNull()) {
        scroll_timer_->stop();
    } else if (!scroll_timer_->isActive()) {
        // A running timer is left as it is, so a change of direction keeps its pace; the interval
        // is at least 1 ms.
        scroll_timer_->start(std::max(1, static_cast<int>(doc_.GetRegistry().GetOptions().scroll_time)));
    }
    AnswerDragOver(event, Effect(event->modifiers()));
}

namespace {

// True when `bar` can move one step in `direction` (-1, 0 none, 1).
bool CanScroll(const QScrollBar* bar, int direction) {
    // Direction 0 never scrolls.
    return direction < 0 ? bar->value() > bar->minimum() : direction > 0 && bar->value() < bar->maximum();
}

void ScrollStep(QScrollBar* bar, int direction) {
    // Called only with a direction that is not 0.
    bar->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub
                                     : QAbstractSlider::SliderSingleStepAdd);
}

}  // namespace

bool CSceneView::AutoScrollStep() {
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const bool across = CanScroll(h, scroll_direction_.x()), down = CanScroll(v, scroll_direction_.y());
    // The timer stops once the drag has left or neither bar can move further that way.
    if (!drag_over_.over || (!across && !down)) {
        scroll_timer_->stop();
        return false;
    }
    if (down) ScrollStep(v, scroll_direction_.y());
    if (across) ScrollStep(h, scroll_direction_.x());
    // The content moved under a still cursor, so the target line is found again.
    TrackDragOver(last_drag_point_);
    return true;
}

void CSceneView::EndDragOver() {
    // Clears every piece of drag-over state, then redraws the whole viewport so the focus
    // rectangle and the normal looks come back.
    scroll_timer_->stop();
    scroll_direction_ = {};
    drag_over_ = {};
    entered_selection_.clear();
    viewport()->update();
}

void CSceneView::dragLeaveEvent(QDragLeaveEvent* event) {
    if (drag_over_.over) {
        HighlightLine(drag_over_.target_line, false);
        // A drag that leaves gives back the caret it found.
        list_.SetCaret(entered_caret_);
        EndDragOver();
    }
    event->accept();
}

void CSceneView::dropEvent(QDropEvent* event) {
    if (!drag_over_.over) return event->ignore();
    // The effect is taken before EndDragOver clears the target and the enter selection it reads.
    const DropEffect effect = Effect(event->modifiers());
    HighlightLine(drag_over_.target_line, false);
    const bool applied = ApplyDrop(effect, event->mimeData());
    EndDragOver();
    // A drop that was not applied is answered as refused, so the source does not treat it as done.
    AnswerDragOver(event, applied ? effect : DropEffect::None);
}

bool CSceneView::ApplyDrop(DropEffect effect, const QMimeData* data) {
    const int target = drag_over_.target_line;
    const char* format = effect == DropEffect::Move   ? kMoveSceneFormat
                         : effect == DropEffect::Link ? kLinkSceneFormat
                                                      : kCopySceneFormat;
    if (effect == DropEffect::None || !data) return false;
    // Moves and links name this list's lines as they stood when the drag began.
    if (effect != DropEffect::Copy && (!IsOwnDrag(data) || !ListUnchanged())) return false;
    const QByteArray bytes = data->data(QString::fromLatin1(format));
    if (bytes.isEmpty()) return false;
    const std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                           static_cast<size_t>(bytes.size()));
    bool done = false;
    if (effect == DropEffect::Move) {
        // The indices are checked against the current line count before any line moves.
        if (auto moved = ReadMovePayload(payload, list_.GetCount())) {
            list_.MoveLines(*moved, target, drag_->pressed_line);
            done = true;
        }
    } else if (effect == DropEffect::Link) {
        const auto serial = ReadLinkPayload(payload);
        // A link needs a target line and ties that line to the first dragged command.
        done = serial && *serial == drag_->serial && target >= 0 && !drag_->commands.empty() &&
               list_.LinkLine(static_cast<size_t>(target), drag_->commands.front());
    } else {
        // A drop below the last line (target -1) pastes at the end.
        done = list_.Paste(payload, target >= 0 ? static_cast<size_t>(target) : list_.GetCount());
    }
    if (!done) {
        // Every failed drop beeps and leaves the list as it was.
        FrameBeep(services_);
        return false;
    }
    AfterChange();
    return true;
}

void CSceneView::contextMenuEvent(QContextMenuEvent* event) {
    // Without actions no menu opens.
    if (context_actions_.isEmpty()) return;
    // A menu opened from the keyboard appears near the top-left corner of the viewport instead of
    // at the cursor.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->pos() : QPoint(5, 5);
    QMenu menu(this);
    menu.addActions(context_actions_);
    menu.exec(viewport()->mapToGlobal(at));
}

}  // namespace skenvara
