#include "frame_test_support.h"

#include <QFile>
#include <QTest>

#include "builder/core/scene_doc.h"
#include "builder/frame/doc_manager.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_view.h"
#include "builder/profile/builder_profile.h"
#include "engine/scene/scene_archive.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {

void FrameTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
}

void FrameTest::WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

std::vector<uint8_t> FrameTest::ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    return std::vector<uint8_t>(all.begin(), all.end());
}

std::unique_ptr<CCommand> FrameTest::Make(int code, bool disabled) {
    auto command = MakeCommand(code);
    command->SetDisabled(disabled);
    return command;
}

void FrameTest::WriteProject(const QString& path, const std::vector<int>& codes) {
    CCommandList list;
    for (int code : codes) list.Append(Make(code));
    ASSERT_TRUE(SaveSceneToFile(path.toStdString(), list));
}

void ShownFrameTest::SetUp() {
    FrameTest::SetUp();
    doc = std::make_unique<CSceneDoc>();
    frame = std::make_unique<CMainFrame>(services(), *doc);
    frame->resize(800, 500);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
}

void ShownFrameTest::TearDown() {
    doc->SetModifiedFlag(false);
    frame.reset();
    doc.reset();
    services().run_file_dialog = {};
    FrameTest::TearDown();
}

CSceneView& ShownFrameTest::View() {
    return *frame->SceneView();
}

}  // namespace skenvara::test
