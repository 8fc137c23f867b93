// The lobby's perk panel and life-score reward against the local head server, with the publisher side scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/services/AccountManager.h"
#include "core/CertificateValidator.h"
#include "core/perks/FeatureManager.h"
#include "core/perks/LifeScoreManager.h"
#include "core/publisher/SdkManager.h"
#include "engine/ui/Dialogs.h"
#include "engine/web/HttpClient.h"
#include "lobby/LobbyFixture.h"
#include "lobby/GameServerManager.h"
#include "lobby/PlayCooldown.h"
#include "platform/FeatureUIController.h"
#include "platform/GameStatisticsManager.h"
#include "platform/SingleFeatureRowController.h"
#include "support/AlertButtons.h"
#include "support/FakePublisherBridge.h"
#include "support/PeerProcess.h"
#include "support/PerkFixture.h"

using game::FeatureManager;
using game::SingleFeatureRowController;

namespace {

constexpr int64_t kMin = FeatureManager::kMinuteMs;
constexpr int64_t kDay = FeatureManager::kDayMs;

// Here mins is what one video adds and cap the most that can be held, both in minutes: perk 2 with
// mins 90 offers "Add 90 minutes", and 90 minutes held of perk 1's cap of 120 fill the bar to
// 0.75.
nlohmann::json Perk(int id, int mins, int cap, int tier, const std::string& name) {
    return {{"id", id}, {"mins", mins}, {"cap", cap}, {"upgradeTier", tier}, {"head", {{"en", name}}},
            {"desc", {{"en", name + " helps."}}}};
}

// A text as drawn, wrapped to its box: compared without its white space.
std::string Bare(std::string t) {
    // The lambda takes an unsigned char because std::isspace is undefined for negative values,
    // which a plain char can have in UTF-8 text.
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }), t.end());
    return t;
}

