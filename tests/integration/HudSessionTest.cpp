// The HUD in a session against the local game peer: the session makes it from its template, wires the session
// events to it, and what the peer sends (a generic notice naming an observe notice kind, a soft shutdown,
// curse tokens, an apocalypse, frame marks) shows in it. Screenshots of each state are kept for a look.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/CertificateValidator.h"
#include "core/FrameCounter.h"
#include "core/GlobalSettingsManager.h"
#include "core/session/DirectConnect.h"
#include "core/session/GameController.h"
#include "core/session/GameScene.h"
#include "core/session/ProcessWideState.h"
#include "engine/Base64.h"
#include "players/EndScreens.h"
#include "players/PlayerManager.h"
#include "players/hud/GameUIController.h"
#include "players/hud/InGameNotificationController.h"
#include "support/PeerProcess.h"
#include "support/UiFixture.h"

using namespace game;

namespace {

class HudSessionTest : public testsupport::UiTest {
protected:
    engine::EngineConfig Config() override {
        auto c = engine::EngineConfig::Test();
        c.withRenderer = true;
        c.width = 1280;
        c.height = 720;
        return c;
    }
    void SetUp() override {
        UiTest::SetUp();
        ResetProcessWideState();
        eng().scenes().Register("game", BuildGameScene);
        eng().scenes().Register("death", BuildDeathScene);
        eng().scenes().Register("rejected", BuildRejectedScene);
    }
    void TearDown() override {
        m_game.reset();
        m_head.reset();
        ResetProcessWideState();
        UiTest::TearDown();
    }
    // The head peer gives the account (its password signs the login).
    void StartHead() {
        m_head = std::make_unique<testsupport::PeerProcess>("head_peer.py",
                                                            std::vector<std::string>{"--record", m_dir.File("head.jsonl")});
        ASSERT_TRUE(m_head->running());
        const std::string url = "https://127.0.0.1:" + std::to_string(m_head->port()) + "/";
        auto& prefs = eng().prefs();
        prefs.SetOverride("HeadServer1", url);
        prefs.SetOverride("HeadServer2", url);
        prefs.SetOverride(CertificateValidator::kPubKeySetting, m_head->info()["pubkey"].get<std::string>());
    }
    void Play(const nlohmann::json& steps) {
        StartHead();
        std::ofstream(m_dir.File("game.json")) << nlohmann::json{{"steps", steps}}.dump();
        m_game = std::make_unique<testsupport::PeerProcess>(
            "game_peer.py", std::vector<std::string>{"--script", m_dir.File("game.json"), "--record",
                                                     m_dir.File("commands.txt")});
        ASSERT_TRUE(m_game->running());
        const std::string address = "127.0.0.1:" + std::to_string(m_game->port());
        eng().scenes().Register(DirectConnect::kSceneName, DirectConnectScene(address));
        eng().scenes().LoadSceneNow(DirectConnect::kSceneName);
    }
    GameUIController* Hud() {
        auto* s = GameController::singleton();
        return s ? s->hud() : nullptr;
    }
    std::string PopupText() {
        auto* h = Hud();
        auto* p = h ? h->notificationController() : nullptr;
        return p && p->gameObject().activeInHierarchy() ? p->contentText->text : "";
    }
    void Shot(const std::string& name) {
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "hud";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(eng().renderer()->SaveScreenshot((dir / (name + ".png")).string()));
    }
    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::PeerProcess> m_game, m_head;
};

TEST_F(HudSessionTest, WhatThePeerSendsShowsInTheHud) {
    const std::string notice =
        R"j({"format":{"en":"{0} ({1})","zh":"{0}({1})"},"args":[{"type":"ObserveUtils.CurseSuccess","value":"2"},)j"
        R"j({"type":"base64","value":")j" + engine::Base64Encode("Eve") + R"j("}],"minShowSeconds":1,"maxShowSeconds":3})j";
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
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
    EXPECT_EQ(hud->serverName(), GameController::singleton()->serverName()) << "the session's name for the server";
    EXPECT_FALSE(hud->observerMode());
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
    EXPECT_EQ(hud->curseTokens(), 1);
    ASSERT_TRUE(PumpUntil([&] { return PopupText() == GameUIController::SoftShutdownText(3599); })) << PopupText();
    Step(20);
    Shot("22-session-shutdown");

    // The apocalypse applies with the next frame mark and fades in.
    ASSERT_TRUE(PumpUntil([&] { return Hud() && Hud()->gameObject().FindChild("ApocalypseCover")->activeInHierarchy(); }));
    ASSERT_EQ(Hud(), hud);
    Step(400);
    Shot("23-session-apocalypse");
    EXPECT_FLOAT_EQ(hud->apocalypseCoverImage->color.a, 1);
}

}  // namespace

namespace {

std::vector<std::string> Commands(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) out.push_back(line);
    return out;
}

// The extra food earned before the game: offered once the self player's food has fallen to 1 or less, a
// second later, and only confirmed by the server's food change.
TEST_F(HudSessionTest, ExtraFoodIsOfferedWhenTheStoreFallsToOne) {
    GlobalSettingsManager::instance().extraPlayBenefitItems = {31, 402};
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    steps.push_back({{"send", "PU\n10 19 0 0 0 0 0 0 0 0 -1 0 0.5 1 1 0 0 24 60 3 0;0;0;0;0;0;0 0 0 -1\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"send", "FX\n3 10 0 0 1 0\n"}});
    steps.push_back({{"fm", true}});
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
        auto c = Commands(m_dir.File("commands.txt"));
        return std::count_if(c.begin(), c.end(), [](auto& l) { return l.rfind("EXTRABENEFIT", 0) == 0; }) >= 2;
    }, std::chrono::seconds(60)));
    std::vector<std::string> offered;
    for (auto& l : Commands(m_dir.File("commands.txt")))
        if (l.rfind("EXTRABENEFIT", 0) == 0) offered.push_back(l);
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0], "EXTRABENEFIT cond-eat:1 31");
    EXPECT_EQ(offered[1], "EXTRABENEFIT cond-eat:1 402") << "the first was confirmed eaten";
    EXPECT_EQ(GlobalSettingsManager::instance().extraPlayBenefitItems, (std::vector<int>{0, 402}));
    Step(2);
    Shot("24-session-extra-food");
}

}  // namespace
