/*
 * The main editor window. A horizontal splitter holds the command palette (CCommView) and the
 * scene view (CSceneView) over one CSceneDoc, with menus, a toolbar and a status bar whose
 * QActions are all kept in actions_ under their command id. Each action forwards to the scene
 * view, the palette or the document, or emits a signal for the program to handle. UpdateCommandUI
 * recomputes enabled and checked states whenever the selection, the clipboard or the scene
 * changes, and before any menu opens. New, open and close all pass through SaveModifiedPrompt
 * first. Successful opens and saves feed a recent-file list mirrored into settings, and window
 * placement, splitter width and bar state are restored at construction and written back on close.
 */
#include "builder/frame/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/controls/tool_bar_ex.h"
#include "builder/controls/window_fit.h"
#include "builder/core/build_number.h"
#include "builder/core/scene_doc.h"
#include "builder/core/version_line.h"
#include "builder/frame/comm_view.h"
#include "builder/frame/command_icons.h"
#include "builder/frame/doc_manager.h"
#include "builder/frame/qt_font_heights.h"
#include "builder/frame/scene_view.h"
#include "builder/frame/start_dlg.h"
#include "builder/frame/upgrade_warning_dlg.h"
#include "builder/preview/client_test_wnd.h"
#include "builder/profile/builder_services.h"
#include "engine/model/command_dialogs.h"
#include "engine/scene/command_registry.h"
#include "platform/util/browser.h"
#include "platform/util/path_util.h"
#include "platform/util/special_folders.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

using namespace frame_cmd;

// A size far beyond any screen: a stored placement larger than this is not a placement.
constexpr int kMaxWindowExtent = 100000;
// The show commands that "WindowShow" stores.
constexpr int kShowNormal = 1, kShowMaximized = 3;

// A prompt string "status text\ntool tip".
void SetPrompt(QAction* action, int id) {
    // An empty string leaves the action's tips untouched. section('\n', 1) keeps everything after
    // the first newline, so "Opens a file\nOpen" gives status "Opens a file" and tip "Open". A
    // prompt with no newline yields an empty tip, and the toolkit's default tooltip stays.
    const QString prompt = BuilderString(id);
    if (prompt.isEmpty()) return;
    action->setStatusTip(prompt.section('\n', 0, 0));
    const QString tip = prompt.section('\n', 1);
    if (!tip.isEmpty()) action->setToolTip(tip);
}

}  // namespace

CMainFrame::CMainFrame(BuilderServices& services, CSceneDoc& doc, QWidget* parent)
    : QMainWindow(parent), services_(services), doc_(doc) {
    setObjectName(QStringLiteral("mainFrame"));
    setAcceptDrops(true);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    palette_ = new CCommView(doc_.GetRegistry(), splitter_);
    scene_ = new CSceneView(services_, doc_, splitter_);
    splitter_->addWidget(palette_);
    splitter_->addWidget(scene_);
    // The palette (index 0) has stretch 0 and the scene (index 1) has stretch 1, so when the
    // window is resized all the extra width goes to the scene.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Neither pane can be dragged down to zero width, so both stay reachable by mouse and by the
    // Tab handling in eventFilter.
    splitter_->setChildrenCollapsible(false);
    setCentralWidget(splitter_);
    // Tab moves between the two panes only (the toolbar and the menus are reached by mouse and keys).
    palette_->installEventFilter(this);
    scene_->installEventFilter(this);

    // The order matters: CreateMenus and CreateToolBar look actions up by id in actions_, so
    // CreateActions must fill it first. RebuildRecentMenu below needs file_menu_ and
    // recent_anchor_ from CreateMenus.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    // The idle text is a normal status bar item: a hovered command's prompt covers it for as long as
    // the prompt shows, and it comes back by itself.
    auto* idle = new QLabel(tr("Ready"), statusBar());
    idle->setObjectName(QStringLiteral("idleMessage"));
    statusBar()->addWidget(idle, 1);

    // Settings slots 1..kRecentFileCount are read in order, so slot 1 becomes the head of recent_,
    // matching how AddRecent writes them. Empty slots and repeated paths are skipped.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path = Settings().RecentFile(i);
        if (!path.isEmpty() && !recent_.contains(path)) recent_.append(path);
    }
    RebuildRecentMenu();

    // An accepted prototype goes through OnPaletteAccepted and then OnAdd.
    connect(palette_, &CCommView::prototypeAccepted, this, &CMainFrame::OnPaletteAccepted);
    connect(palette_, &QTreeWidget::currentItemChanged, this, &CMainFrame::UpdateCommandUI);
    connect(palette_, &QTreeWidget::itemSelectionChanged, this, &CMainFrame::UpdateCommandUI);
    connect(scene_, &CSceneView::stateChanged, this, &CMainFrame::UpdateCommandUI);
    // The context menus share the same QAction objects as the menus and toolbar, so the enabled
    // states set by UpdateCommandUI apply to them as well.
    palette_->SetContextActions({Action(kAdd), Action(kInsert), Action(kPreview)});
    scene_->SetContextActions({Action(kCut), Action(kCopy), Action(kPaste), Action(kDelete),
                               Action(kDeactivate), Action(kActivate), Action(kActivateAll),
                               Action(kSelectAll), Action(kPreview)});

    // Ctrl+Shift with the equals-sign key; with Shift held most layouts report the plus sign.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}) {
        // Both shortcuts are parented to the frame and run the same dump. The boolean that
        // DumpScene returns is ignored here.
        auto* dump = new QShortcut(keys, this);
        connect(dump, &QShortcut::activated, this, [this] { DumpScene(); });
    }

    // Make saves the scene first, as the Save command does.
    scene_->SetSaveForMake([this] { return SaveDocument() ? doc_.GetPathName() : std::string(); });

    // Restoring runs after the panes exist, because it measures the palette's size hint and sizes
    // splitter_. An empty or undecodable bar state decodes to an empty array and is skipped. The
    // state is restored after CreateToolBar, so the toolbar it describes already exists.
    RestorePlacement();
    if (Settings().Get(setting::kAlwaysOnTop) != 0) SetAlwaysOnTop(true);
    const QByteArray bars = QByteArray::fromBase64(Settings().Get(setting::kBarState).toLatin1());
    if (!bars.isEmpty()) restoreState(bars);
    scene_->OnInitialUpdate();
    UpdateTitle();
    UpdateCommandUI();
    // The dialogs of Show, Move and Hide list this document's objects; their "New image" adds one here.
    if (CommandEditor* editor = GetCommandEditor())
        editor->SetScene(
            {&doc_.GetCommandList(), [this](std::unique_ptr<CCommand> c) { AddCommand(std::move(c)); }});
}

