// The public server list against two local heads (127.0.0.1 and 127.0.0.2), each with its own key pinned
// for the run, and the heads' misbehaviours.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/CertificateValidator.h"
#include "engine/Log.h"
#include "lobby/GameServerManager.h"
#include "core/services/HeadServerWebRequest.h"
#include "core/VersionManager.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

using game::GameServerManager;
using game::HeadServerWebRequest;

namespace {

const char* kServers = R"([
  {"version": "57", "type": 256, "currPlayers": 12, "maxPlayers": 80, "shutdown": false,
   "serverId": "VGVzdCBPbmU=",
   "addr": "127.0.0.1 http://127.0.0.1:8080/desc/one.json {\"expression\": \"totalSessions >= 0\", \"observe_expression\": \"true\", \"tier\": 1, \"language\": \"en\"}",
   "port": 8005, "currObservers": 1, "maxObservers": 5, "startTime": 0},
  {"version": "3.1.0", "type": 266, "currPlayers": 3, "maxPlayers": 20, "shutdown": false,
   "serverId": "RXZlbnQ= evt42", "addr": "127.0.0.1 none", "port": 8006, "currObservers": 0, "maxObservers": 2},
  {"version": "57", "type": 32, "currPlayers": 0, "maxPlayers": 0, "shutdown": false,
   "serverId": "UHJldmlldw==", "addr": "127.0.0.1", "port": 8007},
  {"version": "57", "type": 1, "serverId": "RGV2", "addr": "127.0.0.1", "port": 8008},
  {"version": "57", "type": 96, "serverId": "T25saW5lMw==", "addr": "127.0.0.1", "port": 8009}
])";

class HeadServersTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        std::ofstream(m_dir.File("servers.json")) << kServers;
    }
    engine::Preferences& prefs() { return eng().prefs(); }
    std::unique_ptr<testsupport::PeerProcess> StartHead(const std::string& host, const std::string& record,
                                                        std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--host", host, "--servers", m_dir.File("servers.json"), "--record",
                                         m_dir.File(record)};
        args.insert(args.end(), extra.begin(), extra.end());
        auto p = std::make_unique<testsupport::PeerProcess>("head_peer.py", args);
        return p;
    }
    // Both heads as the two base addresses; pinKeys false leaves the second head's key unpinned.
    void UseHeads(testsupport::PeerProcess& a, testsupport::PeerProcess& b, bool pinSecond = true) {
        prefs().SetOverride("HeadServer1", "https://127.0.0.1:" + std::to_string(a.port()) + "/");
        prefs().SetOverride("HeadServer2", "https://127.0.0.2:" + std::to_string(b.port()) + "/");
        prefs().SetOverride(game::CertificateValidator::kPubKeySetting, a.info()["pubkey"].get<std::string>());
        prefs().SetOverride(game::CertificateValidator::kMainKeySetting,
                            pinSecond ? b.info()["pubkey"].get<std::string>() : std::string("00"));
    }
    // Frames with real time passing, until pred holds (at most seconds of real time).
    bool RunUntil(const std::function<bool()>& pred, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::shared_ptr<HeadServerWebRequest> Finish(std::shared_ptr<HeadServerWebRequest> r) {
        for (int i = 0; i < 6000 && r->keepWaiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(r->keepWaiting());
        return r;
    }
    // The lines of a peer's record file, waiting a little for n of them.
    std::vector<nlohmann::json> Records(const std::string& name, size_t n) {
        auto lines = testsupport::ReadJsonLines(m_dir.File(name));
        for (int i = 0; i < 400 && lines.size() < n; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lines = testsupport::ReadJsonLines(m_dir.File(name));
        }
        return lines;
    }
    GameServerManager& Manager() {
        return *engine::GameObject::Create("GameServerManager")->AddComponent<GameServerManager>();
    }
    testsupport::TempDir m_dir;
};

TEST_F(HeadServersTest, TheListTheTimeAndTheVisibleServers) {
    auto a = StartHead("127.0.0.1", "a.jsonl", {"--utc-time", "0"});
    auto b = StartHead("127.0.0.2", "b.jsonl", {"--utc-time", "0"});
    ASSERT_TRUE(a->running() && b->running());
    UseHeads(*a, *b);
    auto& m = Manager();
    int raised = 0;
    auto sub = m.refreshedEvent().Subscribe([&] { ++raised; });
    ASSERT_TRUE(RunUntil([&] { return m.refreshState() == GameServerManager::ERefreshState::Succeeded; }, 30));
    EXPECT_EQ(raised, 1);
    ASSERT_TRUE(m.rawServerList() && m.serverList());
    ASSERT_EQ(m.rawServerList()->size(), 3u);  // DevOnly and online state 3 dropped by the head filter
    ASSERT_EQ(m.serverList()->size(), 2u);     // the ticket server waits for its ticket
    std::vector<std::string> names;
    for (auto& s : *m.serverList()) names.push_back(s->DisplayName());
    EXPECT_EQ(names, (std::vector<std::string>{"Test One", "Preview"}));
    const auto& one = *m.serverList()->front();
    EXPECT_EQ(one.addr.value_or(""), "127.0.0.1");
    EXPECT_EQ(one.extraAddr.value_or(""), "http://127.0.0.1:8080/desc/one.json");
    ASSERT_TRUE(one.classifier);
    EXPECT_EQ(one.classifier->tier, 1);
    EXPECT_EQ(one.majorLanguage(), "en");
    m.SetEventTicket("evt42", "t", "s", "", "");
    ASSERT_EQ(m.serverList()->size(), 3u);
    EXPECT_EQ(m.serverList()->at(1)->DisplayName(), "Event");
    EXPECT_EQ(m.serverList()->at(1)->extraId.value_or(""), "evt42");

    // Exactly one head was asked, with the user id and the full version in the query.
    auto ra = Records("a.jsonl", 0), rb = Records("b.jsonl", 0);
    ASSERT_EQ(ra.size() + rb.size(), 1u);
    const auto& q = (ra.empty() ? rb : ra)[0]["query"];
    EXPECT_EQ(q["action"], "get_servers");
    EXPECT_EQ(q["version"], game::VersionManager::instance().fullVersion());
    EXPECT_TRUE(q.contains("user_id"));

    // The same head again while nothing fails; the time from it.
    auto t = Finish(HeadServerWebRequest::GetServerTime());
    ASSERT_FALSE(t->anyException()) << t->exceptionMsg();
    EXPECT_EQ(t->serverUtcTime(), 0);  // 1970-01-01 00:00 UTC
    EXPECT_EQ(Records(ra.empty() ? "b.jsonl" : "a.jsonl", 2).size(), 2u);
}

// A head started with a key folder makes its key there once and serves with the same key at every later start
// (the run script keeps the heads' keys so); the server list is fetched through the kept key, pinned.
TEST_F(HeadServersTest, AKeptKeyServesEveryLaterStart) {
    const std::string keys = m_dir.File("keys");
    std::string first;
    {
        auto a = StartHead("127.0.0.1", "a.jsonl", {"--key-dir", keys});
        ASSERT_TRUE(a->running());
        first = a->info()["pubkey"].get<std::string>();
    }
    EXPECT_EQ(std::filesystem::status(keys + "/key.pem").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto a = StartHead("127.0.0.1", "a.jsonl", {"--key-dir", keys});
    auto b = StartHead("127.0.0.2", "b.jsonl", {"--key-dir", keys});
    ASSERT_TRUE(a->running() && b->running());
    EXPECT_EQ(a->info()["pubkey"].get<std::string>(), first);
    EXPECT_EQ(b->info()["pubkey"].get<std::string>(), first);
    UseHeads(*a, *b);
    auto& m = Manager();
    ASSERT_TRUE(RunUntil([&] { return m.refreshState() == GameServerManager::ERefreshState::Succeeded; }, 30));
}

TEST_F(HeadServersTest, BothHeadsDownMakeOneChainOfEightAttempts) {
    auto a = StartHead("127.0.0.1", "a.jsonl", {"--misbehave", "status500"});
    auto b = StartHead("127.0.0.2", "b.jsonl", {"--misbehave", "status500"});
    ASSERT_TRUE(a->running() && b->running());
    UseHeads(*a, *b);
    engine::LogCapture log;
    auto& m = Manager();
    int raised = 0;
    auto sub = m.refreshedEvent().Subscribe([&] { ++raised; });
    Step();
    const int first = HeadServerWebRequest::index() % 2;
    // Refreshes asked for while the chain runs join it instead of starting more chains.
    for (int i = 0; i < 5; ++i) {
        m.StartRefreshing();
        m.StartRoutine(m.RefreshGameServers(0));
    }
    ASSERT_TRUE(RunUntil([&] { return m.refreshState() == GameServerManager::ERefreshState::Failed; }, 60));
    RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(m.refreshAttempts(), 8);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(m.serverList());
    size_t failures = 0;
    for (auto& l : log.lines())
        if (l.text.rfind("head server request failed: ", 0) == 0) ++failures;
    EXPECT_EQ(failures, 8u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Too many retries from one refresh call. Stop here."));
    // Two on each head in turn: A A B B A A B B.
    auto ra = testsupport::ReadJsonLines(m_dir.File("a.jsonl")), rb = testsupport::ReadJsonLines(m_dir.File("b.jsonl"));
    EXPECT_EQ(ra.size(), 4u);
    EXPECT_EQ(rb.size(), 4u);
    EXPECT_NE(HeadServerWebRequest::index() % 2, first);  // three switches: the next chain starts on the other head
}

TEST_F(HeadServersTest, EachMisbehaviourEndsTheRequestAsFailed) {
    auto a = StartHead("127.0.0.1", "a.jsonl");
    auto b = StartHead("127.0.0.2", "b.jsonl");
    ASSERT_TRUE(a->running() && b->running());
    UseHeads(*a, *b, false);
    // Long enough for a TLS request on a loaded machine under the sanitizers, short for the "hang" row.
    prefs().SetOverride(HeadServerWebRequest::kTimeoutSetting, "5000");
    const std::string control = "https://127.0.0.1:" + std::to_string(a->port()) + "/control?misbehave=";
    HeadServerWebRequest::SwitchToNextHead();  // head 1, no draw
    struct Row {
        std::string mode, message;
    } rows[] = {
        {"status500", "The remote server returned an error: (500)."},
        {"reset", ""},
        {"hang", "timed out"},
        {"null", "Unrecognized action by server"},
        {"nonjson", "Unrecognized action by server"},
    };
    for (auto& r : rows) {
        std::string cmd = "python3 -c \"import ssl,urllib.request;urllib.request.urlopen('" + control + r.mode +
                          "',context=ssl._create_unverified_context()).read()\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << r.mode;
        auto list = Finish(HeadServerWebRequest::GetGameServers("u"));
        EXPECT_TRUE(list->anyException()) << r.mode;
        EXPECT_NE(list->exceptionMsg().find(r.message), std::string::npos) << r.mode << ": " << list->exceptionMsg();
        EXPECT_FALSE(list->gameServers()) << r.mode;
        // The time: "null" is no failure (the device's own time); everything else fails the same way.
        const int64_t before = eng().time().UtcNowMillis();
        auto time = Finish(HeadServerWebRequest::GetServerTime());
        EXPECT_EQ(time->anyException(), r.mode != "null") << r.mode << ": " << time->exceptionMsg();
        if (r.mode == "null") {
            EXPECT_EQ(time->serverUtcTime(), before);
        }
    }
    // The second head's key is not pinned: refused before anything is sent.
    HeadServerWebRequest::SwitchToNextHead();
    auto refused = Finish(HeadServerWebRequest::GetGameServers("u"));
    EXPECT_TRUE(refused->anyException());
    EXPECT_NE(refused->exceptionMsg().find("pinned"), std::string::npos) << refused->exceptionMsg();
    EXPECT_TRUE(testsupport::ReadJsonLines(m_dir.File("b.jsonl")).empty());
}

TEST_F(HeadServersTest, AFalseSuccessClearsTheListsAndStillTells) {
    auto a = StartHead("127.0.0.1", "a.jsonl", {"--list-success", "false"});
    auto b = StartHead("127.0.0.2", "b.jsonl", {"--list-success", "false"});
    ASSERT_TRUE(a->running() && b->running());
    UseHeads(*a, *b);
    engine::LogCapture log;
    auto& m = Manager();
    int raised = 0;
    auto sub = m.refreshedEvent().Subscribe([&] { ++raised; });
    ASSERT_TRUE(RunUntil([&] { return m.refreshState() == GameServerManager::ERefreshState::Succeeded; }, 30));
    EXPECT_EQ(raised, 1);
    ASSERT_TRUE(m.serverList());
    EXPECT_TRUE(m.serverList()->empty());
    EXPECT_FALSE(m.rawServerList());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "head server request returned false."));
}

}  // namespace
