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

using testsupport::ReadFile;

TEST(ClientRunTest, ConnectLogsInAndEndsInTheDeathScreen) {
    testsupport::TempDir dir;
    testsupport::PeerProcess head("head_peer.py", {});
    ASSERT_TRUE(head.running());
    std::ofstream(dir.File("game.json"))
        << R"({"close": true, "steps": [{"expect": "LOGIN", "timeout": 60}, {"send": "ACCEPTED\n"}, {"close": true}]})";
    testsupport::PeerProcess game("game_peer.py", {"--script", dir.File("game.json"), "--record", dir.File("cmds.txt")});
    ASSERT_TRUE(game.running());
    const std::string headUrl = "https://127.0.0.1:" + std::to_string(head.port()) + "/";
    // Headless frames have a fixed clock and run as fast as the machine allows while the peers answer in real
    // time: give the run frames enough for a loaded machine.
    const std::string cmd = std::string(GAME_CLIENT_BIN) + " --headless --size 256x144 --frames 16000 --data-dir " + dir.File("data") +
                            " --log " + dir.File("client.log") + " --screenshot " + dir.File("shot.png") +
                            " --connect 127.0.0.1:" + std::to_string(game.port()) + " --set HeadServer1=" + headUrl +
                            " --set HeadServer2=" + headUrl + " --set PinnedPubKey=" +
                            head.info()["pubkey"].get<std::string>() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string log = ReadFile(dir.File("client.log"));
    EXPECT_NE(log.find("login as specialAndroid-"), std::string::npos) << log;
    EXPECT_NE(log.find("Accepted"), std::string::npos);
    EXPECT_NE(log.find("loading scene death"), std::string::npos);
    EXPECT_TRUE(std::ifstream(dir.File("shot.png")).good());
    game.WaitExit(20);
    EXPECT_EQ(ReadFile(dir.File("cmds.txt")).rfind("LOGIN ", 0), 0u);
}

// As the run command starts it by default: two heads on two loopback addresses, each with its own pinned key (the
// first failing every request), two game servers listed, the configuration server; the client joins the server
// named with --server, whichever head it asks first.
TEST(ClientRunTest, AListedServerIsJoinedByName) {
    testsupport::TempDir dir;
    std::ofstream(dir.File("game.json"))
        << R"({"close": true, "steps": [{"expect": "LOGIN", "timeout": 60}, {"send": "ACCEPTED\n"}, {"close": true}]})";
    testsupport::PeerProcess first("game_peer.py", {"--record", dir.File("first.txt")});
    testsupport::PeerProcess second("game_peer.py", {"--script", dir.File("game.json"), "--record", dir.File("second.txt")});
    testsupport::PeerProcess config("web_peer.py", {"--role", "config", "--record", dir.File("config.jsonl")});
    ASSERT_TRUE(first.running() && second.running() && config.running());
    const std::vector<std::string> games = {"--game-server", "127.0.0.1:" + std::to_string(first.port()), "--game-server",
                                            "127.0.0.1:" + std::to_string(second.port())};
    auto headArgs = [&](const std::string& host, const std::string& record, bool failing) {
        std::vector<std::string> a = {"--host", host, "--record", dir.File(record)};
        a.insert(a.end(), games.begin(), games.end());
        if (failing) a.insert(a.end(), {"--misbehave", "status500"});
        return a;
    };
    testsupport::PeerProcess head1("head_peer.py", headArgs("127.0.0.1", "head1.jsonl", true));
    testsupport::PeerProcess head2("head_peer.py", headArgs("127.0.0.2", "head2.jsonl", false));
    ASSERT_TRUE(head1.running() && head2.running());
    const std::string cmd =
        std::string(GAME_CLIENT_BIN) + " --headless --size 256x144 --frames 24000 --data-dir " + dir.File("data") +
        " --log " + dir.File("client.log") + " --server 'Local Server 2'" +
        " --set HeadServer1=https://127.0.0.1:" + std::to_string(head1.port()) + "/" +
        " --set HeadServer2=https://127.0.0.2:" + std::to_string(head2.port()) + "/" +
        " --set PinnedPubKey=" + head1.info()["pubkey"].get<std::string>() +
        " --set PinnedMainKey=" + head2.info()["pubkey"].get<std::string>() +
        " --set ConfigServer=http://127.0.0.1:" + std::to_string(config.port()) + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string log = ReadFile(dir.File("client.log"));
    EXPECT_NE(log.find("Accepted"), std::string::npos) << log;
    EXPECT_NE(log.find("loading scene death"), std::string::npos) << log;
    second.WaitExit(20);
    EXPECT_EQ(ReadFile(dir.File("second.txt")).rfind("LOGIN ", 0), 0u);
    EXPECT_EQ(ReadFile(dir.File("first.txt")), "");
    EXPECT_EQ(testsupport::ReadJsonLines(dir.File("config.jsonl")).size(), 1u);
    // Whatever the first head answered, the list came from the second.
    bool listed = false;
    for (auto& r : testsupport::ReadJsonLines(dir.File("head2.jsonl")))
        listed = listed || r["query"].value("action", "") == "get_servers";
    EXPECT_TRUE(listed);
}

}  // namespace