// One head server process serves the whole suite, while the data directory, clock and publisher
// bridge are set up anew for each test. State left in the server, such as its clock offset,
// therefore has to be reset in SetUp.
class PerkMenuTest : public testsupport::LobbyTest {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<testsupport::TempDir>();
        auto eagle = Perk(0, 60, 240, 1, "Eagle Eyes");
        // Gives this perk a row even with no time on it. "Variety" lacks the flag and gets no row
        // in the same situation.
        eagle["alwaysVisible"] = true;
        nlohmann::json config = {
            {"baseRewardThresholdIncrement", 100},
            {"commercials",
             {Perk(1, 60, 120, 1, "Careful Hands"), Perk(2, 90, 600, 1, "Survivor"), Perk(3, 60, 600, 1, "Private Palace"),
              Perk(4, 120, 600, 1, "Game Host"), Perk(6, 60, 120, 1, "Explorer"), eagle,
              Perk(7, -1, 120, 1, "Royal Attire"), Perk(8, 60, 120, 1, "Variety"),
              Perk(5, -1, 0, 0, "Caring Ancestor")}}};
        // The file has to be complete before the next statement, which starts the process with its
        // path. The temporary stream is closed at the end of this one.
        std::ofstream(s_dir->File("perks.json")) << config.dump();
        s_peer = new testsupport::PeerProcess("head_peer.py", {"--features", s_dir->File("perks.json"), "--record",
                                                               s_dir->File("head.jsonl")});
    }
    static void TearDownTestSuite() {
        // The process goes before the directory, since its configuration and record files are in
        // there.
        delete s_peer;
        s_peer = nullptr;
        s_dir.reset();
    }
    engine::EngineConfig Config() override {
        auto c = LobbyTest::Config();
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "perks" /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, so that stored perks or analytics lines can't affect
        // this one. The path holds the test's name but not its suite's, so two fixtures with an
        // equally named test would share a directory.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        c.dataDir = dir.string();
        m_dataDir = c.dataDir;
        return c;
    }
    // The steps build on each other: key and server addresses first, then the account with its
    // game configuration, then the perk and life score managers, and last the publisher SDK. Each
    // wait ends before the next part is created, so a test body starts with all of them ready.
    void SetUp() override {
        LobbyTest::SetUp();
        auto& prefs = static_cast<engine::Preferences&>(eng().prefs());
        // Has to be set before CertificateValidator::Init below, so that the peer's own key is in
        // place when validation is set up.
        prefs.SetOverride(game::CertificateValidator::kPubKeySetting, s_peer->info()["pubkey"]);
        const std::string url = "https://127.0.0.1:" + std::to_string(s_peer->port()) + "/";
        prefs.SetOverride("HeadServer1", url);
        prefs.SetOverride("HeadServer2", url);
        game::CertificateValidator::Init();
        // Undoes the eleven minutes that another test may have left in the shared server.
        Control("time_offset_ms=0");
        eng().time().SetClock(&m_clock);
        Language("en");
        fake = testsupport::FakePublisherBridge::Install();
        // Filled in before GetParamBack is injected further down, which announces the parameters
        // to the SDK manager.
        fake->params = {{"Video", "1"}};
        auto* account = game::AccountManager::Instance();
        ASSERT_TRUE(Until([&] { return !account->processing(); }));
        ASSERT_TRUE(account->gameConfig());
        game::FeatureManager::CreateIfNotExist();
        ASSERT_TRUE(Until([] { return !FeatureManager::singleton()->initializing(); }));
        game::LifeScoreManager::CreateIfNotExist();
        ASSERT_TRUE(Until([] { return game::LifeScoreManager::singleton()->Initialized(); }));
        game::SdkManager::Instance();
        fake->Inject("GetParamBack");
        // Reports a loaded video, so each test begins with one ready to show.
        fake->Inject("OnVideoInitSucc", "1");
        Step();
    }
    // (a time check comes every 10 s of frame time; a loaded machine draws those frames slowly)
    bool Until(const std::function<bool()>& pred) { return PumpUntil(pred, std::chrono::seconds(90)); }
    FeatureManager& Perks() { return *FeatureManager::singleton(); }
    int64_t Now() { return eng().time().UtcNowMillis(); }
    // Uses EXPECT because it returns a value, so a failed opening is recorded and the caller may
    // still get a null pointer.
    game::FeatureUIController* OpenMenu() {
        Click(Find("Bottom/Features"));
        Step();
        auto* menu = lobby->featureMenu();
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(menu && Active(&menu->gameObject()));
        return menu;
    }
    // The rows come in child order, which is the order the panel lists them in. Children without a
    // row controller are skipped, and with no menu the result is empty.
    std::vector<SingleFeatureRowController*> Rows() {
        std::vector<SingleFeatureRowController*> out;
        if (auto* menu = lobby->featureMenu())
            for (auto& child : menu->SingleFeatureRoot->children())
                if (auto* r = child->GetComponent<SingleFeatureRowController>()) out.push_back(r);
        return out;
    }
    // A null result means that the perk has no row, which tests use as a check in itself. The
    // pointer is good only until the menu is rebuilt.
    SingleFeatureRowController* Row(int id) {
        for (auto* r : Rows())
            if (r->id() == id) return r;
        return nullptr;
    }
    static std::string GaugeText(SingleFeatureRowController* r) { return r->gaugeText->text; }
    static std::string ButtonText(SingleFeatureRowController* r) { return r->buttonText->text; }
    static bool ButtonShown(SingleFeatureRowController* r) { return r->watchAdButton->gameObject().activeSelf(); }
    // The share of the gauge that the bar covers.
    static float Fill(SingleFeatureRowController* r) {
        auto* bar = r->gaugeImage->gameObject().GetComponent<engine::ui::RectTransform>();
        return bar->rect().width / bar->parentRect()->rect().width;
    }
    void Control(const std::string& query) { testsupport::ControlHead(*s_peer, query); }

    std::shared_ptr<testsupport::FakePublisherBridge> fake;
    std::string m_dataDir;
    testsupport::ShiftedWallClock m_clock;
    static inline testsupport::PeerProcess* s_peer = nullptr;
    static inline std::unique_ptr<testsupport::TempDir> s_dir;
};

