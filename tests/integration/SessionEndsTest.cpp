// How a connected session ends: quit, server shutdown, self death (with and without an apocalypse), and the
// hand-off cases that never connect.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/session/GameController.h"
#include "core/GameEventManager.h"
#include "core/session/GameScene.h"
#include "core/GlobalSettingsManager.h"
#include "core/session/ProcessWideState.h"
#include "lobby/GameServerManager.h"
#include "players/PlayerDeathInfoManager.h"
#include "privateservers/PrivateServerManager.h"
#include "support/EngineFixture.h"
#include "support/PeerProcess.h"

using namespace game;

namespace {

class SessionEndsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetProcessWideState();
        for (auto* name : {"death", "rejected"})
            eng().scenes().Register(name, [this, name](engine::Scene&) { loaded.push_back(name); });
        eng().scenes().Register("game", BuildGameScene);
        NewScene("setup");
        GameServerManager::CreateIfMissing();
    }
    void TearDown() override {
        ResetProcessWideState();
        EngineTest::TearDown();
    }
    // A session on a game peer that never greets, connected.
    GameController* Connected() {
        peer = std::make_unique<testsupport::PeerProcess>("game_peer.py", std::vector<std::string>{"--no-sn"});
        if (!peer->running()) return nullptr;
        Play(GameServerInfo::ForAddress("127.0.0.1", peer->port()));
        for (int i = 0; i < 15000; ++i) {
            auto* s = GameController::singleton();
            if (s && s->connection()) return s;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }
    void Play(const GameServerInfo& server) {
        GameServerManager::singleton()->publicServer = std::make_shared<GameServerInfo>(server);
        eng().scenes().LoadSceneNow("game");
        Step();
    }
    bool RunUntilLoaded() {
        for (int i = 0; i < 15000 && loaded.empty(); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !loaded.empty();
    }
    std::vector<std::string> loaded;
    std::unique_ptr<testsupport::PeerProcess> peer;
};

TEST_F(SessionEndsTest, QuittingKeepsTheExtraFoodAndEndsAsManuallyQuit) {
    auto& settings = GlobalSettingsManager::instance();
    settings.useCamSizeOverride = true;
    auto* s = Connected();
    ASSERT_TRUE(s);
    EXPECT_FALSE(settings.useCamSizeOverride);
    settings.extraPlayBenefitItems = {31, 32};
    s->QuitSession();
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(loaded, std::vector<std::string>{"death"});
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::ManuallyQuit);
    EXPECT_EQ(settings.extraPlayBenefitItems.size(), 2u);
}

TEST_F(SessionEndsTest, ForcedShutdownClearsTheExtraFood) {
    auto* s = Connected();
    ASSERT_TRUE(s);
    GlobalSettingsManager::instance().extraPlayBenefitItems = {31};
    s->RecvServerForceShutdown();
    Step();
    EXPECT_EQ(loaded, std::vector<std::string>{"death"});
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::ServerShutdown);
    EXPECT_TRUE(GlobalSettingsManager::instance().extraPlayBenefitItems.empty());
}

TEST_F(SessionEndsTest, ADeathWithoutReasonAfterAnApocalypseIsTheApocalypse) {
    auto* s = Connected();
    ASSERT_TRUE(s);
    float terminationAge = -5;
    auto sub = GameEventManager::singleton()->sessionTerminationEvent().Subscribe(
        [&](float age, EDeathReason, int) { terminationAge = age; });
    s->Commit(std::make_shared<ApocalypseUpdate>());
    s->RecvFrameComplete();
    Step(2);
    ASSERT_TRUE(s->apocalypseTriggered());
    GameEventManager::singleton()->selfDeathEvent().Raise(42.5f, EDeathReason::Unknown, -1);
    Step();
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::Apocalypse);
    EXPECT_FLOAT_EQ(PlayerDeathInfoManager::instance().deathAge, 42.5f);
    EXPECT_FLOAT_EQ(terminationAge, 42.5f);
}

TEST_F(SessionEndsTest, APrivateServerWithoutLiveDataIsAnUnknownFailure) {
    auto p = std::make_shared<PrivateServerInfo>();
    p->loginCode = "code";
    GameServerManager::singleton()->privateServer = p;
    Play(GameServerInfo::ForAddress("127.0.0.1", 1));
    Step();
    EXPECT_EQ(loaded, std::vector<std::string>{"rejected"});
    EXPECT_EQ(PlayerRejectionInfoManager::instance().rejectionReason, ERejectionReason::UnknownException);
    EXPECT_EQ(PlayerRejectionInfoManager::instance().exceptionCode, -199);
}

TEST_F(SessionEndsTest, AnEventServerWithoutTicketKindStillConnects) {
    auto server = GameServerInfo::ForAddress("127.0.0.1", 1);
    server.type = 1 << 2;  // EventNoTicket
    GameServerManager::singleton()->isObserverMode = true;
    Play(server);
    ASSERT_TRUE(RunUntilLoaded());
    auto& r = PlayerRejectionInfoManager::instance();
    EXPECT_EQ(r.rejectionReason, ERejectionReason::SocketException);
    EXPECT_TRUE(r.observerMode);
}

}  // namespace
