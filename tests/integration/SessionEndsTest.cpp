// How a connected session ends: quit, server shutdown, self death (with and without an apocalypse), and the
// hand-off cases that never connect.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "integration/SessionProbe.h"
#include "session/GameController.h"
#include "core/GameEventManager.h"
#include "session/GameScene.h"
#include "core/GlobalSettingsManager.h"
#include "session/ProcessWideState.h"
#include "lobby/GameServerManager.h"
#include "players/InteractionManager.h"
#include "players/PlayerDeathInfoManager.h"
#include "privateservers/PrivateServerManager.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "support/EngineFixture.h"
#include "support/PeerProcess.h"

using namespace game;

namespace {

// Takes a session from the lobby's hand-off to its end and checks what it leaves in the
// process-wide singletons. The two end scenes are stubs that only add their name to `loaded`, so a
// test sees where a session ended without building a screen, while "game" is built for real. Play
// selects a public server and loads "game", Connected does so on a local peer and waits for the
// open connection, and RunUntilLoaded steps until an end scene was loaded. The singletons outlive
// a session, so they are reset before and after each test.
class SessionEndsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetProcessWideState();
        for (auto* name : {"death", "rejected"})
            eng().scenes().Register(name, [this, name](engine::Scene&) { loaded.push_back(name); });
        eng().scenes().Register("game", BuildGameScene);
        NewScene("setup");
        // The manager refreshes its list when it starts: from a closed local port, never from the default heads.
        for (const char* head : {"HeadServer1", "HeadServer2"}) eng().prefs().SetOverride(head, "https://127.0.0.1:9/");
        // Comes after the overrides, because the refresh at its start already needs the head
        // addresses.
        GameServerManager::CreateIfNotExist();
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
        // Waits in real time as well as in frames: the peer is another process and needs the
        // pauses to answer. 15000 pauses of 2 ms give it at least 30 s before the null return,
        // which callers must check.
        for (int i = 0; i < 15000; ++i) {
            auto* s = GameController::singleton();
            // The controller exists before its connection does, so both are tested. As the peer
            // never greets, the session returned is connected but still waiting for the greeting.
            if (s && SessionProbe::life(*s).connection()) return s;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }
    // Sets the public server only, so a test can choose a private server or observer mode
    // beforehand. The record is copied; the caller's own may go.
    void Play(const GameServerInfo& server) {
        GameServerManager::singleton()->publicServer = std::make_shared<GameServerInfo>(server);
        eng().scenes().LoadSceneNow("game");
        Step();
    }
    bool RunUntilLoaded() {
        // Looks at `loaded` before stepping: a session that already ended in Play's own step
        // returns true without another frame.
        for (int i = 0; i < 15000 && loaded.empty(); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !loaded.empty();
    }
    // In load order, with repeats kept, so comparing with a list of one name also shows that no
    // second end scene had been loaded by then.
    std::vector<std::string> loaded;
    // A member, so that the peer outlives Connected() and the connection stays up while the test
    // works on it.
    std::unique_ptr<testsupport::PeerProcess> peer;
};

TEST_F(SessionEndsTest, QuittingKeepsTheExtraFoodAndEndsAsManuallyQuit) {
    auto& settings = GlobalSettingsManager::instance();
    // Set before connecting, so that the check below shows that starting a session clears it.
    settings.useCamSizeOverride = true;
    auto* s = Connected();
    ASSERT_TRUE(s);
    EXPECT_FALSE(settings.useCamSizeOverride);
    settings.extraPlayBenefitItems = {31, 32};
    SessionProbe::life(*s).QuitSession();
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(loaded, std::vector<std::string>{"death"});
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::ManuallyQuit);
    EXPECT_EQ(settings.extraPlayBenefitItems.size(), 2u);
}

