// The life score through the client binary (--autoplay): a life whose game server reports "LIFE_SCORE 150" ends
// in the lobby's reward alert naming a perk, which the perk panel then lists with its time; a second start on the
// same data folder keeps the user id, the perk and the score. While the head's clock is eleven minutes away there
// is no reward, no timed perk and no video on offer. No key, password or device identifier is written to a log or
// a sink file of these runs.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "engine/Base64.h"
#include "support/EngineFixture.h"
#include "support/PeerProcess.h"

namespace {

using testsupport::ReadFile;

// The publisher's app key and the analytics key of these runs (settings, as a build gives them).
constexpr const char* kAppKey = "5e7a1c9b3d5f7a9c1e3b5d7f9a2c4e6b";
constexpr const char* kAnalyticsKey = "c4e6a8c0e2b4d6f8a1c3e5a7";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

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
    // One start of the client on the same data folder, playing the road, with rewarded videos on offer (the
    // stand-in counts each as watched); its log.
    std::string Run(int n) {
        const std::string url = "https://127.0.0.1:" + std::to_string(head->port()) + "/";
        const std::string log = dir.File("client" + std::to_string(n) + ".log");
        const std::string cmd = std::string(GAME_CLIENT_BIN) + " --headless --data-dir " + dir.File("data") + " --log " +
                                log + " --autoplay " + RoadDir(n) +
                                " --set 'AutoplayServer=Local Server' --set EnterTutorialMode=0" +
                                " --set HeadServer1=" + url + " --set HeadServer2=" + url +
                                " --set PinnedPubKey=" + head->info()["pubkey"].get<std::string>() +
                                " --set PublisherParam.Video=1 --set PublisherVideoOutcome=1" +
                                " --set PublisherAppKey.official=" + kAppKey + " --set AnalyticsAppKey=" + kAnalyticsKey +
                                " --set ConfigServer=http://127.0.0.1:" + std::to_string(config->port()) + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::string text = ReadFile(log);
        EXPECT_NE(RoadText(n).find("the road is done"), std::string::npos)
            << RoadText(n) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
        return text;
    }
    std::string RoadDir(int n) { return dir.File("road" + std::to_string(n)); }
    std::string RoadText(int n) { return ReadFile(RoadDir(n) + "/road.txt"); }
    // The road's notes that start so.
    std::vector<std::string> Notes(int n, const std::string& start) {
        std::vector<std::string> out;
        for (auto& line : Lines(RoadText(n)))
            if (line.rfind(start, 0) == 0) out.push_back(line);
        return out;
    }
    // The LOGIN parameters of each life, in order.
    std::vector<nlohmann::json> Logins() {
        std::vector<nlohmann::json> out;
        for (auto& line : Lines(ReadFile(dir.File("world.txt")))) {
            if (line.rfind("LOGIN ", 0) != 0) continue;
            // the parameters are the line's last token, base64 of their JSON
            const auto bytes = engine::Base64Decode(line.substr(line.find_last_of(' ') + 1));
            if (bytes) out.push_back(nlohmann::json::parse(*bytes, nullptr, false));
        }
        return out;
    }
    // The user ids the account asked the head for, in order.
    std::vector<std::string> AccountUsers() {
        std::vector<std::string> out;
        for (auto& r : testsupport::ReadJsonLines(dir.File("head.jsonl")))
            if (r["query"].value("action", "") == "get_account") out.push_back(r["query"].value("user_id", ""));
        return out;
    }
    // No key, password or device identifier in the logs, the road notes or the sink files of the runs.
    void ExpectNoSecretWritten() {
        std::set<std::string> secrets = {kAppKey, kAnalyticsKey};
        for (auto& r : testsupport::ReadJsonLines(dir.File("head.jsonl")))
            if (r["issued"].is_string()) secrets.insert(r["issued"].get<std::string>());
        const auto prefs = nlohmann::json::parse(ReadFile(dir.File("data/prefs.json")), nullptr, false);
        const std::string device = DeviceId(prefs);
        ASSERT_GE(device.size(), 16u) << prefs.dump();
        secrets.insert(device);
        size_t files = 0;
        for (auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".log" && ext != ".jsonl" && ext != ".txt")) continue;
            if (entry.path().filename() == "head.jsonl" || entry.path().filename() == "world.txt") continue;  // the peers'
            ++files;
            const std::string text = ReadFile(entry.path().string());
            for (auto& s : secrets) EXPECT_EQ(text.find(s), std::string::npos) << entry.path() << " holds a secret";
        }
        EXPECT_GE(files, 3u);  // at least a client log, a road and the analytics sink
        EXPECT_TRUE(std::filesystem::exists(dir.File("data/analytics.jsonl")));
    }
    // The installation's identifier as the preferences keep it ({"DesktopLoginId": {"t": "s", "v": ...}}).
    static std::string DeviceId(const nlohmann::json& prefs) {
        const auto it = prefs.is_object() ? prefs.find("DesktopLoginId") : prefs.end();
        if (it == prefs.end() || !it->is_object() || !it->contains("v") || !(*it)["v"].is_string()) return "";
        return (*it)["v"].get<std::string>();
    }
};

