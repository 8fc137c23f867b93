// The remote configuration, the server descriptions and the ping against local peers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/net/Ping.h"
#include "engine/net/Socket.h"
#include "engine/ui/Dialogs.h"
#include "lobby/ConfigManager.h"
#include "lobby/NetworkUtils.h"
#include "lobby/ServerExtraInfoManager.h"
#include "core/VersionManager.h"
#include "lobby/WebDownload.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

using game::ConfigManager;
using game::ServerExtraInfoManager;

namespace {

// Tests the lobby's downloads and pings against helper processes and sockets on this machine.
// Because the answers come in real time, the tests step the engine through RunUntil until a result
// shows, instead of counting frames.
class LobbyDownloadsTest : public testsupport::GameTest {
protected:
    engine::EngineConfig Config() override {
        auto c = GameTest::Config();
        // The engine's data folder is this fixture's own temporary directory, so cached
        // descriptions written by one test are not found by the next. Input files and request
        // records go to the second directory.
        c.dataDir = m_data.path();
        return c;
    }
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
    }
    engine::Preferences& prefs() { return eng().prefs(); }
    // Steps the engine until the predicate holds or the limit passes. The predicate is tried
    // before the first step, so a condition that already holds costs no frame. The limit runs on
    // the steady clock and not on engine time, since the peers answer in real time; the short
    // sleep leaves them room to work.
    bool RunUntil(const std::function<bool()>& pred, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    template <typename T>
    T& Make() {
        // The component sits on a new object of its own, so the returned reference is good only
        // while that object lives.
        return *engine::GameObject::Create(game::TypeName<T>())->template AddComponent<T>();
    }
    testsupport::TempDir m_data, m_dir;
};

TEST_F(LobbyDownloadsTest, ConfigurationFromTheConfigurationServer) {
    // The file repeats the running data version, so only the binary version can announce an
    // update, and the alert below is the patch-level one.
    const int d = game::VersionManager::instance().data();
    std::ofstream(m_dir.File("config.json"))
        << nlohmann::json{{"binaryVersion", "3.1.1"}, {"dataVersion", d}, {"filterServerBasedOnLanguage", true},
                          {"tierDescriptions", {{{"tier", 1}, {"description", {{"en", "Experienced players"}}}}}},
                          {"langsToFilterServers", nlohmann::json::array()},
                          {"playCooldownProgression", {30, 120, 300, 600}}}
               .dump();
    testsupport::PeerProcess peer("web_peer.py", {"--role", "config", "--config", m_dir.File("config.json"), "--record",
                                                  m_dir.File("config.jsonl")});
    ASSERT_TRUE(peer.running());
    // The address is set before the manager is made, because the test never asks for the download:
    // the manager starts it by itself.
    prefs().SetOverride(ConfigManager::kServerSetting, "http://127.0.0.1:" + std::to_string(peer.port()));
    auto& config = Make<ConfigManager>();
    ASSERT_TRUE(RunUntil([&] { return config.ready(); }, 20));
    EXPECT_EQ(config.playCooldownProgression(), (std::vector<int>{30, 120, 300, 600}));
    ASSERT_TRUE(config.tierDescriptions());
    EXPECT_EQ(config.tierDescriptions()->at(0).description.text().value_or(""), "Experienced players");
    // The file sends an empty list and the result is still "ja", so an empty list does not clear
    // the languages.
    EXPECT_EQ(config.langsToFilterServers(), std::vector<std::string>{"ja"});
    // A patch-level update: the alert once, and the announced version stored.
    config.DisplayNewVersionOnce();
    EXPECT_TRUE(engine::ui::Dialogs::IsAlertShown());
    EXPECT_EQ(prefs().GetString(ConfigManager::kPatchUpdateVersionTag), "3.1.1");
    EXPECT_FALSE(config.decisionPending());
    auto requests = testsupport::ReadJsonLines(m_dir.File("config.jsonl"));
    ASSERT_EQ(requests.size(), 1u);
    // The setting holds only host and port; the manager adds the path itself.
    EXPECT_EQ(requests[0]["path"], "/config.txt");
}

TEST_F(LobbyDownloadsTest, AConfigurationThatIsNotTheRecordStaysAbsent) {
    for (const char* mode : {"html", "nonjson", "status500"}) {
        testsupport::PeerProcess peer("web_peer.py", {"--role", "config", "--mode", mode});
        ASSERT_TRUE(peer.running());
        prefs().SetOverride(ConfigManager::kServerSetting, "http://127.0.0.1:" + std::to_string(peer.port()) + "/");
        engine::LogCapture log;
        // Made by hand and not with Make, so that the object is at hand to be destroyed before the
        // next mode brings its own manager.
        auto* obj = engine::GameObject::Create("ConfigManager");
        auto* config = obj->AddComponent<ConfigManager>();
        // Which of the two messages comes depends on the mode, so either one ends the wait.
        // Waiting for ready() would not work, as it must stay false here.
        ASSERT_TRUE(RunUntil([&] { return log.Contains("Download config file failed.") || log.Contains("configuration download failed"); }, 20))
            << mode;
        EXPECT_FALSE(config->ready()) << mode;
        // A body that arrives but cannot be used is logged as an error with this text. The failed
        // status takes the other message.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Download config file failed."), std::string(mode) != "status500")
            << mode;
        // Without a configuration there is nothing to compare versions with, so the call must pass
        // quietly.
        config->DisplayNewVersionOnce();
        EXPECT_FALSE(engine::ui::Dialogs::IsAlertShown()) << mode;
        engine::GameObject::Destroy(obj);
        Step();
    }
}

TEST_F(LobbyDownloadsTest, DescriptionsAreDownloadedOncePerRunAndCachedFilesChecked) {
    testsupport::PeerProcess peer("web_peer.py", {"--role", "descriptions", "--record", m_dir.File("desc.jsonl")});
    ASSERT_TRUE(peer.running());
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.port()) + "/desc/";
    auto& m = Make<ServerExtraInfoManager>();
    // Every answer is kept as a pair of description and error, in the order of arrival. The size
    // of the list is what the steps below wait on.
    std::vector<std::pair<std::optional<game::ServerExtraInfo>, std::optional<std::string>>> answers;
    auto answer = [&](const std::optional<game::ServerExtraInfo>& e, const std::optional<std::string>& err) {
        answers.emplace_back(e, err);
    };
    m.RetrieveExtraInfo(base + "one.json", std::nullopt, answer);
    ASSERT_TRUE(RunUntil([&] { return answers.size() == 1; }, 20));
    ASSERT_TRUE(answers[0].first) << answers[0].second.value_or("");
    EXPECT_EQ(answers[0].first->nameOverride.text().value_or(""), "Friendly One");
    EXPECT_EQ(answers[0].first->priority, 5);
    m.RetrieveExtraInfo(base + "one.json", std::nullopt, answer);  // from memory, at once
    // No stepping lies between the call and this check, so the callback must have run inside
    // RetrieveExtraInfo.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(testsupport::ReadJsonLines(m_dir.File("desc.jsonl")).size(), 1u);
    EXPECT_FALSE(eng().dataFolder().Exists(ServerExtraInfoManager::GetMD5Hash(base + "one.json")));  // no checksum
    EXPECT_TRUE(m.GetCachedExtraInfo(base + "one.json", std::nullopt, false));

