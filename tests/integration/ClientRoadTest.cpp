// The new user's road, played by the client binary itself without a display (--autoplay): the start scene,
// the lobby, the server browser with the local servers and their pings, joining the chosen one, the world with
// the self player, death when the server closes, the lobby again and its perk panel; a screenshot of each screen.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/EngineFixture.h"
#include "support/PeerProcess.h"

namespace {

using testsupport::ReadFile;

TEST(ClientRoadTest, FromTheLobbyThroughTheBrowserIntoTheWorldAndBack) {
    testsupport::TempDir dir;
    // The chosen server plays a short life (tools/peers/players_demo.json) and closes; the other only greets.
    testsupport::PeerProcess world("game_peer.py", {"--script", std::string(GAME_PEERS_DIR) + "/players_demo.json",
                                                    "--record", dir.File("world.txt")});
    testsupport::PeerProcess other("game_peer.py", {"--record", dir.File("other.txt")});
    testsupport::PeerProcess config("web_peer.py", {"--role", "config"});
    ASSERT_TRUE(world.running() && other.running() && config.running());
    testsupport::PeerProcess head("head_peer.py", {"--record", dir.File("head.jsonl"), "--server-version", "3.1.0",
                                                   "--game-server", "127.0.0.1:" + std::to_string(other.port()),
                                                   "--game-server", "127.0.0.1:" + std::to_string(world.port())});
    ASSERT_TRUE(head.running());
    const std::string headUrl = "https://127.0.0.1:" + std::to_string(head.port()) + "/";
    const std::string shots = dir.File("road");
    const std::string cmd = std::string(GAME_CLIENT_BIN) + " --headless --data-dir " + dir.File("data") + " --log " +
                            dir.File("client.log") + " --autoplay " + shots + " --set 'AutoplayServer=Local Server 2' --set EnterTutorialMode=0" +
                            " --set HeadServer1=" + headUrl + " --set HeadServer2=" + headUrl +
                            " --set PinnedPubKey=" + head.info()["pubkey"].get<std::string>() +
                            " --set PinnedMainKey=" + head.info()["pubkey"].get<std::string>() +
                            " --set ConfigServer=http://127.0.0.1:" + std::to_string(config.port()) + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string road = ReadFile(shots + "/road.txt");
    EXPECT_NE(road.find("the road is done"), std::string::npos) << road << ReadFile(dir.File("client.log"));
    // Kept under the build's test-output/road folder to be looked at.
    const auto keep = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "road";
    std::filesystem::create_directories(keep);
    for (const char* shot : {"0-about", "1-lobby", "2-servers", "3-world", "4-death", "5-lobby-again", "6-perks"}) {
        const std::string file = shots + "/" + shot + ".png";
        ASSERT_TRUE(std::ifstream(file).good()) << shot;
        std::filesystem::copy_file(file, keep / (std::string(shot) + ".png"), std::filesystem::copy_options::overwrite_existing);
    }
    // The chosen server got the login; the other one none.
    EXPECT_EQ(ReadFile(dir.File("world.txt")).rfind("LOGIN ", 0), 0u);
    EXPECT_EQ(ReadFile(dir.File("other.txt")), "");
    bool listed = false;
    for (auto& r : testsupport::ReadJsonLines(dir.File("head.jsonl")))
        listed = listed || r["query"].value("action", "") == "get_servers";
    EXPECT_TRUE(listed);
}

}  // namespace