// The interaction layer stays in the scene when the session's controller goes: it keeps no handle to the
// command sender, the gesture handler or the highlight that went with the session (a press or a clip played
// after the end would reach a command sender that is gone).
TEST_F(SessionEndsTest, TheInteractionLayerKeepsNothingOfASessionThatWent) {
    auto* s = Connected();
    ASSERT_TRUE(s);
    auto* interaction = InteractionManager::singleton();
    ASSERT_TRUE(interaction);
    EXPECT_TRUE(interaction->commandHandler());
    EXPECT_TRUE(interaction->gestureHandler());
    EXPECT_TRUE(interaction->highlightController());
    // Takes effect at once, without a frame, so the handles can be checked on the next line. `s`
    // must not be used from here on.
    engine::GameObject::DestroyImmediate(&s->gameObject());
    EXPECT_EQ(interaction->commandHandler(), nullptr);
    EXPECT_EQ(interaction->gestureHandler(), nullptr);
    EXPECT_EQ(interaction->highlightController(), nullptr);
    interaction->PlayCustomAnimation("a clip");  // reaches no command sender
    Step();
}

TEST_F(SessionEndsTest, ForcedShutdownClearsTheExtraFood) {
    auto* s = Connected();
    ASSERT_TRUE(s);
    GlobalSettingsManager::instance().extraPlayBenefitItems = {31};
    // Calls the handler directly, since this peer sends no messages.
    s->RecvServerForceShutdown();
    Step();
    EXPECT_EQ(loaded, std::vector<std::string>{"death"});
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::ServerShutdown);
    EXPECT_TRUE(GlobalSettingsManager::instance().extraPlayBenefitItems.empty());
}

TEST_F(SessionEndsTest, ADeathWithoutReasonAfterAnApocalypseIsTheApocalypse) {
    auto* s = Connected();
    ASSERT_TRUE(s);
    // A value the event raised below doesn't carry, so 42.5 at the end proves that the termination
    // event was raised with the death's age.
    float terminationAge = -5;
    auto sub = GameEventManager::singleton()->sessionTerminationEvent().Subscribe(
        [&](float age, EDeathReason, int) { terminationAge = age; });
    bool apocalypse = false;
    auto apocalypseSub = GameEventManager::singleton()->apocalypseEvent().Subscribe([&] { apocalypse = true; });
    // The update is committed first and the frame completed after it; the steps then let it apply
    // before the death is raised.
    s->Commit(std::make_shared<ApocalypseUpdate>());
    s->RecvFrameComplete();
    Step(2);
    ASSERT_TRUE(apocalypse);
    // The death itself names no reason; the recorded one has to come from the apocalypse seen
    // before.
    GameEventManager::singleton()->selfDeathEvent().Raise(42.5f, EDeathReason::Unknown, -1);
    Step();
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::Apocalypse);
    EXPECT_FLOAT_EQ(PlayerDeathInfoManager::instance().deathAge, 42.5f);
    EXPECT_FLOAT_EQ(terminationAge, 42.5f);
}

TEST_F(SessionEndsTest, APrivateServerWithoutLiveDataIsAnUnknownFailure) {
    auto p = std::make_shared<PrivateServerInfo>();
    p->stat1c.loginCode = "code";
    GameServerManager::singleton()->privateServer = p;
    // Port 1 alone would end in a socket error, so the -199 below shows that the private server
    // decides, ahead of the public one.
    Play(GameServerInfo::ForAddress("127.0.0.1", 1));
    Step();
    EXPECT_EQ(loaded, std::vector<std::string>{"rejected"});
    EXPECT_EQ(PlayerRejectionInfoManager::instance().rejectionReason, ERejectionReason::UnknownException);
    EXPECT_EQ(PlayerRejectionInfoManager::instance().exceptionCode, -199);
}

TEST_F(SessionEndsTest, AnEventServerWithoutTicketKindStillConnects) {
    auto server = GameServerInfo::ForAddress("127.0.0.1", 1);
    // 1 << 2 is 4. The next kind, 2 << 2 (8), is refused for its missing ticket before any
    // connect.
    server.type = 1 << 2;  // EventNoTicket
    GameServerManager::singleton()->isObserverMode = true;
    Play(server);
    ASSERT_TRUE(RunUntilLoaded());
    auto& r = PlayerRejectionInfoManager::instance();
    // A socket error is the proof here: it can only come from a connect that was tried, on a port
    // where nothing listens.
    EXPECT_EQ(r.rejectionReason, ERejectionReason::SocketException);
    EXPECT_TRUE(r.observerMode);
}