TEST_F(PerkMenuTest, TheRowsShowTimeGaugeAndTheNextVideoFillsUpToTheCap) {
    auto& perks = Perks();
    // The extra 30 seconds absorb the time until the panel draws: the gauge drops seconds, so
    // anything from 90:00 to 90:30 reads "1:30".
    perks.AddTimeToFeature(1, 90 * kMin + 30'000);  // 90 minutes when the panel draws
    perks.AddTimeToFeature(2, 10 * kMin);
    perks.AddTimeToFeature(3, 10 * kMin);
    perks.AddTimeToFeature(4, 10 * kMin);
    perks.AddTimeToFeature(6, -(3 * kDay - 30'000));  // 3 days ago when the panel draws
    perks.AddTimeToFeature(7, 30 * kMin);
    MakeLobby();
    OpenMenu();
    Step(2);
    // offered perks in the configuration's order, then the ones held for good; "Variety" has no time: no row
    std::vector<int> ids;
    for (auto* r : Rows()) ids.push_back(r->id());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 6, 0, 7, 5}));
    auto* careful = Row(1);
    ASSERT_NE(careful, nullptr);
    EXPECT_EQ(careful->headerText->text, "Careful Hands");
    EXPECT_EQ(careful->descriptionText->text, "Careful Hands helps.");
    EXPECT_EQ(GaugeText(careful), "1:30");
    EXPECT_NEAR(Fill(careful), 0.75f, 0.01f);
    // Only 30 minutes of room are left under the cap of 120, less than the 60 a video gives, so
    // the button offers to fill the timer instead of naming an amount.
    EXPECT_EQ(ButtonText(careful), "Fill Timer");
    EXPECT_TRUE(Drew("1:30"));
    EXPECT_TRUE(Drew("Fill Timer"));
    // These three hold 10 of 600 minutes, so the full amount fits. Whole hours are written as
    // hours (60 as "1 Hour", 120 as "2 Hours"), while 90 stays in minutes.
    EXPECT_EQ(ButtonText(Row(2)), "Add 90 minutes");
    EXPECT_EQ(ButtonText(Row(3)), "Add 1 Hour");
    EXPECT_EQ(ButtonText(Row(4)), "Add 2 Hours");
    // Days, hours and minutes, rounded down: three days less 30 seconds, plus the moment until
    // drawing, is still 2 days, 23 hours and 59 minutes.
    EXPECT_EQ(GaugeText(Row(6)), "Inactive for 02:23:59");
    EXPECT_NEAR(Fill(Row(6)), 0.1f, 0.01f);
    EXPECT_EQ(GaugeText(Row(0)), "Inactive");
    EXPECT_NEAR(Fill(Row(0)), 0.f, 0.01f);
    EXPECT_TRUE(ButtonShown(Row(0)));
    // With mins at -1 there is nothing for a video to add, so the button is hidden although the
    // perk has 30 minutes running.
    EXPECT_FALSE(ButtonShown(Row(7)));
    EXPECT_EQ(GaugeText(Row(5)), "Owned");
    EXPECT_FALSE(ButtonShown(Row(5)));
    EXPECT_NEAR(Fill(Row(5)), 1.f, 0.01f);
    Shot("perks_en");

    // with 90 minutes left (a second less) a watched video adds 30 (up to the cap), then the bar is full and the
    // next adds nothing
    perks.AddTimeToFeature(1, Now() + 90 * kMin - 1000 - *perks.expiry(1));
    lobby->featureMenu()->RebuildFeatureMenu();
    Step(2);
    // The rebuild may have replaced the row objects, so the row is looked up again.
    careful = Row(1);
    ASSERT_NE(careful, nullptr);
    // Later checks compare stored expiry times, not time left, so frames that pass in between
    // don't matter.
    const int64_t before = *perks.expiry(1);
    Click(&careful->watchAdButton->gameObject());
    ASSERT_EQ(fake->CallsOf("ShowVideo").size(), 1u);
    fake->Inject("OnVideoShowFinish", "1");
    fake->Inject("OnVideoInitSucc", "1");
    Step(2);
    // The room was just over 30 minutes (120:00 less 89:59) and exactly 30 are added, not the
    // configured 60. What remains is less than a minute, hence the 0 from getTimeToAdd below.
    EXPECT_EQ(*perks.expiry(1), before + 30 * kMin);
    EXPECT_NEAR(Fill(careful), 1.f, 0.01f);
    EXPECT_EQ(ButtonText(careful), "Fill Timer");
    EXPECT_EQ(careful->getTimeToAdd(), 0);
    const std::string sink = testsupport::ReadFile(m_dataDir + "/analytics.jsonl");
    // The event carries the perk's English name with the space taken out.
    EXPECT_NE(sink.find(R"({"event":"feature: CarefulHands","params":{"source":"commercial"}})"), std::string::npos) << sink;
    // a cancelled video changes nothing
    Click(&careful->watchAdButton->gameObject());
    fake->Inject("OnVideoShowFinish", "0");
    Step(2);
    EXPECT_EQ(*perks.expiry(1), before + 30 * kMin);
}

