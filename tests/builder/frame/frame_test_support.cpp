/*
 * Gives the frame tests their shared helpers: a scoped environment variable, a recorder of what
 * the progress window paints, lookups of that window, byte-level file access inside each test's
 * temporary folder, and a fixture that shows a main window. PaintedProgress watches every
 * application event through its filter, so it has to exist before the make starts painting.
 * ShownFrameTest creates the document before the frame that references it, and destroys the frame
 * first.
 */
#include "frame_test_support.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <algorithm>

#include "builder/core/scene_doc.h"
#include "builder/frame/doc_manager.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_view.h"
#include "builder/profile/builder_profile.h"
#include "engine/scene/scene_archive.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {

// Records whether the variable existed and its old value before overwriting it, so the destructor
// can either put it back or unset it.
EnvValue::EnvValue(const char* name, const QByteArray& value)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
}

EnvValue::~EnvValue() {
    // Whether the variable existed is kept apart from its value, so a variable that was set to an
    // empty value comes back empty instead of being removed.
    if (had_)
        qputenv(name_, old_);
    else
        qunsetenv(name_);
}

PaintedProgress::PaintedProgress() {
    // The filter sits on the whole application, so it also sees paints of windows created after
    // this object.
    qApp->installEventFilter(this);
}

// Only Paint events are recorded, so a status or bar value that was set but never drawn is not
// listed. Returning false lets every event still reach its widget.
bool PaintedProgress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("control1347"))
        statuses.push_back(static_cast<QLabel*>(watched)->text());
    if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("control1346"))
        bar.push_back(static_cast<QProgressBar*>(watched)->value());
    return false;
}

// True when any painted status begins with `status_start`; an empty prefix matches as soon as
// anything has been painted.
bool PaintedProgress::Painted(const QString& status_start) const {
    return std::any_of(statuses.begin(), statuses.end(),
                       [&](const QString& s) { return s.startsWith(status_start); });
}

QWidget* ShownProgressWindow() {
    // Only a visible window counts, so a hidden but still existing progress dialog gives null.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("makeProgressDialog") && w->isVisible()) return w;
    return nullptr;
}

QPushButton* ExpectProgressCancelAt(const QString& status) {
    QWidget* window = ShownProgressWindow();
    // The checks use EXPECT, so the calling test keeps running; a null result tells the caller to
    // stop using the window.
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    EXPECT_TRUE(window->windowHandle() && window->windowHandle()->isExposed());
    auto* line = window->findChild<QLabel*>(QStringLiteral("control1347"));
    EXPECT_EQ(line ? line->text() : QString(), status);
    // The first push button found in the window is taken as its Cancel.
    auto* cancel = window->findChild<QPushButton*>();
    EXPECT_TRUE(cancel && cancel->isVisible());
    return cancel;
}

void FrameTest::SetUp() {
    // Failing here stops the test before any helper writes into a folder that does not exist.
    ASSERT_TRUE(dir_.isValid());
}

void FrameTest::WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile file(path);
    // An ASSERT inside this void helper returns only from the helper; the calling test goes on
    // after the failure is recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

std::vector<uint8_t> FrameTest::ReadBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty vector, the same result as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    return std::vector<uint8_t>(all.begin(), all.end());
}

std::unique_ptr<CCommand> FrameTest::Make(int code, bool disabled) {
    // Builds the command for `code` through MakeCommand, then sets its disabled state.
    auto command = MakeCommand(code);
    command->SetDisabled(disabled);
    return command;
}

void FrameTest::WriteProject(const QString& path, const std::vector<int>& codes) {
    CCommandList list;
    // Each command's ownership moves into the list, which SaveSceneToFile then writes.
    for (int code : codes) list.Append(Make(code));
    ASSERT_TRUE(SaveSceneToFile(path.toStdString(), list));
}

void ShownFrameTest::SetUp() {
    FrameTest::SetUp();
    doc = std::make_unique<CSceneDoc>();
    frame = std::make_unique<CMainFrame>(services(), *doc);
    frame->resize(800, 500);
    frame->show();
    // Waits until the window is really on the screen, so painting and geometry are real when the
    // test starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
}

void ShownFrameTest::TearDown() {
    // Clears the modified flag, so the frame is destroyed on a scene with no unsaved changes.
    doc->SetModifiedFlag(false);
    // The frame goes first because it holds a reference to the document.
    frame.reset();
    doc.reset();
    // Drops any dialog hook the test installed; the hook may capture that test's locals.
    services().run_file_dialog = {};
    FrameTest::TearDown();
}

CSceneView& ShownFrameTest::View() {
    return *frame->SceneView();
}

}  // namespace skenvara::test
