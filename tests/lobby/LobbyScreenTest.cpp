/*
 * Builds the lobby on a headless screen, presses its buttons and keys, and reads back which
 * objects are active, which texts were drawn and what was asked of other parts. Saved values,
 * links and prompts that start-up acts on are put in place before MakeLobby, which also runs the
 * first frames. The fixture swaps the server browser for a counting one, so presses can be checked
 * without a server list. Later tests cover the ways back into the lobby: from an end screen,
 * during a cooldown and after an earlier update alert.
 */
#include <gtest/gtest.h>

#include "core/services/RatePrompt.h"
#include "engine/Input.h"
#include "engine/ui/Dialogs.h"
#include "lineage/DeeplinkManager.h"
#include "lineage/LineageUIController.h"
#include "lobby/GameServerBrowserUIController.h"
#include "lobby/GameServerManager.h"
#include "lobby/IGameServerBrowser.h"
#include "lobby/LobbyScene.h"
#include "lobby/PlayCooldown.h"
#include "platform/GameStatisticsManager.h"
#include "lobby/SettingsUIController.h"
#include "players/EndScreens.h"
#include "lobby/LobbyFixture.h"

using testsupport::LobbyTest;

namespace {

// A browser that counts what the lobby asks of it.
class CountingBrowser : public engine::Component, public game::IGameServerBrowser {
public:
    void Initialize(game::LobbyUIController* lobby) override {
        ++initialized;
        this->lobby = lobby;
    }
    // Activates the object as well as counting, so a browser that a test has hidden comes back
    // with the next press.
    void Display() override {
        ++displayed;
        gameObject().SetActive(true);
    }
    int initialized = 0, displayed = 0;
    game::LobbyUIController* lobby = nullptr;
};

class LobbyScreenTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // Registered after the base SetUp, which registers the lobby's own templates, so that this
        // builder is the one found under the name.
        eng().scenes().RegisterTemplate("ServerBrowser", [](engine::GameObject* parent) {
            auto* o = engine::GameObject::Create("ServerBrowser", parent);
            o->AddComponent<engine::ui::RectTransform>();
            o->AddComponent<CountingBrowser>();
            return o;
        });
    }
    int tutorialBuilt = 0;
    // Null until the first press, because the lobby makes the browser only when it is needed.
    CountingBrowser* browser() const {
        auto* o = lobby->gameObject().FindChild("ServerBrowser");
        return o ? o->GetComponent<CountingBrowser>() : nullptr;
    }
};

