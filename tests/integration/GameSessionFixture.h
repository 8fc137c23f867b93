#pragma once
// A game session against the local peers on a 1280 x 720 headless screen: the head peer gives the account, the
// game peer plays a script (steps given here, or a script file) and records the client's commands, and the
// client comes in the direct way, as --connect does. Screenshots go to the build's test-output/<folder>.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/CertificateValidator.h"
#include "session/DirectConnect.h"
#include "session/GameController.h"
#include "session/GameScene.h"
#include "session/ProcessWideState.h"
#include "players/EndScreens.h"
#include "players/hud/GameUIController.h"
#include "players/hud/InGameNotificationController.h"
#include "support/PeerProcess.h"
#include "support/UiFixture.h"

namespace testsupport {

class GameSessionTest : public UiTest {
protected:
    explicit GameSessionTest(std::string shotFolder = "hud") : m_shotFolder(std::move(shotFolder)) {}
    engine::EngineConfig Config() override {
        return RenderConfig(1280, 720);
    }
    void SetUp() override {
        UiTest::SetUp();
        game::ResetProcessWideState();
        eng().scenes().Register("game", game::BuildGameScene);
        eng().scenes().Register("death", game::BuildDeathScene);
        eng().scenes().Register("rejected", game::BuildRejectedScene);
    }
    void TearDown() override {
        m_game.reset();
        m_head.reset();
        game::ResetProcessWideState();
        UiTest::TearDown();
    }
    // The head peer gives the account (its password signs the login).
    void StartHead() {
        m_head = std::make_unique<PeerProcess>("head_peer.py", std::vector<std::string>{"--record", m_dir.File("head.jsonl")});
        ASSERT_TRUE(m_head->running());
        const std::string url = "https://127.0.0.1:" + std::to_string(m_head->port()) + "/";
        auto& prefs = eng().prefs();
        prefs.SetOverride("HeadServer1", url);
        prefs.SetOverride("HeadServer2", url);
        prefs.SetOverride(game::CertificateValidator::kPubKeySetting, m_head->info()["pubkey"].get<std::string>());
    }
    // The peer plays the steps; with observeTarget set the session watches that player instead of playing.
    void Play(const nlohmann::json& steps, std::vector<std::string> peerArgs = {},
              std::optional<int> observeTarget = std::nullopt) {
        std::ofstream(m_dir.File("game.json")) << nlohmann::json{{"steps", steps}}.dump();
        PlayScript(m_dir.File("game.json"), std::move(peerArgs), observeTarget);
    }
    void PlayScript(const std::string& script, std::vector<std::string> peerArgs = {},
                    std::optional<int> observeTarget = std::nullopt) {
        StartHead();
        std::vector<std::string> args{"--script", script, "--record", m_dir.File("commands.txt")};
        args.insert(args.end(), peerArgs.begin(), peerArgs.end());
        m_game = std::make_unique<PeerProcess>("game_peer.py", args);
        ASSERT_TRUE(m_game->running());
        const std::string address = "127.0.0.1:" + std::to_string(m_game->port());
        eng().scenes().Register(game::DirectConnect::kSceneName, game::DirectConnectScene(address, observeTarget));
        eng().scenes().LoadSceneNow(game::DirectConnect::kSceneName);
    }
    // Every command the peer received, in order (the login first).
    std::vector<std::string> ReceivedCommands() {
        std::vector<std::string> out;
        std::ifstream f(m_dir.File("commands.txt"));
        for (std::string line; std::getline(f, line);) out.push_back(line);
        return out;
    }
    game::GameUIController* Hud() {
        auto* s = game::GameController::singleton();
        return s ? s->life().hud() : nullptr;
    }
    std::string PopupText() {
        auto* h = Hud();
        auto* p = h ? h->notices().notificationController() : nullptr;
        return p && p->gameObject().activeInHierarchy() ? p->contentText->text : "";
    }
    std::string SceneName() { return eng().scenes().activeScene() ? eng().scenes().activeScene()->name() : ""; }
    void Shot(const std::string& name) {
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / m_shotFolder;
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(eng().renderer()->SaveScreenshot((dir / (name + ".png")).string()));
    }
    std::string m_shotFolder;
    TempDir m_dir;
    std::unique_ptr<PeerProcess> m_game, m_head;
};

}  // namespace testsupport
