#pragma once
// What the frame tests share: a private settings folder and scratch folder per test, message boxes
// answered from a script and recorded, files opened "externally" recorded, and a command editor whose
// answer the test chooses.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "builder/controls/frame_prompts.h"
#include "engine/base/engine_services.h"
#include "engine/model/command_dialogs.h"
#include "engine/scene/command_registry.h"
#include "tests/support/builder_test_services.h"

namespace skenvara {
class CMainFrame;
class CSceneDoc;
class CSceneView;
}  // namespace skenvara

class QPushButton;
class QWidget;

namespace skenvara::test {

class ScriptedEditor : public CommandEditor {
public:
    int EditCommand(CCommand& working_copy, DialogParent) override {
        ++calls;
        last_type = working_copy.GetType();
        return result;
    }
    int result = IDOK;
    int calls = 0;
    int last_type = -1;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;

    QString Path(const QString& name) const { return dir_.filePath(name); }
    static void WriteBytes(const QString& path, const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> ReadBytes(const QString& path);
    // A command of type `code`, disabled when asked.
    static std::unique_ptr<CCommand> Make(int code, bool disabled = false);
    // Writes a project file with commands of these types.
    static void WriteProject(const QString& path, const std::vector<int>& codes);

    // What the windows under test are given.
    BuilderServices& services() { return services_.services(); }
    BuilderSettings& settings() { return services_.settings(); }

    // Message boxes: each takes the next scripted answer (IDOK for a plain message, IDNO for a question
    // when the script is empty) and is recorded.
    TestServices services_;
    std::deque<int>& answers = services_.answers;
    std::vector<QString>& messages = services_.messages;
    std::vector<QString>& opened = services_.opened;
    ScriptedEditor editor;

private:
    QTemporaryDir dir_;
    FrameNotifier notifier_{services_.services()};
    ScopedEngineServices engine_services_{EngineServicesInForce().With(&notifier_).With(&editor)};
};

// Sets an environment variable for the life of the object.
class EnvValue {
public:
    EnvValue(const char* name, const QByteArray& value);
    ~EnvValue();
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// What the Make progress window showed on the screen: each status and bar value it painted, in order.
class PaintedProgress : public QObject {
public:
    PaintedProgress();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Painted(const QString& status_start) const;

    std::vector<QString> statuses;
    std::vector<int> bar;
};

// The Make progress window while it is shown, else null.
QWidget* ShownProgressWindow();
// The Make progress window's Cancel, as a make step's message finds it: checks that the window is shown and
// on the screen (its events handled while the make works), that its status line reads `status` and that it
// offers Cancel. Null, after a failure, when the window is not shown.
QPushButton* ExpectProgressCancelAt(const QString& status);

// A main window on a new document, shown at 800 x 500 and exposed; beeps are counted.
class ShownFrameTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    CSceneView& View();

    int& beeps = services_.beeps;
    std::unique_ptr<CSceneDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace skenvara::test