TEST_F(LobbyScreenTest, StartsWithTheEntriesOfMissingPartsHiddenAndThePlayButtonReady) {
    Language("en");
    MakeLobby();
    for (const char* hidden : {"Left", "Right", "Bottom/Familyboard", "Bottom/AnimEdit", "WaitingPanel", "GetBorn/Number"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    for (const char* shown : {"GetBorn", "RandomObserve", "Bottom/Settings", "Bottom/Forum", "Bottom/Features",
                              "Bottom/PrivateServers"})
        EXPECT_TRUE(Active(shown)) << shown;
    // No recent games: the first tick leaves the play button free.
    EXPECT_TRUE(lobby->chooseServerButton->interactable());
    EXPECT_EQ(lobby->chooseServerButton->Cooldown(), 0);
    EXPECT_TRUE(Drew("Get Born"));
    EXPECT_TRUE(Drew("Watch a Game"));
    // Above the play button the lobby shows its name and nothing else (no tagline).
    const float playTop = ScreenOf(lobby->chooseServerButton->gameObjectPtr(), {0.5f, 1}).y;
    std::vector<std::string> above;
    // Plain rectangles and draws whose name holds a slash are passed over. Screen y grows
    // downwards, so an item lies above the button when its y plus its height does not exceed the
    // button's top edge.
    for (const auto& d : eng().renderer()->lastFrameDraws())
        if (d.what != "rect" && d.what.find('/') == std::string::npos && d.screen.y + d.screen.height <= playTop)
            above.push_back(d.what);
    EXPECT_EQ(above, std::vector<std::string>{"Hearthgrid"});
    Shot("lobby_en");
}

TEST_F(LobbyScreenTest, ChineseTextsAreDrawn) {
    Language("zh");
    MakeLobby();
    EXPECT_TRUE(Drew("出生"));
    EXPECT_TRUE(Drew("观看游戏"));
    EXPECT_TRUE(Drew("设置"));
    Shot("lobby_zh");
}

TEST_F(LobbyScreenTest, GetBornStartsTheTutorialWhileItsSwitchIsOnElseOpensTheBrowser) {
    // The tutorial needs both the switch and a registered scene; if either is missing, the press
    // opens the browser.
    struct Row {
        bool tutorialMode;
        bool tutorialExists;
        bool expectTutorial;
    } rows[] = {{true, false, false}, {false, false, false}, {true, true, true}, {false, true, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "tutorial mode " << r.tutorialMode << ", scene " << r.tutorialExists);
        // A fresh scene for each row, so that the lobby and browser of the row before cannot
        // answer for this one.
        NewScene();
        tutorialBuilt = 0;
        // (Rows without the scene come first: a scene once named stays.)
        if (r.tutorialExists)
            eng().scenes().Register(game::LobbyUIController::kTutorialScene, [this](engine::Scene&) { ++tutorialBuilt; });
        game::GlobalSettingsManager::instance().SetTutorialMode(r.tutorialMode);
        MakeLobby();
        Click(Find("GetBorn"));
        Step();
        EXPECT_EQ(tutorialBuilt, r.expectTutorial ? 1 : 0);
        if (!r.expectTutorial) {
            ASSERT_NE(browser(), nullptr);
            EXPECT_EQ(browser()->displayed, 1);
            EXPECT_EQ(browser()->lobby, lobby);
        }
    }
}

TEST_F(LobbyScreenTest, TheBrowserIsMadeOnceAndDisplayedAtEveryPress) {
    // With the switch off the press goes to the browser, whichever scenes are registered.
    game::GlobalSettingsManager::instance().SetTutorialMode(false);
    MakeLobby();
    Click(Find("GetBorn"));
    // Hidden by hand, so the second press has to display the existing browser again.
    browser()->gameObject().SetActive(false);
    Click(Find("GetBorn"));
    ASSERT_NE(browser(), nullptr);
    EXPECT_EQ(browser()->initialized, 1);
    EXPECT_EQ(browser()->displayed, 2);
    int browsers = 0;
    // Counted over all children, because a lookup by name would not reveal a second browser.
    for (auto& c : lobby->gameObject().children()) browsers += c->name() == "ServerBrowser";
    EXPECT_EQ(browsers, 1);
}

// Uses the plain lobby fixture, without the counting browser, so the press reaches the real
// controller and the cast can succeed.
TEST_F(LobbyTest, GetBornOpensTheServerBrowser) {
    game::GlobalSettingsManager::instance().SetTutorialMode(false);
    Language("en");
    MakeLobby();
    Click(Find("GetBorn"));
    Step();
    auto* browser = dynamic_cast<game::GameServerBrowserUIController*>(lobby->gameServerBrowser());
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->shown());
    EXPECT_TRUE(browser->gameObject().IsChildOf(&lobby->gameObject()));
    Shot("lobby_browser_en");
}

TEST_F(LobbyScreenTest, EscapeAsksToQuitUnlessADialogTakesIt) {
    MakeLobby();
    // With the settings dialog open, Escape cancels the dialog and asks nothing.
    Click(Find("Bottom/Settings"));
    ASSERT_TRUE(Active(&lobby->settingsDialog()->gameObject()));
    Key(engine::Key::Escape);
    EXPECT_FALSE(Active(&lobby->settingsDialog()->gameObject()));
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    // On the bare lobby it asks; the alert's own cancel keeps the client running.
    Key(engine::Key::Escape);
    EXPECT_TRUE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_TRUE(Drew("Do you want to quit the game?"));
    Shot("lobby_quit_en");
    // This second Escape goes to the open alert. It must close it without counting as a yes, and
    // without the lobby asking again in the same press.
    Key(engine::Key::Escape);
    Step();
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_FALSE(eng().quitRequested());
}

TEST_F(LobbyScreenTest, AnArmedRatePromptShowsOnceWithItsThreeButtons) {
    // Armed before the lobby is built, because the prompt is raised during start-up.
    game::RatePrompt::ArmShowOnce();
    MakeLobby();
    ASSERT_TRUE(Active(lobby->ratePrompt()));
    for (const char* t : {"Are you having fun?", "Help us by rating the game!", "Rate", "Later", "Don't Ask Again"})
        EXPECT_TRUE(Drew(t)) << t;
    Shot("lobby_rate_en");
    Click(lobby->ratePrompt()->FindChild("Box/Later"));
    EXPECT_FALSE(Active(lobby->ratePrompt()));
    EXPECT_FALSE(game::RatePrompt::armed());
    // A few more frames show that nothing raises the prompt again once it has been dismissed.
    Step(5);
    EXPECT_FALSE(Active(lobby->ratePrompt()));
}

TEST_F(LobbyScreenTest, ForumOpensTheConfiguredAddress) {
    eng().prefs().SetOverride(game::LobbyUIController::kForumSetting, "http://127.0.0.1:7000/");
    MakeLobby();
    // The list may already hold addresses, so the test looks for one more entry and not for a
    // fixed size.
    const size_t before = engine::ui::Dialogs::opened().size();
    Click(Find("Bottom/Forum"));
    ASSERT_EQ(engine::ui::Dialogs::opened().size(), before + 1);
    EXPECT_EQ(engine::ui::Dialogs::opened().back(), "http://127.0.0.1:7000/");
}

TEST_F(LobbyScreenTest, TheDeathScreensOkReturnsToTheLobbyWhereANewLifeStarts) {
    // All three scenes are registered up front, since OK moves on to "lobby" by its name.
    eng().scenes().Register("lobby", game::BuildLobbyScene);
    eng().scenes().Register("death", game::BuildDeathScene);
    eng().scenes().Register("rejected", game::BuildRejectedScene);
    game::GlobalSettingsManager::instance().SetTutorialMode(false);
    for (const char* end : {"death", "rejected"}) {
        SCOPED_TRACE(end);
        ASSERT_TRUE(eng().scenes().LoadSceneNow(end));
        // 1.2 s at 1/20 s a frame makes 24 frames, which the end screen gets before its button is
        // pressed.
        Seconds(1.2);
        auto* ok = eng().scenes().activeScene()->Find(std::string(end) == "death" ? "DeathCanvas/Backdrop/OK"
                                                                                   : "RejectedCanvas/Backdrop/OK");
        ASSERT_NE(ok, nullptr);
        Click(ok);
        Step(2);
        ASSERT_EQ(eng().scenes().activeScene()->name(), "lobby");
        auto* root = eng().scenes().activeScene()->Find("Lobby");
        ASSERT_NE(root, nullptr);
        // This lobby came with the scene and not from MakeLobby, so the fixture's pointer is set
        // by hand; otherwise it would not refer to the lobby on screen.
        lobby = root->GetComponent<game::LobbyUIController>();
        Step(2);
        EXPECT_TRUE(lobby->startFinished());
        EXPECT_TRUE(lobby->chooseServerButton->interactable());
    }
}

}  // namespace

