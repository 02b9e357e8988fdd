// As root the web engine refuses to start its sandbox and ends the whole process: the builder's preview
// then shows no page or movie, says so once a play, and plays the rest of the scene, which stays as it
// was. Run as root with the sandbox variables unset, as an ordinary root session has them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>
#include <mutex>

#include "builder/preview/client_test_wnd.h"
#include "engine/base/engine_services.h"
#include "engine/base/notifier.h"
#include "engine/commands/html_commands.h"
#include "engine/commands/media.h"
#include "engine/commands/simple_commands.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"
#include "tests/builder/preview/preview_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/swf_writer.h"
#include "web/web_engine_refusal.h"

namespace skenvara {
namespace {

TEST(WebEngineRefused, OnlyRootWithoutAnExplicitOptOut) {
    struct Case {
        bool root;
        const char* disable;
        const char* flags;
        bool refused;
    } cases[] = {
        {false, nullptr, nullptr, false},
        {true, nullptr, nullptr, true},
        {true, "1", nullptr, false},
        {true, "", nullptr, true},  // set but empty: no opt-out
        {true, nullptr, "--no-sandbox", false},
        {true, nullptr, "--disable-gpu  --no-sandbox --foo", false},
        {true, nullptr, "--no-sandboxes --disable-gpu", true},
        {true, nullptr, "--disable-gpu", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebEngineRefused(c.root, c.disable, c.flags), c.refused)
            << c.root << " " << (c.disable ? c.disable : "-") << " " << (c.flags ? c.flags : "-");
}

// Answers every message at once, from whichever thread asks, and keeps them.
class KeepingNotifier : public Notifier {
public:
    int MessageBox(std::string_view text, MessageIcon, MessageButtons) override {
        std::lock_guard lock(mutex);
        messages.emplace_back(text);
        return IDOK;
    }
    std::vector<std::string> Messages() {
        std::lock_guard lock(mutex);
        return messages;
    }
    std::mutex mutex;
    std::vector<std::string> messages;

private:
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

TEST(PreviewAsRoot, PagesAndMoviesAreSkippedWithOneMessageAndTheSceneGoesOn) {
    TestServices services;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    KeepingNotifier notifier;
    CCommandRegistry scene;
    CCommandList& list = scene.GetCommandList();
    for (int i = 0; i < 2; ++i) {
        auto* show = static_cast<CShowHtml*>(list.Append(std::make_unique<CShowHtml>()));
        show->name = "page.html";
        show->data = {'<', 'p', '>'};
        auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
        media->kind = kMediaFlash;
        media->data = test::MakeSwf({});
        auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
        play->SetTarget(media);
        media->AddDependent(play);
        play->param.wait.wait = 1;
    }
    auto* cls = static_cast<CCls*>(list.Append(std::make_unique<CCls>()));
    cls->param.colour = test::kClsColour;
    const size_t commands = list.size();

    CClientTestWnd w(scene, services.settings());
    w.show();
    for (int play = 0; play < 2; ++play) {
        QSignalSpy finished(&w, &CClientTestWnd::playFinished);
        ASSERT_TRUE(w.Go());
        ASSERT_TRUE(test::WaitFor([&] { return finished.count() > 0; }, 20000));
        EXPECT_EQ(test::PixelAt(w, 10, 10), MakePixel(255, 0, 0)) << "the scene stopped at its page";
        EXPECT_EQ(test::OpenHosts(w), 0);
        // Once a play, however many pages and movies it holds.
        EXPECT_EQ(notifier.Messages().size(), size_t(play + 1));
    }
    EXPECT_EQ(notifier.Messages().front(), LoadString(strings::builder::kPagesNotShownAsRoot));
    EXPECT_EQ(list.size(), commands);
}

}  // namespace
}  // namespace skenvara