    // Only a Korean name: shown for a Chinese-speaking user too.
    m.RetrieveExtraInfo(base + "two.json", "sum1", answer);
    ASSERT_TRUE(RunUntil([&] { return answers.size() == 3; }, 20));
    ASSERT_TRUE(answers[2].first);
    EXPECT_EQ(answers[2].first->nameOverride.text().value_or(""), "\xeb\x91\x90\xeb\xb2\x88\xec\xa7\xb8");
    // With a checksum the description is kept in a file named by the address's MD5.
    const std::string name = ServerExtraInfoManager::GetMD5Hash(base + "two.json");
    ASSERT_EQ(name.size(), 32u);
    // An MD5 value has 128 bits, which makes 32 hexadecimal digits; the file name uses the
    // upper-case ones.
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    auto file = eng().dataFolder().Read(name);
    ASSERT_TRUE(file);
    // The checksum is stored beside the description, so that a later lookup can compare it without
    // a download.
    EXPECT_EQ(nlohmann::json::parse(*file)["checkSum"], "sum1");

    // A missing description: an error answer, nothing cached, asked again next time.
    m.RetrieveExtraInfo(base + "nope.json", std::nullopt, answer);
    ASSERT_TRUE(RunUntil([&] { return answers.size() == 4; }, 20));
    EXPECT_FALSE(answers[3].first);
    EXPECT_TRUE(answers[3].second);
    EXPECT_FALSE(m.GetCachedExtraInfo(base + "nope.json", std::nullopt, false));
    EXPECT_FALSE(m.GetCachedExtraInfo("", std::nullopt, false));
}