namespace {

TEST_F(LobbyScreenTest, ARecentGameHoldsThePlayButtonBackForTheRestOfItsWait) {
    // No configuration yet: the fallback progression, 30 s after one recent game.
    const int64_t now = eng().time().UtcNowMillis();
    // Stands for one game entered 20 s ago. Of the 30 s wait, 10 s are left, hence the "0:10"
    // below. The time is converted to the stored form that the cooldown reads.
    eng().prefs().SetString("enteredPublicGame0",
                            std::to_string(game::GameStatisticsManager::ToStoredDate(now - 20000)));
    Language("en");
    MakeLobby();
    EXPECT_FALSE(lobby->chooseServerButton->interactable());
    EXPECT_TRUE(Active("GetBorn/Number"));
    EXPECT_TRUE(Drew("0:10"));
    Shot("lobby_cooldown_en");
    Click(Find("GetBorn"));
    EXPECT_EQ(lobby->gameServerBrowser(), nullptr) << "not while the wait runs";
    // 204 frames, slightly more than the ten seconds left, so the tick that frees the button is
    // included.
    Seconds(10.2);
    EXPECT_TRUE(lobby->chooseServerButton->interactable());
    EXPECT_FALSE(Active("GetBorn/Number"));
}

}  // namespace

namespace {

TEST_F(LobbyScreenTest, AReceivedLineageLinkIsTakenOnceTheLobbyHasStarted) {
    eng().prefs().SetOverride(game::SettingDeepLinkService::kSetting,
                              "version=v1&action=lineage&playerId=12&serverId=s1&lineageId=L7");
    game::DeeplinkManager::CreateIfNotExist();
    // Gives the manager a frame before the lobby exists, so the link is already waiting when the
    // lobby starts.
    Step();
    engine::LogCapture log;
    MakeLobby();
    Step();
    ASSERT_NE(lobby->lineageViewer(), nullptr);
    // No lineage server runs in this fixture, so the test checks which life the viewer was pointed
    // at and not the life's contents.
    EXPECT_EQ(lobby->lineageViewer()->originPlayerId(), 12) << "the viewer shows the linked life";
    EXPECT_EQ(lobby->lineageViewer()->originRole(), game::ELineageRole::Other);
    EXPECT_TRUE(lobby->lineageViewer()->shown());
    // Popping takes the link out, so an empty result shows that it was consumed and will not open
    // the viewer again.
    EXPECT_FALSE(game::DeeplinkManager::singleton()->TryPopReceivedLineageInfo()) << "the lobby took it";
}

}  // namespace