TEST_F(PerkMenuTest, WhileTheClockIsIllegalNoVideoIsOfferedAndOnlyOwnedAndAlwaysVisiblePerksShow) {
    Perks().AddTimeToFeature(1, 90 * kMin);
    MakeLobby();
    auto* menu = OpenMenu();
    Step(2);
    EXPECT_NE(Row(1), nullptr);
    Control("time_offset_ms=" + std::to_string(11 * kMin));
    // The offset takes effect only at the next time check, so the test has to pump frames until
    // legalTime turns false.
    ASSERT_TRUE(Until([&] { return !Perks().legalTime(); }));
    Step(2);
    std::vector<int> ids;
    for (auto* r : Rows()) ids.push_back(r->id());
    // Perk 1 loses its row although it still has about 90 minutes; perk 0 stays as always visible
    // and perk 5 as owned.
    EXPECT_EQ(ids, (std::vector<int>{0, 5}));
    EXPECT_EQ(ButtonText(Row(0)), "Not Available");
    EXPECT_FALSE(Row(0)->watchAdButton->interactable);
    (void)menu;
}

TEST_F(PerkMenuTest, ALifeScorePastTheThresholdGivesTheLobbyItsRewardAlertOnce) {
    // With a threshold step of 100, a score of 150 passes the first threshold and not the second,
    // so one reward is due.
    game::LifeScoreManager::singleton()->SetLifeScore(150);
    MakeLobby();
    // The alert needs some time to appear. The checks for no alert wait just as long, so their
    // result means something.
    Seconds(1.5);
    ASSERT_TRUE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_TRUE(Drew("You have received a reward!"));
    // the perk now held is the one the alert names, with its minutes
    std::string expected;
    // The test doesn't fix which perk is given. In a fresh data directory no timed perk is held
    // yet, so the accessible one that isn't permanent must be the reward.
    for (const auto& c : game::AccountManager::singleton()->gameConfig()->features.commercials)
        if (!Perks().IsPermanent(c.id) && Perks().IsAccessible(c.id))
            expected = "You have been rewarded with the " + *c.head.en + " upgrade for " + std::to_string(c.mins) +
                       " minutes.\n\nOpen the Upgrades window to read about the upgrade.\nGain more Life Score to get more "
                       "rewards.";
    ASSERT_FALSE(expected.empty());
    bool named = false;
    for (const auto& t : DrawnTexts()) named = named || Bare(t) == Bare(expected);
    EXPECT_TRUE(named);
    Shot("perks_reward_en");
    EXPECT_EQ(game::LifeScoreManager::singleton()->lastRewardThreshold(), 100);
    // a second visit of the lobby without a new score shows nothing
    for (auto* b : eng().FindObjectsOfType<engine::ui::Button>(false))
        if (b->gameObject().name() == "OK") b->Press();
    Step();
    lobby->gameObject().SetActive(false);
    // Switching the lobby off and on stands for the second visit. The score is still 150 and the
    // threshold 100 is already recorded, so nothing new is due.
    lobby->gameObject().SetActive(true);
    Seconds(1.5);
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
}