// A server that accepts and never greets, an address that swallows the connect, and one that refuses it: each
// ends on the rejection screen with its socket error and a log line that names the cause in words.
TEST_F(SessionEndsTest, ConnectsThatNeverGetAnywhereEndAsTimedOutWithTheCauseLogged) {
    struct Row {
        const char* peer;  // the peer script, or none for a closed port
        std::vector<std::string> args;
        int code;
        std::string line;  // with {addr} for the server's address
        // Also sets the upper bound, one second more: 20 allows 20 up to but not including 21, and
        // 0 anything below 1.
        double atLeast;    // seconds of the session clock
    } rows[] = {
        {"game_peer.py", {"--no-sn"}, 10060, "No greeting from the game server {addr} within 20 s: connection timed out (10060)", 20},
        {"blackhole_peer.py", {}, 10060, "Connection failed: connection timed out (10060) to {addr}", 20},
        {nullptr, {}, 10061, "Connection failed: connection refused (10061) to {addr}", 0},
    };
    for (auto& row : rows) {
        // SetUp runs once for the whole test, so each row clears the last row's results itself.
        // Play dereferences the manager's singleton, hence its creation again.
        ResetProcessWideState();
        GameServerManager::CreateIfNotExist();
        loaded.clear();
        NewScene("setup");
        std::unique_ptr<testsupport::PeerProcess> server;
        int port = 1;
        if (row.peer) {
            server = std::make_unique<testsupport::PeerProcess>(row.peer, row.args);
            ASSERT_TRUE(server->running()) << row.peer;
            port = server->port();
        }
        std::string line = row.line;
        line.replace(line.find("{addr}"), 6, "127.0.0.1:" + std::to_string(port));
        // Starts before Play, so that nothing logged during the connect is missed.
        engine::LogCapture log;
        const double start = eng().time().unscaledTime();
        Play(GameServerInfo::ForAddress("127.0.0.1", port));
        ASSERT_TRUE(RunUntilLoaded()) << line;
        const double took = eng().time().unscaledTime() - start;
        EXPECT_EQ(loaded, std::vector<std::string>{"rejected"}) << line;
        auto& r = PlayerRejectionInfoManager::instance();
        EXPECT_EQ(r.rejectionReason, ERejectionReason::SocketException) << line;
        EXPECT_EQ(r.exceptionCode, row.code) << line;
        // The first two rows share reason and code 10060; only this line tells a missing greeting
        // from a connect that never completed.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, line)) << line;
        EXPECT_GE(took, row.atLeast) << line;
        EXPECT_LT(took, row.atLeast + 1) << line;
    }
}

TEST_F(SessionEndsTest, TheTimeOutIsASetting) {
    // Must be set before Play starts the session. Fractions count: 2.5 ends the wait after 2.5 s
    // and appears as such in the log.
    static_cast<engine::Preferences&>(eng().prefs()).SetOverride(SessionLife::kGreetingTimeoutKey, "2.5");
    testsupport::PeerProcess server("game_peer.py", {"--no-sn"});
    ASSERT_TRUE(server.running());
    engine::LogCapture log;
    const double start = eng().time().unscaledTime();
    Play(GameServerInfo::ForAddress("127.0.0.1", server.port()));
    ASSERT_TRUE(RunUntilLoaded());
    // Accepts 2.3 to 2.7 s, far from the 20 s that apply without the setting.
    EXPECT_NEAR(eng().time().unscaledTime() - start, 2.5, 0.2);
    EXPECT_TRUE(log.Contains("within 2.5 s"));
    EXPECT_EQ(PlayerRejectionInfoManager::instance().exceptionCode, 10060);
}

}  // namespace