// A description server that never answers: the download ends at its time-out (the row is answered).
TEST_F(LobbyDownloadsTest, ADownloadThatNeverEndsTimesOut) {
    testsupport::PeerProcess peer("web_peer.py", {"--role", "descriptions", "--mode", "hang"});
    ASSERT_TRUE(peer.running());
    // The limit of 400 has to run out well within the ten seconds that the loop below allows.
    auto d = game::WebDownload::Start("http://127.0.0.1:" + std::to_string(peer.port()) + "/desc/one.json", 400);
    ASSERT_TRUE(RunUntil([&] { return !d->keepWaiting(); }, 10));
    ASSERT_TRUE(d->error());
    EXPECT_NE(d->error()->find("timed out"), std::string::npos) << *d->error();
}

TEST_F(LobbyDownloadsTest, DescriptionFieldsOfAnotherKindAreLoggedAndLeftAtTheirDefaults) {
    engine::LogCapture log;
    auto e = game::ServerExtraInfo::Parse(
        R"({"nameOverride": "Name", "priority": "high", "shortDescription": {"en": "Short", "zh": 3}, "endTimeMillis": 0})");
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->nameOverride.text());
    EXPECT_EQ(e->priority, 0);
    EXPECT_EQ(e->shortDescription.text().value_or(""), "Short");
    // The end time is expected as text, so the number 0 is dropped and the field stays absent
    // instead of becoming zero.
    EXPECT_FALSE(e->endTimeMillis);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Server description field nameOverride ignored: not an object"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Server description field priority ignored: not an integer"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Server description field endTimeMillis ignored: not a text"));
    // A wrong field costs only that field, but a top level that is not an object refuses the whole
    // description.
    EXPECT_FALSE(game::ServerExtraInfo::Parse("[]"));
}

TEST_F(LobbyDownloadsTest, ADamagedCacheFileIsDeleted) {
    // Nothing has to listen at this address: it serves as the key from which the file name is
    // made.
    const std::string address = "http://127.0.0.1:1/desc/x.json";
    const std::string name = ServerExtraInfoManager::GetMD5Hash(address);
    ASSERT_TRUE(eng().dataFolder().Write(name, "{not json"));
    auto& m = Make<ServerExtraInfoManager>();
    engine::LogCapture log;
    EXPECT_FALSE(m.GetCachedExtraInfo(address, std::nullopt, false));
    // The lookup itself removes the file, so the same damage is not met again.
    EXPECT_FALSE(eng().dataFolder().Exists(name));
    // A good file is used without download; with compare only for its checksum.
    game::ServerExtraInfo e;
    e.priority = 7;
    nlohmann::ordered_json j;
    j["extra"] = e.ToJson();
    j["checkSum"] = "abc";
    ASSERT_TRUE(eng().dataFolder().Write(name, j.dump()));
    auto got = m.GetCachedExtraInfo(address, std::nullopt, false);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->priority, 7);
    // With the comparison on, having no checksum to offer counts as a mismatch with the stored
    // "abc", and the file is not used.
    EXPECT_FALSE(m.GetCachedExtraInfo(address, std::nullopt, true));
    EXPECT_TRUE(m.GetCachedExtraInfo(address, std::string("abc"), true));
}

