#pragma once
// The builder's main window: palette and scene list side by side, menus, toolbar and status bar over the
// one open document. It routes the commands to the list and the palette, asks to save changes before the
// scene is replaced or the window closes, and keeps its placement, its bars and the recent files in the
// builder's settings.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "resources/string_ids.h"

class QAction;
class QMenu;
class QSplitter;

namespace skenvara {

class BuilderServices;
class BuilderSettings;
class CCommand;
class CCommandRegistry;
class CSceneDoc;
class CClientTestWnd;
class CCommView;
class CSceneView;
class CToolBarEx;

// The frame's command ids (menu items, toolbar buttons and their enabling rules). A command's prompt is the
// string of its id, so the two commands that have one take their ids from the prompts' names.
namespace frame_cmd {
constexpr int kNew = 57600, kOpen = 57601, kSave = 57603, kSaveAs = 57604, kRecentFile = 57616, kExit = 57665;
constexpr int kMake = strings::builder::kMakePrompt, kMakeEmpty = strings::builder::kMakeEmptyPrompt,
              kMakeV4 = 32776, kMakeHtmlPresentation = 32781, kMakeFlashPresentation = 32782;
constexpr int kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32799, kSelectAll = 57642;
constexpr int kOptions = 32801, kReuse = 32869, kPreview = 32793, kToolbar = 59392, kStatusBar = 59393,
              kRefresh = 32792, kAlwaysOnTop = 32501;
constexpr int kCurrent = 32800, kAdd = 32797, kInsert = 32798, kDeactivate = 32795, kActivate = 32794,
              kActivateAll = 32796;
constexpr int kWizard = 32872, kStartWindow = 32876, kCleanCache = 32774;
constexpr int kHelp = 34811, kUpgradeWarning = 32777, kFlashIntro = 32773, kAbout = 57664, kSupport = 32778,
              kHomepage = 32779;
}  // namespace frame_cmd

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kRecentFileCount = 4;

    // The frame and the windows it opens reach what they need outside themselves through `services`.
    CMainFrame(BuilderServices& services, CSceneDoc& doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Asks to save changes first; on a refused file shows "<path>\n\ncannot be opened." and keeps the
    // open scene. Returns false when nothing was opened.
    bool OpenDocumentFile(const QString& path);
    // New empty scene after the save-changes prompt.
    bool NewDocument();
    CSceneDoc& document();
    CSceneView* SceneView();
    CCommView* PaletteView();

    // Save: under the scene's path, or through Save As when it has none. False when nothing was saved.
    bool SaveDocument();
    bool SaveDocumentAs();
    // "Save changes to <title>?" when the scene is modified, then the clipboard step of the clipboard-on-
    // exit option: 1 empties the clipboard of copied scene lines, 2 asks first. True when the caller may
    // go on (nothing else changes otherwise).
    bool SaveModifiedPrompt();

    // The action of a command id (null for an unknown id), and the enabling rules applied to all.
    QAction* Action(int id) const;
    void UpdateCommandUI();
    QStringList recent_files() const { return recent_; }
    bool IsAlwaysOnTop() const;
    void SetAlwaysOnTop(bool on);
    QSplitter* splitter() const { return splitter_; }
    CToolBarEx* tool_bar() const { return tool_bar_; }
    // The stored show command ("WindowShow": 3 maximised, otherwise normal).
    int StoredShowCommand() const;
    // Appends a command made elsewhere (the wizard) at the end of the scene.
    void AddCommand(std::unique_ptr<CCommand> command);
    // Opens an http or https link from the preview in the browser; other links are ignored.
    bool OpenUrl(const QString& url);
    // Plays `scene` in the preview as a scene of its own (the wizard's Preview SS): the open document,
    // its title and the recent files stay as they are. The frame keeps the scene while the preview is open.
    void PreviewOwnScene(std::vector<std::unique_ptr<CCommand>> scene);
    // The preview window while it is open (it deletes itself when closed), else null.
    CClientTestWnd* Preview() const;
    // Writes the scene as text beside the project (Ctrl+Shift+=).
    bool DumpScene();
    // After the first show: the upgrade warning and the start window, each unless its box stopped it,
    // and neither when the builder was started with exactly one argument.
    void OnStartupDialogs(bool one_argument);
    // The start window; a picture's result runs the wizard, Open or the flash introduction.
    void OnStartWindow();

    // Where the frame goes: the stored "x,y,width,height" when it is four numbers, of positive size, and
    // its top lies on one of `screens`; otherwise a fifth of the way into `primary`, 770 wide and three
    // fifths of its height high, moved and cut to lie inside `primary_area` (the primary screen's free
    // area, which a scaled desktop makes smaller).
    static QRect InitialPlacement(const QString& stored, const QRect& primary, const QRect& primary_area,
                                  const QList<QRect>& screens);

signals:
    void aboutRequested();   // About Skenvara...   (the program shows the About box)
    void helpRequested();    // Help Topics (F1)
    void wizardRequested();  // Wizard (Ctrl+W)
    // Make HTML Presentation SCR (`html`) and Make Flash Presentation SCR
    void presentationRequested(bool html);
    void previewRequested();  // Preview passed the scene check; the preview window opens next

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* MakeAction(int id, const QString& text, const QKeySequence& shortcut = {});
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void RestorePlacement();
    void SavePlacement();
    void UpdateTitle();
    void AddRecent(const QString& path);
    void RemoveRecent(const QString& path);
    void RebuildRecentMenu();
    void OnPaletteAccepted();
    void OnAdd();
    void OnUpgradeWarning();
    void OnPreview();
    void OpenPreview(CCommandRegistry& scene);
    void OnCleanCache();
    void OnSupport();
    bool OnSaveWithError(const QString& path);
    bool AskToSaveChanges();
    void ClipboardStepOnClose();

    BuilderSettings& Settings() const;

    BuilderServices& services_;
    CSceneDoc& doc_;
    QSplitter* splitter_ = nullptr;
    CCommView* palette_ = nullptr;
    CSceneView* scene_ = nullptr;
    CToolBarEx* tool_bar_ = nullptr;
    QMenu* file_menu_ = nullptr;
    QAction* recent_anchor_ = nullptr;
    QList<QAction*> recent_actions_;
    QHash<int, QAction*> actions_;
    QStringList recent_;
    QPointer<CClientTestWnd> preview_;
    // The scene that the open preview plays when it is not the document's.
    std::unique_ptr<CCommandRegistry> own_preview_scene_;
};

}  // namespace skenvara
