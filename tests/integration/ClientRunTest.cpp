// The client binary as the run command starts it: --connect to the local game peer, the head peer's key pinned
// with --set; the session logs in and ends in the death screen when the peer closes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/EngineFixture.h"
#include "support/PeerProcess.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(ClientRunTest, ConnectLogsInAndEndsInTheDeathScreen) {
    testsupport::TempDir dir;
    testsupport::PeerProcess head("head_peer.py", {});
    ASSERT_TRUE(head.running());
    std::ofstream(dir.File("game.json"))
        << R"({"close": true, "steps": [{"expect": "LOGIN", "timeout": 60}, {"send": "ACCEPTED\n"}, {"close": true}]})";
    testsupport::PeerProcess game("game_peer.py", {"--script", dir.File("game.json"), "--record", dir.File("cmds.txt")});
    ASSERT_TRUE(game.running());
    const std::string headUrl = "https://127.0.0.1:" + std::to_string(head.port()) + "/";
    // Headless frames have a fixed clock; the peers answer in real time, so give the run enough frames.
    const std::string cmd = std::string(GAME_CLIENT_BIN) + " --headless --size 256x144 --frames 4000 --data-dir " + dir.File("data") +
                            " --log " + dir.File("client.log") + " --screenshot " + dir.File("shot.png") +
                            " --connect 127.0.0.1:" + std::to_string(game.port()) + " --set HeadServer1=" + headUrl +
                            " --set HeadServer2=" + headUrl + " --set PinnedPubKey=" +
                            head.info()["pubkey"].get<std::string>() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string log = Read(dir.File("client.log"));
    EXPECT_NE(log.find("login as specialAndroid-"), std::string::npos) << log;
    EXPECT_NE(log.find("Accepted"), std::string::npos);
    EXPECT_NE(log.find("loading scene death"), std::string::npos);
    EXPECT_TRUE(std::ifstream(dir.File("shot.png")).good());
    game.WaitExit(20);
    EXPECT_EQ(Read(dir.File("cmds.txt")).rfind("LOGIN ", 0), 0u);
}

}  // namespace