// The client starts in Chinese: the alert's title as shown.
constexpr const char* kRewardTitle = "你获得了一份奖励！";

// A perk's time as the panel shows it while it runs: H:MM or D:HH:MM.
bool RunningTime(const std::string& t) { return std::regex_match(t, std::regex(R"(\d+(:\d\d){1,2})")); }

// The id and time of the perk row whose title the alert names; -1 when none does.
std::pair<int, std::string> RewardedRow(const std::vector<std::string>& rows, const std::string& alert) {
    static const std::regex row(R"(perk (-?\d+): (.*) \| (.*) \| (.*))");
    for (auto& line : rows) {
        std::smatch m;
        if (std::regex_match(line, m, row) && !m[2].str().empty() && alert.find(m[2].str()) != std::string::npos)
            return {std::stoi(m[1].str()), m[3].str()};
    }
    return {-1, ""};
}

TEST(LifeScoreRoadTest, ALifeScorePastTheThresholdIsRewardedAndKeptOverASecondStart) {
    Road road({}, 2);
    ASSERT_TRUE(road.world->running() && road.head->running() && road.config->running());
    const std::string log = road.Run(1);
    EXPECT_NE(log.find(std::string("alert: ") + kRewardTitle), std::string::npos) << log;
    EXPECT_EQ(log.find("Local time does not match server time"), std::string::npos);
    // the alert names a perk, which the panel lists with its running time
    const auto alerts = road.Notes(1, std::string("alert: ") + kRewardTitle);
    ASSERT_EQ(alerts.size(), 1u) << road.RoadText(1);
    const auto [perk, time] = RewardedRow(road.Notes(1, "perk "), alerts[0]);
    ASSERT_GE(perk, 0) << alerts[0] << "\n" << road.RoadText(1);
    EXPECT_TRUE(RunningTime(time)) << time;
    // the lobby's panel offers videos while the clock is legal
    bool offered = false;
    for (auto& row : road.Notes(1, "perk ")) offered = offered || row.find("offers a video") != std::string::npos;
    EXPECT_TRUE(offered) << road.RoadText(1);
    const std::string sink = ReadFile(road.dir.File("data/analytics.jsonl"));
    EXPECT_NE(sink.find(R"({"event":"game played","params":{"mode":"normal play"}})"), std::string::npos) << sink;

    // a second start on the same data folder: the same user, the perk still held, the score sent with the login
    road.Run(2);
    EXPECT_TRUE(road.Notes(2, std::string("alert: ") + kRewardTitle).empty()) << "the next threshold is 241";
    // (a join while the play cooldown still ran was let in by a video)
    if (!road.Notes(2, "alert: 请稍候").empty()) {
        EXPECT_NE(ReadFile(road.dir.File("data/analytics.jsonl")).find(R"({"event":"video ad","params":{"source":"play game"}})"),
                  std::string::npos);
    }
    const auto [again, left] = RewardedRow(road.Notes(2, "perk "), alerts[0]);
    EXPECT_EQ(again, perk) << road.RoadText(2);
    EXPECT_TRUE(RunningTime(left)) << left;
    const auto logins = road.Logins();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0]["lifeScore"], 0);
    EXPECT_EQ(logins[1]["lifeScore"], 150);
    bool held = false;
    for (auto& id : logins[1]["features"]) held = held || id == perk;
    EXPECT_TRUE(held) << logins[1].dump();
    const auto users = road.AccountUsers();
    ASSERT_GE(users.size(), 2u);
    for (auto& u : users) EXPECT_EQ(u, users[0]);
    EXPECT_FALSE(users[0].empty());
    road.ExpectNoSecretWritten();
}

TEST(LifeScoreRoadTest, WithTheHeadsClockElevenMinutesAwayThereIsNoRewardAndNoVideo) {
    Road road({"--time-offset-ms", "660000"}, 1);
    ASSERT_TRUE(road.world->running() && road.head->running() && road.config->running());
    const std::string log = road.Run(1);
    EXPECT_NE(log.find("Local time does not match server time"), std::string::npos) << log;
    EXPECT_EQ(log.find(kRewardTitle), std::string::npos);
    EXPECT_TRUE(road.Notes(1, "alert: ").empty()) << road.RoadText(1);
    // the panel lists only perks held for good and those always shown, and offers no video
    const auto rows = road.Notes(1, "perk ");
    EXPECT_FALSE(rows.empty()) << road.RoadText(1);
    for (auto& row : rows) {
        EXPECT_EQ(row.find("offers a video"), std::string::npos) << row;
        EXPECT_FALSE(RunningTime(row.substr(row.find(" | ") + 3, row.rfind(" | ") - row.find(" | ") - 3))) << row;
    }
    EXPECT_EQ(log.find("alert: 奖励视频"), std::string::npos) << "no video was shown";
    const auto logins = road.Logins();
    ASSERT_EQ(logins.size(), 1u) << ReadFile(road.dir.File("world.txt")).substr(0, 600);
    EXPECT_EQ(logins[0]["features"].size(), 2u);
    road.ExpectNoSecretWritten();
}

}  // namespace