// Every setting read or written by the frame goes through the services' settings object.
BuilderSettings& CMainFrame::Settings() const {
    return services_.settings();
}

CMainFrame::~CMainFrame() {
    // The binding set in the constructor points at this document's command list and captures this,
    // so it is cleared before the frame goes. If the preview has already closed, preview_.data()
    // is null and the delete does nothing.
    if (CommandEditor* editor = GetCommandEditor()) editor->SetScene({});
    // Before the scene it may play, which goes with the members, ahead of the child windows.
    delete preview_.data();
}

CSceneDoc& CMainFrame::document() {
    return doc_;
}

CSceneView* CMainFrame::SceneView() {
    return scene_;
}

CCommView* CMainFrame::PaletteView() {
    return palette_;
}

// Returns nullptr for an id that has no registered action, for example kToolbar before
// CreateToolBar has run.
QAction* CMainFrame::Action(int id) const {
    return actions_.value(id, nullptr);
}

// The id is stored both as the action's data and as its key in actions_. Inserting a second action
// under an existing id replaces the map entry. The frame owns the action as its parent.
QAction* CMainFrame::MakeAction(int id, const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, this);
    action->setData(id);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    SetPrompt(action, id);
    actions_.insert(id, action);
    return action;
}

void CMainFrame::CreateActions() {
    connect(MakeAction(kNew, tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered, this,
            [this] { NewDocument(); });
    // An empty proposed path lets the dialog start in the remembered folder. A cancelled dialog
    // returns empty, and nothing is opened.
    connect(MakeAction(kOpen, tr("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, this,
            [this] {
                const QString path = CDocManagerEx::DoPromptFileName(services_, this, {}, tr("Open"), true);
                if (!path.isEmpty()) OpenDocumentFile(path);
            });
    connect(MakeAction(kSave, tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this,
            [this] { SaveDocument(); });
    connect(MakeAction(kSaveAs, tr("Save &As...")), &QAction::triggered, this, [this] { SaveDocumentAs(); });
    // The presentations are made by the program (the wizard's makers): they stay disabled while nobody
    // takes their signal, as in a frame made without the program.
    connect(MakeAction(kMake, tr("Make screen saver"), QKeySequence(Qt::Key_F9)), &QAction::triggered, this,
            [this] { scene_->MakeScreenSaver(false, false); });
    connect(MakeAction(kMakeEmpty, tr("Make &empty player"), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, [this] { scene_->MakeScreenSaver(true, false); });
    connect(MakeAction(kMakeV4, tr("Make ScreenSaver v4.0")), &QAction::triggered, this,
            [this] { scene_->MakeScreenSaver(false, true); });
    connect(MakeAction(kMakeHtmlPresentation, tr("Make HTML Presentation SCR")), &QAction::triggered, this,
            [this] { emit presentationRequested(true); });
    connect(MakeAction(kMakeFlashPresentation, tr("Make Flash Presentation SCR")), &QAction::triggered, this,
            [this] { emit presentationRequested(false); });
    // Closing the window runs closeEvent, so Exit gets the same placement saving and save prompt
    // as the title bar's close button.
    connect(MakeAction(kExit, tr("E&xit")), &QAction::triggered, this, &QWidget::close);

    QAction* cut = MakeAction(kCut, tr("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    // setShortcuts replaces the single shortcut that MakeAction set, keeping Ctrl+X first so it is
    // the one shown in the menu. Copy and Paste get both of their shortcuts this way.
    cut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    connect(cut, &QAction::triggered, this, [this] { scene_->CopyToClipboard(true); });
    QAction* copy = MakeAction(kCopy, tr("&Copy"));
    copy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    connect(copy, &QAction::triggered, this, [this] { scene_->CopyToClipboard(false); });
    QAction* paste = MakeAction(kPaste, tr("&Paste"));
    paste->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    connect(paste, &QAction::triggered, this, [this] { scene_->Paste(); });
    // The clipboard can change in another program, so Paste is re-evaluated through
    // ClipboardHasScene on every change.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::UpdateCommandUI);
    connect(MakeAction(kDelete, tr("&Delete")), &QAction::triggered, this,
            [this] { scene_->DeleteSelected(true); });
    connect(MakeAction(kSelectAll, tr("Select A&ll"), QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [this] { scene_->SelectAll(); });
    connect(MakeAction(kOptions, tr("&Options...")), &QAction::triggered, this,
            [this] { scene_->EditOptions(); });
    QAction* reuse = MakeAction(kReuse, tr("&Reuse Skenvara"));
    reuse->setCheckable(true);
    // The command toggles the stored setting rather than reading the action's check mark: any
    // nonzero value (for example 2) becomes 0, and 0 becomes 1. UpdateCommandUI then sets the
    // check mark from the setting.
    connect(reuse, &QAction::triggered, this, [this] {
        const int was = Settings().Get(setting::kReuse);
        Settings().Set(setting::kReuse, was == 0 ? 1 : 0);
        UpdateCommandUI();
    });

    connect(MakeAction(kPreview, tr("Pre&view"), QKeySequence(Qt::CTRL | Qt::Key_T)), &QAction::triggered,
            this, &CMainFrame::OnPreview);
    connect(MakeAction(kRefresh, tr("&Refresh"), QKeySequence(Qt::Key_F5)), &QAction::triggered, this,
            [this] { scene_->Refresh(); });
    QAction* status = MakeAction(kStatusBar, tr("&Status Bar"));
    status->setCheckable(true);
    status->setChecked(true);
    // Connected to toggled rather than triggered, so a setChecked from restored state also shows
    // or hides the bar.
    connect(status, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    QAction* on_top = MakeAction(kAlwaysOnTop, tr("&Always On Top"));
    on_top->setCheckable(true);
    // Connected to triggered, so the setChecked calls in UpdateCommandUI and SetAlwaysOnTop do not
    // write the setting again.
    connect(on_top, &QAction::triggered, this, [this](bool on) {
        SetAlwaysOnTop(on);
        Settings().Set(setting::kAlwaysOnTop, on ? 1 : 0);
    });

    connect(MakeAction(kCurrent, tr("&Current...")), &QAction::triggered, this,
            [this] { palette_->EditCurrent(); });
    connect(MakeAction(kAdd, tr("&Add")), &QAction::triggered, this, &CMainFrame::OnAdd);
    connect(MakeAction(kInsert, tr("&Insert")), &QAction::triggered, this, [this] {
        // TakeSelectedPrototype may yield nothing, in which case nothing is inserted. The title is
        // refreshed either way.
        if (auto command = palette_->TakeSelectedPrototype())
            scene_->InsertCommand(std::move(command), false);
        UpdateTitle();
    });
    connect(MakeAction(kDeactivate, tr("D&eactivate")), &QAction::triggered, this,
            [this] { scene_->SetActivation(true); });
    connect(MakeAction(kActivate, tr("Ac&tivate")), &QAction::triggered, this,
            [this] { scene_->SetActivation(false); });
    connect(MakeAction(kActivateAll, tr("Activate A&ll")), &QAction::triggered, this,
            [this] { scene_->ActivateAll(); });

    // Wizard only emits a signal; UpdateCommandUI keeps it disabled until something is connected
    // to it.
    connect(MakeAction(kWizard, tr("&Wizard"), QKeySequence(Qt::CTRL | Qt::Key_W)), &QAction::triggered, this,
            [this] { emit wizardRequested(); });
    connect(MakeAction(kStartWindow, tr("&Start Window")), &QAction::triggered, this,
            &CMainFrame::OnStartWindow);
    connect(MakeAction(kCleanCache, tr("&Clean cached files")), &QAction::triggered, this,
            &CMainFrame::OnCleanCache);

    connect(MakeAction(kHelp, tr("&Help Topics"), QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            [this] { emit helpRequested(); });
    connect(MakeAction(kUpgradeWarning, tr("Upgrade warning")), &QAction::triggered, this,
            &CMainFrame::OnUpgradeWarning);
    connect(MakeAction(kFlashIntro, tr("Show flash intro")), &QAction::triggered, this,
            [this] { OpenProgramPage(services_, this, QStringLiteral("indexf.html")); });
    connect(MakeAction(kAbout, tr("&About Skenvara...")), &QAction::triggered, this,
            [this] { emit aboutRequested(); });
    connect(MakeAction(kSupport, tr("Contact Technical Support")), &QAction::triggered, this,
            &CMainFrame::OnSupport);
    connect(MakeAction(kHomepage, tr("Visit Program Homepage")), &QAction::triggered, this, [this] {
        // The homepage address comes from the string table and is handed over as a page, not as
        // mail.
        OpenOrTell(services_, this, BuilderString(strings::builder::kHomePageUrl), HandOver::Page);
    });
}

void CMainFrame::CreateMenus() {
    file_menu_ = menuBar()->addMenu(tr("&File"));
    file_menu_->addActions({Action(kNew), Action(kOpen), Action(kSave), Action(kSaveAs)});
    file_menu_->addSeparator();
    file_menu_->addActions({Action(kMake), Action(kMakeEmpty)});
    file_menu_->addSeparator();
    // Recent-file entries are inserted just before this separator, so they sit between the two
    // separators above Exit.
    recent_anchor_ = file_menu_->addSeparator();
    file_menu_->addAction(Action(kExit));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addActions({Action(kCut), Action(kCopy), Action(kPaste), Action(kDelete)});
    edit->addSeparator();
    edit->addAction(Action(kSelectAll));
    edit->addSeparator();
    edit->addActions({Action(kOptions), Action(kReuse)});

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(Action(kPreview));
    view->addSeparator();
    // The toolbar's own toggle becomes the Toolbar command once the toolbar exists (CreateToolBar).
    view->setObjectName(QStringLiteral("viewMenu"));
    view->addAction(Action(kStatusBar));
    view->addAction(Action(kAlwaysOnTop));
    view->addSeparator();
    view->addAction(Action(kRefresh));

    QMenu* command = menuBar()->addMenu(tr("&Command"));
    command->addActions({Action(kCurrent), Action(kAdd), Action(kInsert)});
    command->addSeparator();
    command->addActions({Action(kDeactivate), Action(kActivate), Action(kActivateAll)});

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    tools->addActions({Action(kWizard), Action(kStartWindow)});
    tools->addSeparator();
    tools->addActions({Action(kMakeV4), Action(kMakeHtmlPresentation), Action(kMakeFlashPresentation)});
    tools->addSeparator();
    tools->addAction(Action(kCleanCache));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addActions({Action(kHelp), Action(kUpgradeWarning), Action(kFlashIntro)});
    help->addSeparator();
    help->addActions({Action(kAbout), Action(kSupport), Action(kHomepage)});

    // Every QMenu under the menu bar refreshes command states just before it opens, which covers
    // changes that emit no signal, such as settings changed elsewhere.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::CreateToolBar() {
    tool_bar_ = new CToolBarEx(BuilderString(strings::builder::kAppTitle), this);
    tool_bar_->setIconSize(QSize(kToolImageSize, kToolImageSize));
    tool_bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each row names a command, its picture, and whether a separator comes before it. The
    // separators split the buttons into file, clipboard, command, preview and wizard/start groups.
    const struct {
        int id;
        ToolPicture picture;
        bool separator_before;
    } buttons[] = {
        {kNew, ToolPicture::New, false},           {kOpen, ToolPicture::Open, false},
        {kSave, ToolPicture::Save, false},         {kCut, ToolPicture::Cut, true},
        {kCopy, ToolPicture::Copy, false},         {kPaste, ToolPicture::Paste, false},
        {kCurrent, ToolPicture::Current, true},    {kAdd, ToolPicture::Add, false},
        {kInsert, ToolPicture::Insert, false},     {kDelete, ToolPicture::Delete, false},
        {kPreview, ToolPicture::Preview, true},    {kWizard, ToolPicture::Wizard, true},
        {kStartWindow, ToolPicture::Start, false},
    };
    for (const auto& b : buttons) {
        if (b.separator_before) tool_bar_->addSeparator();
        QAction* action = Action(b.id);
        // The icon is set on the shared action, so every place that shows this action sees the
        // same icon.
        action->setIcon(ToolIcon(b.picture));
        tool_bar_->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, tool_bar_);
    // The toolbar owns its toggle action. Registering it under kToolbar lets Action(kToolbar) find
    // it, and inserting it before Status Bar places it at the top of that View group. It was not
    // made by MakeAction, so it carries no prompt from the string table.
    QAction* toggle = tool_bar_->toggleViewAction();
    toggle->setText(tr("&Toolbar"));
    toggle->setData(kToolbar);
    actions_.insert(kToolbar, toggle);
    if (QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu")))
        view->insertAction(Action(kStatusBar), toggle);
}

void CMainFrame::UpdateCommandUI() {
    const int count = scene_->GetCount();
    const bool not_empty = count > 0;
    const bool selection = scene_->GetSelCount() > 0;
    const bool leaf = palette_->IsLeafSelected();
    // isSignalConnected is true once at least one receiver is connected, so Wizard and the
    // presentation commands stay disabled in a frame nobody has wired up.
    const bool wizard_wired = isSignalConnected(QMetaMethod::fromSignal(&CMainFrame::wizardRequested));
    const bool presentations_wired =
        isSignalConnected(QMetaMethod::fromSignal(&CMainFrame::presentationRequested));
    // Every id in this table must already be registered, because the result of Action is used
    // without a check. Make needs at least one scene line, Paste needs a scene on the clipboard,
    // and Insert also needs a caret; a negative GetCaret() disables it.
    const struct {
        int id;
        bool enabled;
    } rules[] = {
        {kMake, not_empty},
        {kMakeEmpty, true},
        {kMakeV4, true},
        {kMakeHtmlPresentation, presentations_wired},
        {kMakeFlashPresentation, presentations_wired},
        {kCut, selection},
        {kCopy, selection},
        {kPaste, CSceneView::ClipboardHasScene()},
        {kDelete, selection},
        {kDeactivate, selection},
        {kActivate, selection},
        {kSelectAll, not_empty},
        {kPreview, not_empty},
        {kActivateAll, not_empty},
        {kCurrent, leaf},
        {kAdd, leaf},
        {kInsert, leaf && scene_->GetCaret() >= 0},
        {kWizard, wizard_wired},
    };
    for (const auto& rule : rules) Action(rule.id)->setEnabled(rule.enabled);
    // The check marks are rebuilt from the settings and the window flags each time, never
    // remembered on the actions.
    Action(kReuse)->setChecked(Settings().Get(setting::kReuse) != 0);
    Action(kAlwaysOnTop)->setChecked(IsAlwaysOnTop());
    UpdateTitle();
}

void CMainFrame::UpdateTitle() {
    QString title = QString::fromStdString(doc_.GetTitle());
    if (title.isEmpty()) title = QStringLiteral("Untitled");
    // "[*]" shows the toolkit's mark of unsaved changes after the document's name.
    setWindowTitle(title + QStringLiteral("[*] - ") + BuilderString(strings::builder::kWindowClassName));
    setWindowModified(doc_.IsModified());
}

bool CMainFrame::SaveModifiedPrompt() {
    if (!AskToSaveChanges()) return false;
    // The clipboard step runs only once the user has not cancelled, so a cancelled close leaves
    // the clipboard alone.
    ClipboardStepOnClose();
    return true;
}

void CMainFrame::ClipboardStepOnClose() {
    const int mode = doc_.GetRegistry().GetOptions().clipboard_on_exit;
    // Mode 1 clears the clipboard without asking, mode 2 asks first, and any other mode, or a
    // clipboard without a scene, leaves it as it is.
    if ((mode != 1 && mode != 2) || !CSceneView::ClipboardHasScene()) return;
    // Copied lines may name this scene's lines by index; whether they outlive it is the user's choice.
    if (mode == 2 && FrameMessageBox(services_, this, BuilderString(strings::builder::kKeepClipboardQuestion),
                                     MessageIcon::Question, MessageButtons::YesNo, true) == IDYES)
        return;
    QGuiApplication::clipboard()->clear();
}

bool CMainFrame::AskToSaveChanges() {
    // An unmodified document goes on without a question.
    if (!doc_.IsModified()) return true;
    const int answer = FrameMessageBox(services_, this, QString::fromStdString(doc_.SaveChangesQuestion()),
                                       MessageIcon::Exclamation, MessageButtons::YesNoCancel);
    // Any answer other than Yes or No, including closing the box, counts as Cancel.
    const SaveAnswer mapped = answer == IDYES  ? SaveAnswer::Yes
                              : answer == IDNO ? SaveAnswer::No
                                               : SaveAnswer::Cancel;
    std::string error;
    // The callback is used when the document has no path yet. It proposes the title, and an empty
    // string means the Save As dialog was cancelled.
    const bool go_on = doc_.SaveModified(
        mapped,
        [this] {
            return CDocManagerEx::DoPromptFileName(services_, this, QString::fromStdString(doc_.GetTitle()),
                                                   tr("Save As"), false)
                .toStdString();
        },
        &error);
    // A refusal without an error text, such as a cancel, is silent; only a failure with a message
    // is reported.
    if (!go_on && !error.empty())
        FrameMessageBox(services_, this, QString::fromStdString(error), MessageIcon::Stop,
                        MessageButtons::Ok);
    // Only a save that actually happened (answer Yes and success) adds the path to the recent
    // list.
    if (go_on && mapped == SaveAnswer::Yes) AddRecent(QString::fromStdString(doc_.GetPathName()));
    UpdateTitle();
    return go_on;
}

bool CMainFrame::NewDocument() {
    if (!SaveModifiedPrompt()) return false;
    // The document is reset only after the prompt, so a cancel keeps the current scene.
    doc_.OnNewDocument();
    scene_->OnInitialUpdate();
    UpdateCommandUI();
    return true;
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    if (!SaveModifiedPrompt()) return false;
    std::string error, damage;
    if (!doc_.OnOpenDocument(path.toStdString(), &error, &damage)) {
        // The open scene and its path stay as they were.
        if (!damage.empty())
            FrameMessageBox(services_, this, QString::fromStdString(damage), MessageIcon::Exclamation,
                            MessageButtons::Ok);
        // Any damage report is shown before the failure message. The failing path is then dropped
        // from the recent list, so a stale entry disappears when clicked.
        FrameMessageBox(services_, this, path + BuilderString(strings::builder::kFileOpenFailed),
                        MessageIcon::Stop, MessageButtons::Ok);
        RemoveRecent(path);
        return false;
    }
    scene_->OnInitialUpdate();
    AddRecent(path);
    UpdateCommandUI();
    return true;
}

bool CMainFrame::OnSaveWithError(const QString& path) {
    std::string error;
    if (!doc_.OnSaveDocument(path.toStdString(), &error)) {
        // The message shows the path, then a blank line, then the document's error text.
        FrameMessageBox(services_, this, path + QStringLiteral("\n\n") + QString::fromStdString(error),
                        MessageIcon::Stop, MessageButtons::Ok);
        return false;
    }
    AddRecent(path);
    UpdateTitle();
    return true;
}

bool CMainFrame::SaveDocument() {
    // A document with no path yet falls back to the Save As dialog.
    if (doc_.GetPathName().empty()) return SaveDocumentAs();
    return OnSaveWithError(QString::fromStdString(doc_.GetPathName()));
}

bool CMainFrame::SaveDocumentAs() {
    // The dialog proposes the current path, or the bare title for a scene that was never saved.
    const QString proposed = doc_.GetPathName().empty() ? QString::fromStdString(doc_.GetTitle())
                                                        : QString::fromStdString(doc_.GetPathName());
    const QString path = CDocManagerEx::DoPromptFileName(services_, this, proposed, tr("Save As"), false);
    if (path.isEmpty()) return false;
    return OnSaveWithError(path);
}

void CMainFrame::AddRecent(const QString& path) {
    if (path.isEmpty()) return;
    // Paths are compared in absolute form, so a relative path resolves against the current
    // directory. An existing entry moves to the front: [a, b, c] plus b gives [b, a, c], then the
    // list is trimmed to kRecentFileCount.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent_.removeAll(absolute);
    recent_.prepend(absolute);
    while (recent_.size() > kRecentFileCount) recent_.removeLast();
    // All slots are rewritten, and unused ones are cleared with empty strings so that entries
    // which fell off the list cannot come back on the next start.
    for (int i = 0; i < kRecentFileCount; ++i)
        Settings().SetRecentFile(i + 1, i < recent_.size() ? recent_[i] : QString());
    RebuildRecentMenu();
}

void CMainFrame::RemoveRecent(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // removeAll returns how many entries it removed. Zero means the path was not listed, and then
    // nothing is written.
    if (!recent_.removeAll(absolute)) return;
    for (int i = 0; i < kRecentFileCount; ++i)
        Settings().SetRecentFile(i + 1, i < recent_.size() ? recent_[i] : QString());
    RebuildRecentMenu();
}

void CMainFrame::RebuildRecentMenu() {
    for (QAction* action : recent_actions_) {
        file_menu_->removeAction(action);
        actions_.remove(action->data().toInt());
        // deleteLater is used because this function can run from inside a recent entry's own
        // triggered handler (OpenDocumentFile calls AddRecent), and deleting the action there
        // would pull it from under its signal.
        action->deleteLater();
    }
    recent_actions_.clear();
    // An empty list shows one disabled placeholder under id kRecentFile. That id is shared with
    // the first real entry, but the two never coexist.
    if (recent_.isEmpty()) {
        auto* none = new QAction(tr("Recent File"), this);
        none->setEnabled(false);
        none->setData(kRecentFile);
        recent_actions_.append(none);
    }
    for (int i = 0; i < recent_.size(); ++i) {
        const QString path = recent_[i];
        // Entries read "&1 demo.vdq", "&2 ...", with the digit as the mnemonic. The full path
        // shows as the status tip, and each lambda keeps its own copy of the path.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), this);
        action->setData(kRecentFile + i);
        action->setStatusTip(path);
        connect(action, &QAction::triggered, this, [this, path] { OpenDocumentFile(path); });
        recent_actions_.append(action);
    }
    for (QAction* action : recent_actions_) {
        // Inserting each entry before the same anchor, in list order, keeps entry 1 at the top.
        file_menu_->insertAction(recent_anchor_, action);
        actions_.insert(action->data().toInt(), action);
    }
}

void CMainFrame::OnPaletteAccepted() {
    // An edited prototype is sent on as the Add command: it goes at the end of the scene, never into a loop
    // that happens to hold the selected line.
    OnAdd();
}

void CMainFrame::OnUpgradeWarning() {
    // The dialog starts from the current "do not show" setting.
    CUpgradeWarningDlg dialog(services_, Settings().Get(setting::kShowUpgrade), this);
    dialog.exec();
    // Written back whatever the dialog's result, as the box stood when it was taken.
    Settings().Set(setting::kShowUpgrade, dialog.do_not_show());
}

void CMainFrame::OnStartWindow() {
    CStartDlg dialog(services_.settings(), this);
    // Each picture triggers the matching action, so it runs the same handler as the menu command.
    // Any other result does nothing.
    switch (dialog.exec()) {
        case CStartDlg::kWizardPicture:
            Action(kWizard)->trigger();
            break;
        case CStartDlg::kOpenPicture:
            Action(kOpen)->trigger();
            break;
        case CStartDlg::kFlashIntroPicture:
            Action(kFlashIntro)->trigger();
            break;
        default:
            break;
    }
}

void CMainFrame::OnStartupDialogs(bool one_argument) {
    // A builder started on one file (the desktop opening a project) goes straight to work.
    if (one_argument) return;
    // The upgrade warning comes first, then the start window, each shown only while its setting is
    // 0.
    if (Settings().Get(setting::kShowUpgrade) == 0) OnUpgradeWarning();
    if (Settings().Get(setting::kStartDlg) == 0) OnStartWindow();
}

void CMainFrame::OnAdd() {
    AddCommand(palette_->TakeSelectedPrototype());
}

void CMainFrame::AddCommand(std::unique_ptr<CCommand> command) {
    // A null prototype inserts nothing, but the command states are still refreshed.
    if (command) scene_->InsertCommand(std::move(command), true);
    UpdateCommandUI();
}

void CMainFrame::OnPreview() {
    // A scene that fails CheckScene is never previewed.
    if (!scene_->CheckScene()) return;
    // With the save-before-preview option set, a modified scene is saved first; the preview goes
    // ahead whatever SaveDocument returns.
    if (doc_.GetRegistry().GetOptions().save_before_preview == 1 && doc_.IsModified()) SaveDocument();
    emit previewRequested();
    OpenPreview(doc_.GetRegistry());
}

void CMainFrame::PreviewOwnScene(std::vector<std::unique_ptr<CCommand>> scene) {
    // With a preview already open, the given commands are dropped: their unique_ptrs are destroyed
    // when this returns.
    if (preview_) return;
    auto registry = std::make_unique<CCommandRegistry>();
    // The fresh registry copies the document's options, so the preview behaves as it would for the
    // open scene.
    registry->GetOptions() = doc_.GetRegistry().GetOptions();
    for (auto& command : scene) registry->GetCommandList().Append(std::move(command));
    CCommandList& list = registry->GetCommandList();
    // The scene is shown only when CheckAll's count equals the list size; otherwise the registry
    // is dropped when this returns.
    if (list.CheckAll() != list.size()) return;
    // own_preview_scene_ keeps the registry alive for as long as the preview window that plays it.
    own_preview_scene_ = std::move(registry);
    OpenPreview(*own_preview_scene_);
}

void CMainFrame::OpenPreview(CCommandRegistry& scene) {
    if (preview_) return;
    // Window-modal over the editor, so the scene cannot change while it plays.
    auto* preview = new CClientTestWnd(scene, services_.settings(), this);
    // The window deletes itself on close, which nulls the guarded preview_ and allows the next
    // preview to open.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // The window has joined its player when it is destroyed: the scene it played can go then.
    if (&scene == own_preview_scene_.get())
        connect(preview, &QObject::destroyed, this, [this] { own_preview_scene_.reset(); });
    // Exit URLs from the preview go through OpenUrl, which filters them with IsBrowsableUrl.
    connect(preview, &CClientTestWnd::exitUrlRequested, this, [this](const QString& url) { OpenUrl(url); });
    preview_ = preview;
    preview->show();
    if (doc_.GetRegistry().GetOptions().preview_auto_start == 1)
        QMetaObject::invokeMethod(preview, &CClientTestWnd::Go, Qt::QueuedConnection);
}

CClientTestWnd* CMainFrame::Preview() const {
    return preview_.data();
}

bool CMainFrame::DumpScene() {
    // The dump is given SaveDocument as the save step it may call.
    return scene_->DumpScene([this] { SaveDocument(); });
}

bool CMainFrame::OpenUrl(const QString& url) {
    // Returns false for a URL that IsBrowsableUrl rejects; otherwise returns what OpenExternally
    // returns.
    if (!IsBrowsableUrl(url.toStdString())) return false;
    return OpenExternally(services_, url);
}

void CMainFrame::OnCleanCache() {
    const std::string title = GetFileTitlePart(doc_.GetPathName());
    // Without a title the folder would be the cache of every screen saver, and "." or ".." (a project
    // named "..vdq") the cache root or the folder above it: clean nothing then.
    if (title.empty() || title == "." || title == "..") {
        FrameMessageBox(services_, this, BuilderString(strings::builder::kSaveSceneFirst),
                        MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // A project saved as ".../demo.vdq" cleans root + "/demo". An empty cache root ends the
    // command silently.
    const std::string root = GetUpdateCacheRoot();
    if (root.empty()) return;
    const QString folder = QString::fromStdString(root + "/" + title);
    // A folder that does not exist counts as already erased.
    const bool ok = !QFileInfo(folder).isDir() || DeleteFolderTree(folder.toStdString());
    FrameMessageBox(services_, this, ok ? tr("Cache erased ok") : tr("Error while deleting cache!"),
                    ok ? MessageIcon::Information : MessageIcon::Stop, MessageButtons::Ok);
}

void CMainFrame::OnSupport() {
    // The support mail link is built with the current build number.
    OpenOrTell(services_, this, QString::fromStdString(SupportMailLink(BuildNumber())), HandOver::Mail);
}

bool CMainFrame::IsAlwaysOnTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void CMainFrame::SetAlwaysOnTop(bool on) {
    // An unchanged state returns early, avoiding the hide and re-show that changing the flag
    // causes.
    if (on == IsAlwaysOnTop()) return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides a shown window.
    if (visible) show();
    // The check mark is set here as well, so calls that do not come from the menu (the
    // constructor) still match.
    if (QAction* action = Action(kAlwaysOnTop)) action->setChecked(on);
}

QRect CMainFrame::InitialPlacement(const QString& stored, const QRect& primary, const QRect& primary_area,
                                   const QList<QRect>& screens) {
    // The fallback sits a fifth of the way into the primary screen, 770 wide and three fifths of
    // its height, kept inside the available area. A 1920×1080 screen at 0,0 gives (384, 216, 770,
    // 648) before the keep-inside step.
    const QRect fallback =
        KeptInside(QRect(primary.x() + primary.width() / 5, primary.y() + primary.height() / 5, 770,
                         primary.height() * 3 / 5),
                   primary_area);
    // The stored form is "x,y,w,h". Spaces around each part are trimmed, and a wrong part count or
    // a non-integer part gives the fallback.
    const QStringList parts = stored.split(',');
    if (parts.size() != 4) return fallback;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return fallback;
    }
    // Width and height must each be 1..kMaxWindowExtent.
    if (v[2] <= 0 || v[3] <= 0 || v[2] > kMaxWindowExtent || v[3] > kMaxWindowExtent) return fallback;
    // A corner this far out is no placement, and its far edge would not fit in an int.
    for (int i = 0; i < 2; ++i)
        if (v[i] < -kMaxWindowExtent || v[i] > kMaxWindowExtent) return fallback;
    const QRect place(v[0], v[1], v[2], v[3]);
    // The top strip (where the title bar is) must be reachable on some screen.
    const QRect top(place.x(), place.y(), place.width(), std::min(place.height(), 30));
    for (const QRect& screen : screens)
        if (screen.intersects(top)) return place;
    return fallback;
}

void CMainFrame::RestorePlacement() {
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024×768 rectangle at the origin stands in for both the screen
    // and its available area.
    const QRect primary_rect = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    const QRect primary_area = primary ? primary->availableGeometry() : primary_rect;
    setGeometry(InitialPlacement(Settings().Get(setting::kWindowPlace), primary_rect, primary_area, screens));
    // The width the user left, or at first one that shows the palette's longest name whatever the font.
    const IntSetting splitter{setting::kSplitter.section, setting::kSplitter.name,
                              std::max(setting::kSplitter.fallback, palette_->sizeHint().width())};
    // The palette gets at least 1 pixel, and the scene gets the rest of the window's width, also
    // at least 1. width() already reflects the setGeometry call above.
    const int palette_width = std::max(1, Settings().Get(splitter));
    splitter_->setSizes({palette_width, std::max(1, width() - palette_width)});
}

int CMainFrame::StoredShowCommand() const {
    // Returns the raw stored value; SavePlacement writes only kShowNormal or kShowMaximized.
    return Settings().Get(setting::kWindowShow);
}

void CMainFrame::SavePlacement() {
    // A minimized window writes nothing at all, so the previous placement, show state and splitter
    // width stay stored.
    if (isMinimized()) return;
    // For a maximized or full-screen window the normal geometry is stored, so the next start
    // restores the unmaximized rectangle. Full screen is stored as kShowNormal, since only
    // isMaximized selects kShowMaximized.
    const QRect place = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    Settings().Set(
        setting::kWindowPlace,
        QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()));
    Settings().Set(setting::kWindowShow, isMaximized() ? kShowMaximized : kShowNormal);
    Settings().Set(setting::kSplitter, palette_->width());
    // The bar state is stored as Base64 so the binary blob fits in a string setting; the
    // constructor decodes it.
    Settings().Set(setting::kBarState, QString::fromLatin1(saveState().toBase64()));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses reaching the two panes while the frame is enabled are handled; everything
    // else goes to the base class.
    if (event->type() == QEvent::KeyPress && isEnabled() && (watched == palette_ || watched == scene_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With only two panes, Tab and Shift+Tab both move focus to the other pane. Returning true
        // consumes the key, so the pane never sees it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            QWidget* other =
                watched == scene_ ? static_cast<QWidget*>(palette_) : static_cast<QWidget*>(scene_);
            other->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Placement is saved before the prompt, so it is written even when the user then cancels the
    // close.
    SavePlacement();
    std::string error;
    QtFontHeights heights;
    // A failure here is reported, but the close still goes on to the save prompt.
    if (!doc_.GetRegistry().LoadSaveOptions(false, &heights, &error))
        FrameMessageBox(services_, this, QString::fromStdString(error), MessageIcon::Stop,
                        MessageButtons::Ok);
    // Ignoring the event keeps the window open after a cancel.
    if (!SaveModifiedPrompt()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted when at least one of its URLs is a local file.
    if (event->mimeData()->hasUrls()) {
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) return event->acceptProposedAction();
    }
    QMainWindow::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // Only the first local file is opened; the other URLs are ignored. The window is raised and
    // activated first, so the save prompt and any error messages appear in front.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        raise();
        activateWindow();
        OpenDocumentFile(url.toLocalFile());
        return;
    }
    QMainWindow::dropEvent(event);
}

}  // namespace skenvara
