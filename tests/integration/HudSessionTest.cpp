// The HUD in a session against the local game peer: the session makes it from its template, wires the session
// events to it, and what the peer sends (a generic notice naming an observe notice kind, a soft shutdown,
// curse tokens, an apocalypse, frame marks) shows in it. Screenshots of each state are kept for a look.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "session/SessionLife.h"
#include "lobby/GameServerManager.h"
#include "core/GameEventManager.h"
#include "core/CertificateValidator.h"
#include "core/FrameCounter.h"
#include "core/settings/InGameSettingsUIController.h"
#include "core/GlobalSettingsManager.h"
#include "session/DirectConnect.h"
#include "session/GameController.h"
#include "session/GameScene.h"
#include "session/ProcessWideState.h"
#include "core/services/LocalRecordsManager.h"
#include "players/InteractionManager.h"
#include "players/ObserverGestureController.h"
#include "players/PlayerDeathInfoManager.h"
#include "players/GestureController.h"
#include "net/CommandController.h"
#include "engine/Audio.h"
#include "engine/Base64.h"
#include "players/EndScreens.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/InGameNotificationController.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "integration/GameSessionFixture.h"
#include "world/WorldViewer.h"

using namespace game;

namespace {

using HudSessionTest = testsupport::GameSessionTest;

TEST_F(HudSessionTest, WhatThePeerSendsShowsInTheHud) {
    const std::string notice =
        R"j({"format":{"en":"{0} ({1})","zh":"{0}({1})"},"args":[{"type":"ObserveUtils.CurseSuccess","value":"2"},)j"
        R"j({"type":"base64","value":")j" + engine::Base64Encode("Eve") + R"j("}],"minShowSeconds":1,"maxShowSeconds":3})j";
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    // The first map ends the way in. Without it the join's deadline (20 s of the engine's clock, which moves a
    // whole frame at each of the fixture's steps, far faster than the peer's waits in real time) ended the
    // session mid-test whenever the frames ran fast enough, and the HUD went with it.
    steps.push_back({{"mc", {{"x", -8}, {"y", -8}, {"w", 16}, {"h", 16}, {"fill", "0:0:0"}}}});
    steps.push_back({{"wait", 0.5}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"send", "NOTIFICATION\n" + notice}});
    steps.push_back({{"send", "CX\n1\n"}});
    steps.push_back({{"send", "SHUTDOWN_IN_GAME\n3599\n"}});
    steps.push_back({{"wait", 1.0}});
    steps.push_back({{"send", "AP\n"}});
    steps.push_back({{"fm", true}});
    // The peer keeps the connection open for the whole test.
    steps.push_back({{"expect", "NEVER"}, {"timeout", 240}});
    Play(steps);

    ASSERT_TRUE(PumpUntil([&] { return Hud() != nullptr; }));
    auto* hud = Hud();
    EXPECT_EQ(hud->mode().serverName, SessionLife::ServerNameOf(*GameServerManager::singleton()->selected())) << "the session's name for the server";
    EXPECT_FALSE(hud->mode().observer);
    ASSERT_TRUE(PlayerManager::singleton());
    EXPECT_TRUE(PlayerManager::singleton()->enableBanish()) << "votes are always possible in play";
    EXPECT_TRUE(hud->gameObject().FindChild("WaitingPanel")->activeInHierarchy());
    Step(2);
    Shot("20-session-waiting");

    ASSERT_TRUE(PumpUntil([&] { return FrameCounter::ticks() >= 1; }));
    Step(2);
    EXPECT_FALSE(hud->gameObject().FindChild("WaitingPanel")->activeInHierarchy());

    const std::string vote = "Your vote has been registered. The player is prevented from coming to this area. (Eve)";
    ASSERT_TRUE(PumpUntil([&] { return PopupText() == vote; })) << PopupText();
    Step(20);
    Shot("21-session-notice");
    EXPECT_EQ(hud->vote().curseTokens(), 1);
    ASSERT_TRUE(PumpUntil([&] { return PopupText() == HudNotices::SoftShutdownText(3599); })) << PopupText();
    Step(20);
    Shot("22-session-shutdown");