namespace {

TEST_F(LobbyScreenTest, WatchingWithNoOneToObserveSaysSoAndStays) {
    Language("en");
    MakeLobby();
    // The manager is new and knows no servers, so the press finds nobody to watch.
    game::GameServerManager::CreateIfNotExist();
    Click(Find("RandomObserve"));
    Step();
    EXPECT_TRUE(Drew("No one to observe"));
    EXPECT_FALSE(Active("WaitingPanel"));
    // No scene change may be queued either, or the lobby would be left a frame later.
    EXPECT_TRUE(eng().scenes().pendingLoad().empty());
}

}  // namespace

namespace {

TEST_F(LobbyScreenTest, TheLobbyShowsTheUpdateAlertOncePerRun) {
    Language("en");
    game::ConfigManager::CreateIfNotExist();
    game::ConfigManager::Config config;
    // 1 << 30 is 1073741824, far above the data version in use, so the configuration announces an
    // update.
    config.dataVersion = 1 << 30;
    game::ConfigManager::singleton()->SetConfig(config);
    MakeLobby();
    EXPECT_TRUE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_TRUE(Drew("An update is available"));
    Shot("lobby_update_en");
    // Back in the lobby later in the same run: no second alert.
    if (auto* alert = game::ConfigManager::singleton()->alert()) engine::GameObject::DestroyImmediate(alert);
    // Removed at once, so that the second lobby never meets the first. The configuration manager
    // stays, which shows that the memory of the alert lies outside the lobby.
    engine::GameObject::DestroyImmediate(&lobby->gameObject());
    MakeLobby();
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
}

}  // namespace
