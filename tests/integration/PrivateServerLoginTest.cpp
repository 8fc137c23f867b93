// Joining a private server: the session connects to its live status, and the login carries its login code and
// hash, `powerUser` (an own valid server to share) and `ownAnyPrivateServer` (an own valid server of any kind).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/services/AccountManager.h"
#include "engine/Base64.h"
#include "integration/GameSessionFixture.h"
#include "lobby/GameServerManager.h"
#include "privateservers/PrivateServerManager.h"
#include "session/GameScene.h"

namespace {

constexpr int64_t kNow = 1'790'000'000;  // the test clock's start, in seconds

class PrivateServerLoginTest : public testsupport::GameSessionTest {
protected:
    // Plays on a private server whose registry holds one own server of that type and expiry; the login's JSON.
    nlohmann::json LoginOf(const std::string& ownType, int64_t ownExpiry) {
        game::GameServerManager::CreateIfNotExist();
        game::PrivateServerManager::CreateIfNotExist();
        game::UserProfile profile;
        profile.servers = std::vector<game::PrivateServerSpecs>{{ownType, 0, ownExpiry, "sig", "own-code"}};
        game::PrivateServerManager::singleton()->UpdateFromProfile(profile);
        StartHead();
        // The account (its password signs the login) from the head.
        game::AccountManager::CreateIfNotExist();
        EXPECT_TRUE(PumpUntil([] {
            auto* a = game::AccountManager::singleton();
            return a && !a->processing();
        }));
        std::ofstream(m_dir.File("game.json"))
            << R"({"close": true, "steps": [{"expect": "LOGIN", "timeout": 60}, {"close": true}]})";
        m_game = std::make_unique<testsupport::PeerProcess>(
            "game_peer.py", std::vector<std::string>{"--script", m_dir.File("game.json"), "--record", m_dir.File("commands.txt")});
        EXPECT_TRUE(m_game->running());
        auto server = std::make_shared<game::PrivateServerInfo>();
        server->stat1c.serverId = "friend-srv";
        server->stat1c.loginCode = "code&=+%1";
        server->dynamic->online = game::EPrivateServerOnline::Online;
        server->dynamic->loginHash = "hash-1";
        server->dynamic->status = game::GameServerInfo::ForAddress("127.0.0.1", m_game->port());
        game::GameServerManager::singleton()->privateServer = server;
        eng().scenes().LoadSceneNow("game");
        EXPECT_TRUE(PumpUntil([this] { return !ReceivedCommands().empty(); }));
        const auto commands = ReceivedCommands();
        if (commands.empty()) return {};
        const std::string& line = commands.front();
        const auto decoded = engine::Base64Decode(line.substr(line.rfind(' ') + 1));
        EXPECT_TRUE(decoded) << line;
        return decoded ? nlohmann::json::parse(*decoded, nullptr, false) : nlohmann::json{};
    }
};

TEST_F(PrivateServerLoginTest, AValidOwnServerToShareMakesAPowerUser) {
    auto login = LoginOf("independent_2", kNow + 60);
    EXPECT_EQ(login["loginCode"], "code&=+%1");
    EXPECT_EQ(login["loginHash"], "hash-1");
    EXPECT_EQ(login["powerUser"], true);
    EXPECT_EQ(login["ownAnyPrivateServer"], true);
}

TEST_F(PrivateServerLoginTest, AnExpiredOwnServerCountsForNothing) {
    auto login = LoginOf("independent_2", kNow - 1);
    EXPECT_EQ(login["loginCode"], "code&=+%1");
    EXPECT_EQ(login["powerUser"], false);
    EXPECT_EQ(login["ownAnyPrivateServer"], false);
}

TEST_F(PrivateServerLoginTest, AValidSoloServerOwnsAServerButIsNoPowerUser) {
    auto login = LoginOf("independent_1", kNow + 60);
    EXPECT_EQ(login["powerUser"], false);
    EXPECT_EQ(login["ownAnyPrivateServer"], true);
}

}  // namespace