TEST_F(PerkMenuTest, WithTheHeadsClockElevenMinutesAwayThereIsNoRewardAlert) {
    Control("time_offset_ms=" + std::to_string(11 * kMin));
    ASSERT_TRUE(Until([&] { return !Perks().legalTime(); }));
    game::LifeScoreManager::singleton()->SetLifeScore(150);
    MakeLobby();
    Seconds(1.5);
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    // The threshold stays at 0, so the reward has not been used up while the clock is illegal.
    EXPECT_EQ(game::LifeScoreManager::singleton()->lastRewardThreshold(), 0);
}

// The play cooldown's video offer (the fallback progression: three public games entered in the last 20 s leave
// about 280 s to wait, one leaves about 10 s).
class PlayWaitTest : public PerkMenuTest {
protected:
    void SetUp() override {
        PerkMenuTest::SetUp();
        game::GameServerManager::CreateIfNotExist();
        // An empty scene is enough, since the tests only ask whether the lobby moves on to "game".
        eng().scenes().Register("game", [](engine::Scene&) {});
    }
    // Writes the entry times in the stored date format, oldest first in all callers. Call it
    // before MakeLobby, as the tests do, so the lobby finds them when it starts.
    void EnteredGamesAgo(std::vector<int64_t> ms) {
        for (size_t i = 0; i < ms.size(); ++i)
            eng().prefs().SetString("enteredPublicGame" + std::to_string(i),
                                    std::to_string(game::GameStatisticsManager::ToStoredDate(Now() - ms[i])));
    }
    engine::ui::Button* AlertButton(const std::string& label) { return testsupport::AlertButton(eng(), label); }
    // The server browser's play button, once a server is chosen.
    void Join() {
        lobby->JoinSelectedPublicServer();
        Step();
    }
    // A drawn text holds this line (wrapped anywhere).
    bool DrewLine(const std::string& line) {
        for (const auto& t : DrawnTexts())
            if (Bare(t).find(Bare(line)) != std::string::npos) return true;
        return false;
    }
    std::string Sink() { return testsupport::ReadFile(m_dataDir + "/analytics.jsonl"); }
    // The load may still be pending or already done after a few frames, so either counts as
    // entered.
    bool Entered() { return eng().scenes().pendingLoad() == "game" || eng().scenes().activeScene()->name() == "game"; }
    static constexpr const char* kPlayGame = R"({"event":"video ad","params":{"source":"play game"}})";
};