// An empty component, needed only because a routine has to be started on one.
struct Runner : engine::Component {};

// Names resolve from a table here, so that no lookup leaves the machine.
class TableResolver : public engine::ISocketFactory {
public:
    std::vector<engine::Endpoint> Resolve(const std::string& host, int port) override {
        // Counted before the name is judged, so failed lookups are in the total too.
        ++lookups;
        if (host == "localhost") return {{"127.0.0.1", port, false}};
        throw engine::SocketException(engine::SocketError::HostNotFound, "No such host is known");
    }
    // The ping rows need name resolution only and no TCP connection.
    std::shared_ptr<engine::ITcpSocket> CreateTcpSocket(bool) override { return nullptr; }
    // Atomic, so that a lookup made on another thread is counted correctly.
    std::atomic<int> lookups{0};
};

TEST_F(LobbyDownloadsTest, PingReports) {
    // The expected codes: 1 for an address that is malformed, 2 for a well-formed name that cannot
    // be resolved, 0 for an answered echo.
    struct Row {
        std::string address;
        int error;
    } rows[] = {{"", 1}, {"not a host!", 1}, {"1234", 1}, {"-a.example", 1}, {"nonexistent.invalid", 2},
                {"127.0.0.1", 0}, {"::1", 0}, {"localhost", 0}};
    auto resolver = std::make_shared<TableResolver>();
    // Installed before the first ping, so that every name in the rows meets the table.
    eng().SetService<engine::ISocketFactory>(resolver);
    const bool icmp = engine::CanOpenIcmpSocket();
    if (!icmp) std::cerr << "No ICMP socket may be opened here: the echo rows are left out.\n";
    auto* runner = engine::GameObject::Create("Pinger")->AddComponent<Runner>();
    for (auto& r : rows) {
        // Only the echo rows need the ICMP socket. Malformed and unknown addresses end before an
        // echo is sent, so those rows run everywhere.
        if (r.error == 0 && !icmp) continue;
        std::vector<std::pair<int, int>> reports;
        runner->StartRoutine(game::NetworkUtils::Ping(r.address, [&](int e, int ms) { reports.emplace_back(e, ms); }));
        ASSERT_TRUE(RunUntil([&] { return !reports.empty(); }, 10)) << r.address;
        // The predicate never holds, so this steps on for 50 ms; a second report would arrive in
        // that time and show in the count.
        RunUntil([] { return false; }, 0.05);
        ASSERT_EQ(reports.size(), 1u) << r.address;
        EXPECT_EQ(reports[0].first, r.error) << r.address;
        // A failed ping reports zero milliseconds, and a local echo may also round to zero, so the
        // code and not the time tells them apart.
        if (r.error != 0)
            EXPECT_EQ(reports[0].second, 0) << r.address;
        else
            EXPECT_GE(reports[0].second, 0) << r.address;
    }
    // nonexistent.invalid is looked up in each run and localhost only when its row runs, which
    // gives 2 or 1. The four malformed addresses must stop before the resolver, or the count would
    // be higher.
    EXPECT_EQ(resolver->lookups.load(), icmp ? 2 : 1);  // literal addresses are not looked up
}

TEST(PingTest, ThePingEndsByItsTimeOut) {
    if (!engine::CanOpenIcmpSocket()) GTEST_SKIP() << "no ICMP socket may be opened here";
    auto pinger = engine::MakeIcmpPinger();
    auto r = pinger->Ping("127.0.0.1", 0);  // the deadline passes before the answer is read
    // At most 400 waits of 5 ms, about two seconds. There is no engine in this test, so the ping
    // has to finish without being stepped.
    for (int i = 0; i < 400 && !r->done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(r->done.load());
    EXPECT_EQ(r->timeMs.load(), engine::IPinger::kNoAnswer);
    auto bad = pinger->Ping("not-numeric", 100);
    for (int i = 0; i < 400 && !bad->done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A negative time stands for no measurement; here the error text must say why.
    EXPECT_LT(bad->timeMs.load(), 0);
    EXPECT_FALSE(bad->error.empty());
}

}  // namespace
