/*
 * Runs the start scene from its first panel to the lobby against a local head server process. The
 * fixture shares one such process among its tests and points a fresh engine at it before each;
 * Begin then loads the scene and keeps its Main for the checks. Seconds moves the scene through
 * its timed panels, while waits that depend on a server's answer go through PumpUntil, which
 * leaves real time between frames. Settings, scripts and the peer's mode have to be in place
 * before Begin, since the scene starts its work from there.
 */
#include "session/StartScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/services/AccountManager.h"
#include "core/CertificateValidator.h"
#include "core/GlobalSettingsManager.h"
#include "core/perks/LifeScoreManager.h"
#include "core/services/HeadServerWebRequest.h"
#include "customanim/CustomAnimManager.h"
#include "session/ProcessWideState.h"
#include "engine/Engine.h"
#include "lobby/AboutInformationUIController.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyScene.h"
#include "core/perks/FeatureManager.h"
#include "privateservers/PrivateServerManager.h"
#include "support/PeerProcess.h"
#include "lobby/LobbyFixture.h"
#include "privateservers/RootServiceFixture.h"

using game::GlobalSettingsManager;
using game::Main;

namespace {

class StartSceneTest : public testsupport::LobbyTest {
protected:
    // The peer is started once for the suite, so a mode set through Control carries over to later
    // tests until it is set back.
    static void SetUpTestSuite() { s_peer = new testsupport::PeerProcess("head_peer.py", {}); }
    static void TearDownTestSuite() {
        delete s_peer;
        s_peer = nullptr;
    }
    void SetUp() override {
        LobbyTest::SetUp();
        ASSERT_TRUE(s_peer->running());
        auto& p = eng().prefs();
        const std::string head = "https://127.0.0.1:" + std::to_string(s_peer->port()) + "/";
        // Both head server settings lead to the same peer, so it answers whichever of them the
        // client asks.
        p.SetOverride("HeadServer1", head);
        p.SetOverride("HeadServer2", head);
        p.SetOverride(game::CertificateValidator::kPubKeySetting, s_peer->info()["pubkey"]);
        // Scenes are loaded by name, so both must be registered before Begin: the start scene
        // itself and the lobby it moves on to.
        eng().scenes().Register(Main::kSceneName, game::BuildStartScene);
        eng().scenes().Register(Main::kLobbyScene, game::BuildLobbyScene);
    }
    // Uses EXPECT rather than ASSERT because ASSERT can only return from a void function; a failed
    // lookup gives null, which the callers' ASSERT_TRUE turns into a stop.
    Main* Begin() {
        EXPECT_TRUE(eng().scenes().LoadSceneNow(Main::kSceneName));
        auto* o = eng().scenes().activeScene()->Find("Start");
        EXPECT_NE(o, nullptr);
        main = o ? o->GetComponent<Main>() : nullptr;
        return main;
    }
    // The path is relative to Main's object, so Begin must have succeeded. A path that isn't found
    // counts as not active, just like a hidden object.
    bool Active(const std::string& path) const {
        auto* o = main->gameObject().FindChild(path);
        return o && o->activeInHierarchy();
    }
    bool WaitingTextShown() const { return Active("WaitingText"); }
    // Sets how the head peer answers ("none", "hang", ...).
    static bool Control(const std::string& mode) {
        // The request is made by a separate Python process with certificate checks off, so the
        // client's own pinning and requests stay out of it. The call blocks until the peer
        // replies; a refused connection or an HTTP error makes Python exit with a nonzero code,
        // which comes back as false.
        const std::string url = "https://127.0.0.1:" + std::to_string(s_peer->port()) + "/control?misbehave=" + mode;
        const std::string cmd = "python3 -c \"import ssl,urllib.request;urllib.request.urlopen('" + url +
                                "',context=ssl._create_unverified_context()).read()\"";
        return std::system(cmd.c_str()) == 0;
    }
    // Frames (with real pauses for the head peer) until the lobby is loaded.
    bool UntilLobby() {
        return PumpUntil([this] {
            auto* s = eng().scenes().activeScene();
            return s && s->name() == Main::kLobbyScene;
        });
    }
    static inline testsupport::PeerProcess* s_peer = nullptr;
    Main* main = nullptr;
};

TEST_F(StartSceneTest, PanelsThenTheAboutOnceThenTheManagersAndTheLobby) {
    eng().prefs().SetString(GlobalSettingsManager::kFirstLanguageTag, "en");
    ASSERT_TRUE(Begin());
    Seconds(0.2);
    // Forced at every start, whatever was stored.
    EXPECT_EQ(GlobalSettingsManager::instance().firstLanguage(), "zh");
    EXPECT_TRUE(GlobalSettingsManager::instance().useBWFForSpeeches());
    EXPECT_TRUE(Active("Credits/Studio"));
    EXPECT_FALSE(Active("Credits/Adaptation"));
    Shot("start_credit");
    // Fade out (0.5 s), 3 s shown, fade in (0.5 s): then the next panel.
    Seconds(4.1);
    EXPECT_FALSE(Active("Credits/Studio"));
    EXPECT_TRUE(Active("Credits/Adaptation"));
    EXPECT_TRUE(Drew("DEV ARU RADA"));
    EXPECT_FALSE(WaitingTextShown());
    Seconds(3.6);
    // The clock is now at about 7.9 s and the second panel ends at 8 s. Stepping single frames
    // from here stops close to the moment the about panel appears, which the 5 second check of its
    // OK is measured from.
    for (int i = 0; i < 40 && !main->aboutPanel(); ++i) Step();
    EXPECT_TRUE(main->splashDisplayed());
    auto* about = main->aboutPanel();
    ASSERT_NE(about, nullptr);
    auto* dialog = about->GetComponent<game::AboutInformationUIController>();
    EXPECT_TRUE(about->activeInHierarchy());
    // Its OK shows after 5 seconds, not before; the waiting text waits for it.
    Seconds(4.8);
    EXPECT_FALSE(dialog->okButton->gameObject().activeInHierarchy());
    Seconds(0.4);
    EXPECT_TRUE(dialog->okButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(WaitingTextShown());
    Shot("start_about_zh");
    // The click may destroy the panel, so it is watched through a Ref, which can be tested
    // afterwards where the raw pointer could dangle.
    const engine::Ref<engine::GameObject> panel(about);
    Click(&dialog->okButton->gameObject());
    Step();
    // The OK closes the panel for good: it is gone or at least hidden.
    EXPECT_TRUE(!panel || !panel->activeInHierarchy());
    EXPECT_TRUE(GlobalSettingsManager::instance().aboutInfoDisplayed());
    ASSERT_TRUE(UntilLobby());
    EXPECT_NE(game::AccountManager::singleton(), nullptr);
    EXPECT_FALSE(game::AccountManager::singleton()->processing());
    for (auto* c : std::initializer_list<engine::Component*>{
             game::GameServerManager::singleton(), game::PrivateServerManager::singleton(),
             game::FeatureManager::singleton(), game::LifeScoreManager::singleton()})
        EXPECT_NE(c, nullptr);
    EXPECT_EQ(game::GameServerManager::singleton()->gameObject().name(), "GameServerManager");
    EXPECT_FALSE(game::FeatureManager::singleton()->initializing());
    // The clip store opened after the first frame, before the lobby.
    ASSERT_NE(game::CustomAnimManager::Instance(), nullptr);
    EXPECT_TRUE(game::CustomAnimManager::Instance()->initialized());
}

TEST_F(StartSceneTest, ThePrivateServerProfileIsAskedForAgainUntilItComes) {
    // With the about marked as shown, no panel has to be clicked away on the road to the lobby.
    GlobalSettingsManager::instance().SetAboutInfoDisplayed(true);
    testsupport::RootPeer root;
    // The first two fetches get a 500 and the third goes through, hence three queries below. The
    // root's key is pinned as the second key because SetUp has put the head peer's key in the
    // first, and both servers are needed here.
    root.Start(eng(), R"([{"path": "GetUserProfile", "http": 500, "times": 2}])", {}, true);
    ASSERT_TRUE(Begin());
    // When each fetch reached the service, by the client's clock: a failure is asked again after a pause that
    // doubles, not at once.
    std::vector<double> asked;
    ASSERT_TRUE(PumpUntil([&] {
        // Runs before every frame and stamps each newly recorded query with the current time, so
        // asked grows in step with the service's record.
        for (size_t n = root.Queries("GetUserProfile").size(); asked.size() < n;)
            asked.push_back(eng().time().unscaledTime());
        auto* m = game::PrivateServerManager::singleton();
        auto* s = eng().scenes().activeScene();
        return m && m->firstSyncWithServerDone() && s && s->name() == Main::kLobbyScene;
    }));
    EXPECT_EQ(root.Queries("GetUserProfile").size(), 3u);
    ASSERT_EQ(asked.size(), 3u);
    // The 0.2 s of slack is there because a query is stamped when a poll first sees it in the
    // record, a little after it was sent, so a measured gap can come out short.
    EXPECT_GE(asked[1] - asked[0], Main::kFirstProfileRetrySeconds - 0.2);
    EXPECT_GE(asked[2] - asked[1], 2 * Main::kFirstProfileRetrySeconds - 0.2);
    EXPECT_EQ(game::PrivateServerManager::singleton()->ownServers().size(), 2u);
    EXPECT_EQ(game::PrivateServerManager::singleton()->gameObject().name(), "PrivateServerManager");
}

TEST(StartSceneProfileRetry, ThePauseDoublesUpToAMinute) {
    // The pause is 2 s doubled for each further failure: 5 failures give 32 s, and 6 would give 64
    // s but are held at 60. The count of 1000 checks that the doubling doesn't overflow on a long
    // outage.
    const std::vector<std::pair<int, double>> cases = {{1, 2}, {2, 4}, {3, 8}, {5, 32}, {6, 60}, {7, 60}, {1000, 60}};
    for (auto [failures, seconds] : cases) EXPECT_EQ(Main::ProfileRetrySeconds(failures), seconds) << failures;
}

TEST_F(StartSceneTest, TheSameFullVersionSkipsTheAboutAndTheWaitingTextPulsesAfterThePanels) {
    GlobalSettingsManager::instance().SetAboutInfoDisplayed(true);
    // The head server holds its answers, so the start scene waits for the account after the panels; each held
    // request ends with the request's time limit, well after the checks below.
    eng().prefs().SetOverride(game::HeadServerWebRequest::kTimeoutSetting, "10000");
    ASSERT_TRUE(Control("hang"));
    main = nullptr;
    ASSERT_TRUE(Begin());
    main->SetBlockSplash(true);
    // Longer than both panels take together (8 s), so the first would be long gone without the
    // block.
    Seconds(8.5);
    EXPECT_TRUE(Active("Credits/Studio")) << "held after its display time";
    EXPECT_FALSE(WaitingTextShown());
    main->SetBlockSplash(false);
    // Enough for the held panel to leave and the second to run its full 4 s.
    Seconds(8.3);
    ASSERT_EQ(eng().scenes().activeScene()->name(), Main::kSceneName) << "the account came in all the same";
    EXPECT_TRUE(main->splashDisplayed());
    EXPECT_TRUE(main->aboutInfoDisplayed());
    EXPECT_EQ(main->aboutPanel(), nullptr);
    ASSERT_TRUE(WaitingTextShown());
    EXPECT_TRUE(Drew("正在连接服务器..."));
    // The text pulses: over a few seconds its opacity runs from clear to solid and back.
    engine::ui::Text* text = main->waitingText.get();
    ASSERT_NE(text, nullptr);
    // Each starts at the opposite end of the range, so the first sampled frame replaces them.
    float faintest = 1, strongest = 0;
    for (int i = 0; i < int(3.2 / kFrame); ++i) {
        Step();
        faintest = std::min(faintest, text->color.a);
        strongest = std::max(strongest, text->color.a);
    }
    EXPECT_LT(faintest, 0.1f);
    EXPECT_GT(strongest, 0.9f);
    Shot("start_waiting");
    // The peer must answer again before the lobby can come, and later tests of the suite share it.
    ASSERT_TRUE(Control("none"));
    ASSERT_TRUE(UntilLobby());
}

}  // namespace
