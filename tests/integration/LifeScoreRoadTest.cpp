// The life score through the client binary (--autoplay): a life whose game server reports "LIFE_SCORE 150" ends
// in the lobby's reward alert; while the head's clock is eleven minutes away it gives no reward and no timed perk.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>

#include "engine/Base64.h"
#include "support/EngineFixture.h"
#include "support/PeerProcess.h"

namespace {

using testsupport::ReadFile;

struct Road {
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::PeerProcess> world, config, head;

    explicit Road(std::vector<std::string> headArgs, int lives) {
        world = std::make_unique<testsupport::PeerProcess>(
            "game_peer.py", std::vector<std::string>{"--script", std::string(GAME_PEERS_DIR) + "/players_demo.json",
                                                     "--record", dir.File("world.txt"), "--life-score", "150",
                                                     "--connections", std::to_string(lives)});
        config = std::make_unique<testsupport::PeerProcess>("web_peer.py", std::vector<std::string>{"--role", "config"});
        std::vector<std::string> args = {"--record", dir.File("head.jsonl"), "--server-version", "3.1.0",
                                         "--game-server", "127.0.0.1:" + std::to_string(world->port())};
        args.insert(args.end(), headArgs.begin(), headArgs.end());
        head = std::make_unique<testsupport::PeerProcess>("head_peer.py", args);
    }
    // One start of the client on the same data folder, playing the road; its log.
    std::string Run(int n) {
        const std::string url = "https://127.0.0.1:" + std::to_string(head->port()) + "/";
        const std::string log = dir.File("client" + std::to_string(n) + ".log");
        const std::string cmd = std::string(GAME_CLIENT_BIN) + " --headless --data-dir " + dir.File("data") + " --log " +
                                log + " --autoplay " + dir.File("road" + std::to_string(n)) +
                                " --set 'AutoplayServer=Local Server' --set EnterTutorialMode=0" +
                                " --set HeadServer1=" + url + " --set HeadServer2=" + url +
                                " --set PinnedPubKey=" + head->info()["pubkey"].get<std::string>() +
                                " --set ConfigServer=http://127.0.0.1:" + std::to_string(config->port()) + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::string text = ReadFile(log);
        EXPECT_NE(ReadFile(dir.File("road" + std::to_string(n) + "/road.txt")).find("the road is done"), std::string::npos)
            << ReadFile(dir.File("road" + std::to_string(n) + "/road.txt")) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
        return text;
    }
    // The LOGIN parameters of each life, in order.
    std::vector<nlohmann::json> Logins() {
        std::vector<nlohmann::json> out;
        std::istringstream in(ReadFile(dir.File("world.txt")));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("LOGIN ", 0) != 0) continue;
            // the parameters are the line's last token, base64 of their JSON
            const auto bytes = engine::Base64Decode(line.substr(line.find_last_of(' ') + 1));
            if (bytes) out.push_back(nlohmann::json::parse(*bytes, nullptr, false));
        }
        return out;
    }
};

// The client starts in Chinese: the alert's title is logged as shown.
constexpr const char* kRewardAlert = "alert: 你获得了一份奖励！";

TEST(LifeScoreRoadTest, ALifeScorePastTheThresholdIsRewardedInTheLobbyAfterTheLife) {
    Road road({}, 1);
    ASSERT_TRUE(road.world->running() && road.head->running() && road.config->running());
    const std::string log = road.Run(1);
    EXPECT_NE(log.find(kRewardAlert), std::string::npos) << log;
    EXPECT_EQ(log.find("Local time does not match server time"), std::string::npos);
    const auto logins = road.Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["lifeScore"], 0);
    // no log line carries the account's password
    for (auto& r : testsupport::ReadJsonLines(road.dir.File("head.jsonl")))
        if (r["issued"].is_string()) {
            EXPECT_EQ(log.find(r["issued"].get<std::string>()), std::string::npos);
        }
}

TEST(LifeScoreRoadTest, WithTheHeadsClockElevenMinutesAwayThereIsNoReward) {
    Road road({"--time-offset-ms", "660000"}, 1);
    ASSERT_TRUE(road.world->running() && road.head->running() && road.config->running());
    const std::string log = road.Run(1);
    EXPECT_NE(log.find("Local time does not match server time"), std::string::npos) << log;
    EXPECT_EQ(log.find(kRewardAlert), std::string::npos);
    const auto logins = road.Logins();
    ASSERT_EQ(logins.size(), 1u) << ReadFile(road.dir.File("world.txt")).substr(0, 600);
    EXPECT_EQ(logins[0]["features"].size(), 2u);
}

}  // namespace
