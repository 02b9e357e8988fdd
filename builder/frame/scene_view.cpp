#include "builder/frame/scene_view.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <algorithm>

#include "builder/frame/frame_prompts.h"
#include "builder/frame/qt_font_heights.h"
#include "builder/frame/scene_line_delegate.h"
#include "builder/options/options_dlg.h"
#include "engine/notifier.h"

namespace skenvara {

CSceneView::CSceneView(CSceneDoc& doc, QWidget* parent)
    : QListView(parent), doc_(doc), list_(doc), model_(doc) {
    setObjectName(QStringLiteral("scene"));
    QtFontHeights heights;
    doc_.GetRegistry().GetOptions().CreateFonts(&heights);
    delegate_ = new SceneLineDelegate(doc_.GetRegistry().GetOptions(), this);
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

bool CSceneView::CopyToClipboard(bool cut) {
    if (list_.GetSelectedLines().empty()) return false;
    const ByteBuffer payload = list_.CopyPayload(cut);
    auto* data = new QMimeData;
    data->setData(
        QString::fromLatin1(kCopySceneFormat),
        QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    if (cut) DeleteSelected(false);
    return true;
}

bool CSceneView::ClipboardHasScene() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(kCopySceneFormat));
}

bool CSceneView::Paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QByteArray bytes = data ? data->data(QString::fromLatin1(kCopySceneFormat)) : QByteArray();
    const std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                           static_cast<size_t>(bytes.size()));
    if (bytes.isEmpty() || !list_.Paste(payload, list_.PastePosition())) {
        FrameBeep();
        return false;
    }
    AfterChange();
    return true;
}

namespace {

// The scene list as a Make run sees it: the frame's Save, then the scene checks.
class SceneViewToMake : public SceneToMake {
public:
    SceneViewToMake(CSceneView& view, const std::function<std::string()>& save) : view_(view), save_(save) {}
    std::string SaveForMake() override { return save_ ? save_() : std::string(); }
    bool CheckScene() override { return view_.CheckScene(); }

private:
    CSceneView& view_;
    const std::function<std::string()>& save_;
};

}  // namespace

bool CSceneView::MakeScreenSaver(bool empty_player, bool version_400) {
    SceneViewToMake scene(*this, save_for_make_);
    last_make_ = {};
    return RunMake(window(), empty_player ? nullptr : &scene, empty_player ? nullptr : &doc_.GetCommandList(),
                   make_hooks_, version_400, &last_make_);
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
    QtFontHeights heights;
    doc_.GetRegistry().GetOptions().CreateFonts(&heights);
    model_.Reset();
    list_.Indent();
    SelectLines(selected, selected.empty() ? list_.GetCaret() : static_cast<int>(selected.back()));
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

namespace {

CSceneView::OptionsDialogRunner& OptionsRunner() {
    static CSceneView::OptionsDialogRunner runner;
    return runner;
}

}  // namespace

void CSceneView::SetOptionsDialogRunnerForTesting(OptionsDialogRunner runner) {
    OptionsRunner() = std::move(runner);
}

bool CSceneView::EditOptions() {
    CBuilderOptions& options = doc_.GetRegistry().GetOptions();
    COptionsDlg dialog(options, this);
    const int result = OptionsRunner() ? OptionsRunner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    options = dialog.options();
    OptionsChanged();
    return true;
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

}  // namespace skenvara