TEST_F(PlayWaitTest, AWatchedVideoLiftsTheWaitAndEntersTheGame) {
    EnteredGamesAgo({20'000, 15'000, 10'000});
    MakeLobby();
    Step();
    // Three games wait 300 seconds from the oldest, 20 seconds ago, which leaves 280. The loose
    // bound allows for slow frames.
    EXPECT_GT(lobby->playWait(), 200);
    EXPECT_TRUE(Active("GetBorn/Number"));
    EXPECT_TRUE(lobby->chooseServerButton->interactable()) << "a video can lift the wait";
    Click(Find("GetBorn"));
    Step();
    EXPECT_NE(lobby->gameServerBrowser(), nullptr);
    Join();
    ASSERT_TRUE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_TRUE(Drew("Please wait"));
    EXPECT_TRUE(DrewLine("Watch a video to play now."));
    EXPECT_FALSE(Entered());
    Shot("play_wait_video_en");
    // a video closed early: logged, and the lobby stays
    {
        engine::LogCapture log;
        ASSERT_NE(AlertButton("OK"), nullptr);
        AlertButton("OK")->Press();
        ASSERT_EQ(fake->CallsOf("ShowVideo").size(), 1u);
        fake->Inject("OnVideoShowFinish", "0");
        // The closed video is spent, so another has to be reported as loaded before the second
        // join can offer one.
        fake->Inject("OnVideoInitSucc", "1");
        Step(2);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Video ad played unsuccessfully."));
        EXPECT_FALSE(Entered());
        EXPECT_EQ(Sink().find(kPlayGame), std::string::npos);
    }
    // watched to the end: the event, then the game
    Join();
    ASSERT_NE(AlertButton("OK"), nullptr);
    AlertButton("OK")->Press();
    // The bridge keeps its calls for the whole test, so the second video makes two.
    ASSERT_EQ(fake->CallsOf("ShowVideo").size(), 2u);
    fake->Inject("OnVideoShowFinish", "1");
    Step(2);
    EXPECT_TRUE(Entered());
    EXPECT_NE(Sink().find(kPlayGame), std::string::npos) << Sink();
}

TEST_F(PlayWaitTest, NoVideoIsOfferedWhileNoneIsReadyOrTheClockIsIllegal) {
    EnteredGamesAgo({20'000, 15'000, 10'000});
    MakeLobby();
    Step();
    // no video loaded: the wait is told, nothing offered
    fake->Inject("OnVideoShowFinish", "0");  // (uses up the loaded one)
    Step();
    Join();
    ASSERT_TRUE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_TRUE(DrewLine("No video is available right now."));
    // With no video to accept or decline, the alert has only its OK button.
    ASSERT_EQ(AlertButton("Cancel"), nullptr);
    AlertButton("OK")->Press();
    Step();
    EXPECT_TRUE(fake->CallsOf("ShowVideo").empty());
    EXPECT_FALSE(Entered());
    // the head's clock eleven minutes away: the play button waits and a join offers nothing
    fake->Inject("OnVideoInitSucc", "1");
    Control("time_offset_ms=" + std::to_string(11 * kMin));
    ASSERT_TRUE(Until([&] { return !Perks().legalTime(); }));
    Step();
    // The wait must still be running after the time check, or the join would enter the game freely
    // and prove nothing.
    ASSERT_GT(lobby->playWait(), 0);
    EXPECT_FALSE(lobby->chooseServerButton->interactable());
    Join();
    EXPECT_TRUE(DrewLine("No video is available right now."));
    AlertButton("OK")->Press();
    Step();
    EXPECT_TRUE(fake->CallsOf("ShowVideo").empty());
    EXPECT_FALSE(Entered());
}

TEST_F(PlayWaitTest, WithoutVideosThePlayButtonWaitsAndAFreeJoinEntersAtOnce) {
    fake->params = {{"Video", "0"}};
    // Sends the parameters again, since SetUp already delivered them with videos switched on.
    fake->Inject("GetParamBack");
    Step();
    EnteredGamesAgo({20'000});
    MakeLobby();
    Step();
    EXPECT_FALSE(lobby->chooseServerButton->interactable());
    Click(Find("GetBorn"));
    EXPECT_EQ(lobby->gameServerBrowser(), nullptr);
    // once the wait is over, a join enters without an alert
    Seconds(10.5);
    EXPECT_EQ(lobby->playWait(), 0);
    EXPECT_TRUE(lobby->chooseServerButton->interactable());
    Join();
    EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_TRUE(Entered());
}

}  // namespace