    // The apocalypse applies with the next frame mark and fades in.
    ASSERT_TRUE(PumpUntil([&] { return Hud() && Hud()->gameObject().FindChild("ApocalypseCover")->activeInHierarchy(); }));
    ASSERT_EQ(Hud(), hud);
    Step(400);
    ASSERT_EQ(Hud(), hud) << "the session still runs";
    Shot("23-session-apocalypse");
    EXPECT_FLOAT_EQ(hud->notices().apocalypseCoverImage->color.a, 1);
}

}  // namespace

namespace {


// What the HUD's buttons and keyboard ask for reaches the peer: an Eve names her family and herself, speaks, and
// votes against a small child she tapped (a child-related vote carries no speech).
TEST_F(HudSessionTest, NamingSpeechAndAVoteReachThePeer) {
    auto status = [](int id, int x, float age) {
        return std::to_string(id) + " 19 0 0 0 0 0 0 0 0 -1 0 0.5 1 1 " + std::to_string(x) + " 0 " +
               std::to_string(age) + " 60 3 0;0;0;0;0;0;0 0 0 -1\n";
    };
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    steps.push_back({{"mc", {{"x", -8}, {"y", -8}, {"w", 16}, {"h", 16}, {"fill", "0:0:0"}}}});
    steps.push_back({{"send", "PU\n" + status(10, 0, 24)}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"send", "PU\n" + status(11, 2, 3)}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "NAMESELF"}, {"timeout", 120}});
    steps.push_back({{"send", "NM\n10 " + engine::Base64Encode("Eve") + " " + engine::Base64Encode("Smith") + "\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "SAY"}, {"timeout", 120}});
    steps.push_back({{"expect", "CURSEPLAYER"}, {"timeout", 120}});
    steps.push_back({{"expect", "NEVER"}, {"timeout", 240}});
    Play(steps);
    ASSERT_TRUE(PumpUntil([&] { return Hud() && FrameCounter::ticks() >= 1 && PlayerManager::singleton()->GetRealPlayer(11); }));
    auto* hud = Hud();
    using Naming = HudNaming::ENamingAction;
    ASSERT_TRUE(PumpUntil([&] { return hud->naming().namingAction() == Naming::SelfFamilyName; })) << "an Eve is asked";
    Step(2);
    Click(&hud->naming().nameButton->gameObject());
    Type("Smith");
    Key(engine::Key::Return);
    Step(2);
    Type("Eve");
    Shot("27-session-naming");
    Key(engine::Key::Return);
    ASSERT_TRUE(PumpUntil([&] { return hud->naming().namingAction() == Naming::None; })) << "cleared by the server's name";
    EXPECT_EQ(PlayerManager::singleton()->selfPlayer()->displayName(), "Eve Smith");

    Click(&hud->naming().keyboardButton->gameObject());
    Type("Hello, 世界");
    Key(engine::Key::Return);

    auto* viewer = eng().FindObjectOfType<WorldViewer>(true);
    const engine::Vec2 child = viewer->camera()->WorldToScreen({2, 0.6f}, engine::ui::Canvas::ScreenSize());
    Click(child);
    Step(2);
    ASSERT_TRUE(hud->vote().curseButton->gameObject().activeInHierarchy()) << hud->objectInfo().descriptionText();
    Click(&hud->vote().curseButton->gameObject());
    Step(5);
    Shot("28-session-vote");
    ASSERT_FALSE(hud->vote().curseUIHidden());
    Click(hud->gameObject().FindChild("CursePlayerDialog/OK"));

    ASSERT_TRUE(PumpUntil([&] {
        auto c = ReceivedCommands();
        return std::any_of(c.begin(), c.end(), [](auto& l) { return l.rfind("CURSEPLAYER", 0) == 0; });
    }, std::chrono::seconds(60)));
    std::vector<std::string> asked;
    for (auto& l : ReceivedCommands())
        for (const char* kind : {"NAMESELF ", "SAY ", "CURSEPLAYER "})
            if (l.rfind(kind, 0) == 0) asked.push_back(l);
    const auto b64 = [](const std::string& t) { return engine::Base64Encode(t); };
    EXPECT_EQ(asked, (std::vector<std::string>{"NAMESELF " + b64("Eve") + " " + b64("Smith") + " " + b64("I am Eve Smith"),
                                               "SAY 0 0 " + b64("Hello, 世界"), "CURSEPLAYER 11  2 0 1 1"}));
}

// The server's steps that accept the login and give the self player (id 10) a food store of 3 of 10.
nlohmann::json SelfBornWithFood() {
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    steps.push_back({{"send", "PU\n10 19 0 0 0 0 0 0 0 0 -1 0 0.5 1 1 0 0 24 60 3 0;0;0;0;0;0;0 0 0 -1\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"send", "FX\n3 10 0 0 1 0\n"}});
    steps.push_back({{"fm", true}});
    return steps;
}

// The extra food earned before the game: offered once the self player's food has fallen to 1 or less, a
// second later, and only confirmed by the server's food change.
TEST_F(HudSessionTest, ExtraFoodIsOfferedWhenTheStoreFallsToOne) {
    GlobalSettingsManager::instance().extraPlayBenefitItems = {31, 402};
    nlohmann::json steps = SelfBornWithFood();
    steps.push_back({{"wait", 0.5}});
    steps.push_back({{"send", "FX\n1 10 0 0 1 0\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "EXTRABENEFIT"}, {"timeout", 60}});
    // The server confirms the first item (eaten by the self player itself) and the store drops again.
    steps.push_back({{"send", "FX\n6 10 31 0 1 -10\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"wait", 0.5}});
    steps.push_back({{"send", "FX\n1 10 0 0 1 0\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "EXTRABENEFIT"}, {"timeout", 60}});
    steps.push_back({{"expect", "NEVER"}, {"timeout", 240}});
    Play(steps);
    ASSERT_TRUE(PumpUntil([&] {
        auto c = ReceivedCommands();
        return std::count_if(c.begin(), c.end(), [](auto& l) { return l.rfind("EXTRABENEFIT", 0) == 0; }) >= 2;
    }, std::chrono::seconds(60)));
    std::vector<std::string> offered;
    for (auto& l : ReceivedCommands())
        if (l.rfind("EXTRABENEFIT", 0) == 0) offered.push_back(l);
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0], "EXTRABENEFIT cond-eat:1 31");
    EXPECT_EQ(offered[1], "EXTRABENEFIT cond-eat:1 402") << "the first was confirmed eaten";
    EXPECT_EQ(GlobalSettingsManager::instance().extraPlayBenefitItems, (std::vector<int>{0, 402}));
    EXPECT_FALSE(eng().prefs().HasKey(LocalRecordsManager::kPlayedLifeKeysTag)) << "the lineage \"none\" records no life";
    Step(2);
    Shot("24-session-extra-food");
}

// The self player's birth in play is kept as a played life (once per life); the play handler is installed.
TEST_F(HudSessionTest, TheSelfPlayersBirthIsKeptAsAPlayedLife) {
    const std::string self = "PU\n10 19 0 0 0 0 0 0 0 0 -1 0 0.5 1 1 0 0 24 60 3 0;0;0;0;0;0;0 0 0 -1\n";
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    steps.push_back({{"send", self}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"send", self}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "NEVER"}, {"timeout", 240}});
    Play(steps, {"--server-id", "c2VydmVyLTE=", "--lineage-id", "77"});
    ASSERT_TRUE(PumpUntil([&] { return PlayerManager::singleton() && PlayerManager::singleton()->selfPlayer(); }));
    Step(20);
    ASSERT_TRUE(eng().prefs().HasKey(LocalRecordsManager::kPlayedLifeKeysTag));
    EXPECT_EQ(nlohmann::json::parse(eng().prefs().GetString(LocalRecordsManager::kPlayedLifeKeysTag)),
              nlohmann::json::parse(R"([{"playerId":10,"serverId":"c2VydmVyLTE=","lineageId":"77"}])"));
    auto* interaction = InteractionManager::singleton();
    ASSERT_NE(interaction, nullptr);
    EXPECT_NE(dynamic_cast<GestureController*>(interaction->gestureHandler()), nullptr);
    EXPECT_EQ(interaction->commandHandler(), static_cast<ICommandHandler*>(GameController::singleton()->GetComponent<CommandController>()));
}

// An observer whose watched player dies asks for another; the server's new target starts a fresh view; when
// no one is left the session ends in the death screen's "No Players". No life is recorded while observing.
TEST_F(HudSessionTest, AnObserverFollowsTheNextPlayerAndEndsWhenNoOneIsLeft) {
    auto status = [](int id, int x, int y) {
        return "PU\n" + std::to_string(id) + " 19 0 0 0 0 0 0 0 0 -1 0 0.5 1 1 " + std::to_string(x) + " " +
               std::to_string(y) + " 24 60 3 0;0;0;0;0;0;0 0 0 -1\n";
    };
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    steps.push_back({{"mc", {{"x", -8}, {"y", -8}, {"w", 16}, {"h", 16}, {"fill", "0:0:0"}}}});
    steps.push_back({{"send", status(21, 2, 3)}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"wait", 1.0}});
    steps.push_back({{"send", "PU\n21 X X reason_hunger\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "SWITCHTARGET"}, {"timeout", 60}});
    steps.push_back({{"send", "TARGET_ID\n5\n"}});
    steps.push_back({{"send", status(5, -1, 1)}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"wait", 1.0}});
    steps.push_back({{"send", "PU\n5 X X reason_hunger\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "SWITCHTARGET 5"}, {"timeout", 60}});
    steps.push_back({{"send", "TARGET_FAILED\n5 -1\n"}});
    steps.push_back({{"expect", "NEVER"}, {"timeout", 240}});
    engine::LogCapture log;
    Play(steps, {"--lineage-id", "77"}, 21);

    auto* players = static_cast<PlayerManager*>(nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        players = PlayerManager::singleton();
        return players && players->selfPlayer() && players->selfPlayer()->playerId() == 21;
    }));
    EXPECT_TRUE(players->isObserver());
    EXPECT_TRUE(Hud()->mode().observer);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Analytics: game played (mode=observer)"));
    auto* interaction = InteractionManager::singleton();
    ASSERT_NE(interaction, nullptr);
    EXPECT_NE(dynamic_cast<ObserverGestureController*>(interaction->gestureHandler()), nullptr);
    int newTarget = 0;
    auto sub = GameEventManager::singleton()->observedTargetChangedEvent().Subscribe([&](int id) { newTarget = id; });
    ASSERT_TRUE(PumpUntil([&] { return newTarget == 5; }, std::chrono::seconds(60)));
    EXPECT_TRUE(Hud()->gameObject().FindChild("WaitingPanel")->activeInHierarchy()) << "waiting for the new view";
    ASSERT_TRUE(PumpUntil([&] { return players->selfPlayer() && players->selfPlayer()->playerId() == 5; }));
    Step(2);
    Shot("25-observer-new-target");
    ASSERT_TRUE(PumpUntil([&] { return SceneName() == "death"; }, std::chrono::seconds(60)));
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::NobodyAvailable);
    EXPECT_TRUE(PlayerDeathInfoManager::instance().observerMode);
    Step(70);
    auto texts = DrawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "No Players"), texts.end());
    Shot("26-observer-no-players");

    auto commands = ReceivedCommands();
    ASSERT_GE(commands.size(), 3u);
    auto login = nlohmann::json::parse(*engine::Base64Decode(commands[0].substr(commands[0].rfind(' ') + 1)));
    EXPECT_EQ(login["mode"], 1);
    EXPECT_EQ(login["targetId"], 21);
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 1, commands.end()),
              (std::vector<std::string>{"SWITCHTARGET 21 -1 2 3", "SWITCHTARGET 5 -1 -1 1"}));
    EXPECT_FALSE(eng().prefs().HasKey(LocalRecordsManager::kPlayedLifeKeysTag));
}

// The name the HUD shows for a server: its id decoded from base64, or the id as it is when it does not decode.
TEST_F(HudSessionTest, AServerIdThatIsNotBase64IsShownAsItIs) {
    const std::pair<std::string, std::string> rows[] = {
        {"not base64!", "not base64!"},
        {engine::Base64Encode("Friendly One"), "Friendly One"},
        {"", ""},
    };
    for (const auto& [id, shown] : rows) {
        SCOPED_TRACE(id);
        auto server = GameServerInfo::ForAddress("127.0.0.1", 1);
        server.serverId = id;
        EXPECT_EQ(SessionLife::ServerNameOf(server), shown);
    }
}

// The HUD's quit ends the session: an observer opens the settings list and quits; the connection closes and
// the death screen tells of a manual quit.
TEST_F(HudSessionTest, QuittingFromTheHudEndsTheSession) {
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    steps.push_back({{"send", "PU\n21 19 0 0 0 0 0 0 0 0 -1 0 0.5 1 1 0 0 24 60 3 0;0;0;0;0;0;0 0 0 -1\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "NEVER"}, {"timeout", 240}});
    Play(steps, {}, 21);
    ASSERT_TRUE(PumpUntil([&] { return Hud() && FrameCounter::ticks() >= 1 && PlayerManager::singleton()->selfPlayer(); }));
    Step(2);
    Click(Hud()->gameObject().FindChild("SettingsButton"));
    auto* settings = Hud()->gameObject().GetComponentInChildren<InGameSettingsUIController>(true);
    engine::GameObject* list = settings ? &settings->gameObject() : nullptr;
    ASSERT_TRUE(list && list->activeInHierarchy());
    auto* quit = list->FindDescendant("Quit");
    ASSERT_TRUE(quit && quit->activeInHierarchy()) << "an observer may quit";
    Click(quit);
    ASSERT_TRUE(PumpUntil([&] { return SceneName() == "death"; }));
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::ManuallyQuit);
    EXPECT_TRUE(m_game->WaitExit(20)) << "the peer saw the client close the connection";
}

}  // namespace

namespace {

// What the self player eats sounds once: the food gain that names the eaten food plays its eating sound a
// single time, and a loss or a gain from nothing named plays none.
TEST_F(HudSessionTest, AFoodGainPlaysTheEatingSoundOnce) {
    nlohmann::json steps = SelfBornWithFood();
    steps.push_back({{"wait", 0.5}});
    steps.push_back({{"send", "FX\n6 10 31 0 1 0\n"}});  // a gooseberry eaten
    steps.push_back({{"fm", true}});
    steps.push_back({{"wait", 0.5}});
    steps.push_back({{"send", "FX\n5 10 31 0 1 0\n"}});  // a loss: no sound
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "NEVER"}, {"timeout", 240}});
    Play(steps);
    ASSERT_TRUE(PumpUntil([&] {
        auto* players = PlayerManager::singleton();
        auto* self = players ? players->selfPlayer() : nullptr;
        return self && self->foodStore() == 5;
    }, std::chrono::seconds(60)));
    Step(2);
    size_t eats = 0;
    for (const auto& p : engine::AudioSystem::Get().played())
        if (p.clip == "Sounds/eat") ++eats;
    EXPECT_EQ(eats, 1u);
}

}  // namespace
