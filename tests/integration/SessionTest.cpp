// The online session end to end against the local head server (HTTPS, key made at test time and pinned) and
// the local game server: account, login, the ends of a session and the screens they lead to.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <thread>

#include "integration/SessionProbe.h"
#include "core/services/AccountManager.h"
#include "core/CertificateValidator.h"
#include "session/DirectConnect.h"
#include "session/GameController.h"
#include "session/GameScene.h"
#include "session/ProcessWideState.h"
#include "core/SecurePrefs.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/net/Socket.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyUIController.h"
#include "lobby/ServerExtraInfoManager.h"
#include "core/perks/LifeScoreManager.h"
#include "players/EndScreens.h"
#include "players/PlayerController.h"
#include "players/PlayerDeathInfoManager.h"
#include "players/PlayerManager.h"
#include "players/PlayerPlaceholder.h"
#include "players/PlayerSpeechesController.h"
#include "world/ClothingController.h"
#include "world/ObjectController.h"
#include "support/PeerProcess.h"
#include "support/UiFixture.h"
#include "core/FrameCounter.h"
#include "net/CommandController.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ClothingController.h"
#include "world/ControlledObjectController.h"
#include "core/GameEventManager.h"
#include "world/HighlightController.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

using namespace game;

namespace {

std::string HmacSha1Hex(const std::string& key, const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha1(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(), md,
         &n);
    char buf[3];
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        snprintf(buf, sizeof buf, "%02X", md[i]);
        out += buf;
    }
    return out;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) out.push_back(line);
    return out;
}

class SessionTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ResetProcessWideState();
        auto& scenes = eng().scenes();
        scenes.Register("game", BuildGameScene);
        scenes.Register("death", BuildDeathScene);
        scenes.Register("rejected", BuildRejectedScene);
    }
    void TearDown() override {
        m_game.reset();
        m_head.reset();
        ResetProcessWideState();
        UiTest::TearDown();
    }
    engine::Preferences& prefs() { return static_cast<engine::Preferences&>(eng().prefs()); }

    void StartHead(bool pinned = true) {
        m_head = std::make_unique<testsupport::PeerProcess>("head_peer.py",
                                                            std::vector<std::string>{"--record", m_dir.File("head.jsonl")});
        ASSERT_TRUE(m_head->running());
        const std::string url = "https://127.0.0.1:" + std::to_string(m_head->port()) + "/";
        prefs().SetOverride("HeadServer1", url);
        prefs().SetOverride("HeadServer2", url);
        prefs().SetOverride(CertificateValidator::kPubKeySetting,
                            pinned ? m_head->info()["pubkey"].get<std::string>() : std::string("3082020A00"));
    }
    void StartGame(const std::string& script, std::vector<std::string> extra = {}) {
        std::ofstream(m_dir.File("game.json")) << script;
        std::vector<std::string> args{"--script", m_dir.File("game.json"), "--record", m_dir.File("commands.txt")};
        args.insert(args.end(), extra.begin(), extra.end());
        m_game = std::make_unique<testsupport::PeerProcess>("game_peer.py", args);
        ASSERT_TRUE(m_game->running());
    }
    // The direct way in to the game peer (as --connect does).
    void ConnectToGamePeer() {
        const std::string address = "127.0.0.1:" + std::to_string(m_game->port());
        eng().scenes().Register(DirectConnect::kSceneName, DirectConnectScene(address));
        eng().scenes().LoadSceneNow(DirectConnect::kSceneName);
    }
    // Frames (with a short real pause each, for the peers' answers) until pred holds.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 15000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    std::string Scene() { return eng().scenes().activeScene() ? eng().scenes().activeScene()->name() : ""; }
    bool SceneIs(const std::string& name) { return Scene() == name; }
    // The texts drawn once the screen has settled (its OK button works after one second).
    std::vector<std::string> SettledTexts() {
        Step(70);
        auto texts = DrawnTexts();
        std::vector<std::string> out;
        for (auto& t : texts)
            if (!t.empty() && t.rfind("sprite", 0) != 0) out.push_back(t);
        return out;
    }
    std::string IssuedPassword(const std::string& uid) {
        for (auto& line : testsupport::ReadJsonLines(m_dir.File("head.jsonl")))
            if (line["query"].value("user_id", "") == uid && line["issued"].is_string()) return line["issued"];
        return "";
    }
    static bool HasLatinLetter(const std::string& s) {
        for (char c : s)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
        return false;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::PeerProcess> m_head, m_game;
};

const char* kAcceptThenClose =
    R"({"close": true, "steps": [{"expect": "LOGIN"}, {"send": "ACCEPTED\n"}, {"close": true}]})";

TEST_F(SessionTest, LogsInWithOneSignedLoginAndEndsInTheDeathScreenWhenThePeerCloses) {
    StartHead();
    StartGame(kAcceptThenClose);
    engine::LogCapture log;
    ConnectToGamePeer();
    ASSERT_TRUE(RunUntil([&] { return SceneIs("death"); })) << Scene();
    EXPECT_EQ(PlayerDeathInfoManager::instance().deathReason, EDeathReason::Disconnected);
    EXPECT_TRUE(log.Contains("Accepted"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Connection closed."));
    auto texts = SettledTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Connection lost"), texts.end());

    m_game->WaitExit(20);
    auto commands = Lines(m_dir.File("commands.txt"));
    ASSERT_EQ(commands.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(commands[0], m, std::regex("LOGIN (\\S+) ([0-9A-F]{40}) dummy 0  (\\S+)")))
        << commands[0];
    const std::string uid = m[1], signature = m[2], params = m[3];
    const std::string password = IssuedPassword(uid);
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(signature, HmacSha1Hex(password, "4242" + params));
    auto json = nlohmann::ordered_json::parse(*engine::Base64Decode(params));
    EXPECT_EQ(json["mode"], 0);
    EXPECT_EQ(json["targetId"], -1);
    EXPECT_EQ(json.begin().key(), "firstLanguage");
    // no secret reaches the log
    for (auto& l : log.lines()) {
        EXPECT_EQ(l.text.find(password), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find(signature), std::string::npos) << l.text;
    }
}

// Every refusal of the login ends in the rejection screen with its reason, even when the server closes the
// connection right after it (the first end of a session is the one that counts).
TEST_F(SessionTest, EveryRefusalOfTheLoginEndsInTheRejectionScreenWithItsReason) {
    StartHead();
    const std::pair<const char*, ERejectionReason> rows[] = {
        {"SHUTDOWN", ERejectionReason::Shutdown},
        {"SERVER_FULL", ERejectionReason::ServerFull},
        {"SERVER_PAUSED", ERejectionReason::ServerBusy},
        {"REJECTED", ERejectionReason::UnknownException},
        {"REJECTED_MIS_VERSION", ERejectionReason::VersionMismatch},
        {"REJECTED_WRONG_PASS", ERejectionReason::VerificationFailure},
        {"REJECTED_MIS_LOGINCODE", ERejectionReason::LoginCodeMismatch},
        {"REJECTED_WRONG_LOGINHASH", ERejectionReason::VerificationFailure},
        {"REJECTED_BANNED", ERejectionReason::Banned},
        {"INVALID_TICKET", ERejectionReason::InvalidTicket},
        {"REJECTED_GUESTS_FULL", ERejectionReason::GuestsFull},
    };
    for (const auto& [keyword, reason] : rows) {
        SCOPED_TRACE(keyword);
        PlayerRejectionInfoManager::instance().rejectionReason = ERejectionReason::None;
        StartGame(std::string(R"({"close": true, "steps": [{"expect": "LOGIN"}, {"send": ")") + keyword +
                  R"(\n"}, {"close": true}]})");
        ConnectToGamePeer();
        ASSERT_TRUE(RunUntil([&] { return SceneIs("rejected"); })) << Scene();
        Step(5);
        EXPECT_TRUE(SceneIs("rejected")) << "the close after the refusal does not turn it into a death";
        EXPECT_EQ(PlayerRejectionInfoManager::instance().rejectionReason, reason);
        m_game->WaitExit(20);
    }
}

TEST_F(SessionTest, APeerThatNeverGreetsReceivesNothing) {
    StartHead();
    StartGame(R"({"sn": false, "steps": []})");
    ConnectToGamePeer();
    ASSERT_TRUE(RunUntil([&] {
        auto* s = GameController::singleton();
        return s && SessionProbe::life(*s).connection();
    }));
    RunUntil([] { return false; }, 150);
    EXPECT_TRUE(SceneIs("game"));
    m_game->Kill();
    EXPECT_TRUE(Lines(m_dir.File("commands.txt")).empty());
}

// Every wait on the way into a game ends within one deadline (a setting, 2 s here; 20 s by default) that covers
// the greeting, the login's answer and the first map, in the rejection screen with the timed-out reason; a
// server that breaks off before it has accepted the login ends there too, never in a death. The log grows by kilobytes,
// whatever the server sent.
TEST_F(SessionTest, EveryWaitOnTheWayInEndsInTheRejectionScreen) {
    StartHead();
    const struct Row {
        const char* name;
        const char* script;
        ERejectionReason reason;
        int code;
        const char* shown;   // the reason the rejection screen gives
        const char* logged;  // {addr}: the server's address
        double atLeast;      // seconds of the session's clock
        int deadline = 2;    // the way-in deadline, seconds
        double within = 8;   // seconds past atLeast by which it has ended (the account's fetch and the connect
                             // take a moment too)
    } rows[] = {
        {"greets, then says nothing", R"({"steps": []})", ERejectionReason::SocketException, 10060,
         "Connection timed out", "No answer to the login from the game server {addr} within 2 s: connection timed out (10060)", 2},
        {"accepts, then sends no map", R"({"steps": [{"expect": "LOGIN"}, {"send": "ACCEPTED\n"}]})",
         ERejectionReason::SocketException, 10060, "Connection timed out",
         "No map from the game server {addr} within 2 s: connection timed out (10060)", 2},
        {"resets before its greeting", R"({"sn": false, "steps": [{"reset": true}]})",
         ERejectionReason::SocketException, 10054, "Socket error: 10054", "before its greeting", 0},
        {"malformed before its greeting", R"({"sn": false, "steps": [{"raw": "$x#"}]})",
         ERejectionReason::UnknownException, -200, "Unknown error", "Malformed data from the game server", 0},
        {"closes before its greeting", R"({"sn": false, "steps": [{"close": true}]})",
         ERejectionReason::UnknownException, -200, "Unknown error",
         "Exception caught for the close is: game::RemoteShutdownException The remote host closed the connection", 0},
        {"closes after its greeting, before accepting the login", R"({"steps": [{"expect": "LOGIN"}, {"close": true}]})",
         ERejectionReason::UnknownException, -200, "Unknown error", "before accepting the login", 0},
        {"resets after its greeting, before accepting the login", R"({"steps": [{"expect": "LOGIN"}, {"reset": true}]})",
         ERejectionReason::SocketException, 10054, "Socket error: 10054", "before accepting the login", 0},
        {"malformed after its greeting", R"({"steps": [{"expect": "LOGIN"}, {"raw": "$x#"}]})",
         ERejectionReason::UnknownException, -200, "Unknown error", "Malformed data from the game server", 0},
        // Below the longest message the client takes, the unended line waits for more until the deadline.
        {"12 MiB of log-shaped lines", R"({"sn": false, "steps": [{"junk": 12582912}]})",
         ERejectionReason::SocketException, 10060, "Connection timed out",
         "No greeting from the game server {addr} within 2 s: connection timed out (10060)", 2},
        {"20 MiB of log-shaped messages", R"({"sn": false, "steps": [{"junk": 20971520, "hashes": true}]})",
         ERejectionReason::SocketException, 10060, "Connection timed out",
         "No greeting from the game server {addr} within 2 s: connection timed out (10060)", 2},
        // Past it the message is refused as soon as the limit is crossed (a long deadline here, so that the
        // row does not hang on how fast the bytes come: on a busy machine 20 MiB take a while, still well
        // within the deadline).
        {"20 MiB of log-shaped lines", R"({"sn": false, "steps": [{"junk": 20971520}]})",
         ERejectionReason::UnknownException, -200, "Unknown error",
         "Malformed data from the game server: Message longer than 16777216 bytes", 0, 60, 40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prefs().SetOverride(SessionLife::kGreetingTimeoutKey, std::to_string(row.deadline));
        StartGame(row.script);
        std::string logged = row.logged;
        if (auto at = logged.find("{addr}"); at != std::string::npos)
            logged.replace(at, 6, "127.0.0.1:" + std::to_string(m_game->port()));
        engine::LogCapture log;
        const double start = eng().time().unscaledTime();
        ConnectToGamePeer();
        ASSERT_TRUE(RunUntil([&] { return SceneIs("rejected") || SceneIs("death"); })) << Scene();
        const double took = eng().time().unscaledTime() - start;
        ASSERT_TRUE(SceneIs("rejected")) << Scene();
        const auto& rejection = PlayerRejectionInfoManager::instance();
        EXPECT_EQ(rejection.rejectionReason, row.reason);
        EXPECT_EQ(rejection.exceptionCode, row.code);
        EXPECT_TRUE(log.Contains(logged)) << logged;
        EXPECT_GE(took, row.atLeast);
        EXPECT_LT(took, row.atLeast + row.within);
        auto texts = SettledTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Could Not Join"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), row.shown), texts.end()) << row.shown;
        size_t bytes = 0;
        for (const auto& l : log.lines()) bytes += l.text.size();
        EXPECT_LT(bytes, 200u << 10) << "the log grows by kilobytes";
        m_game->Kill();
    }
}

TEST_F(SessionTest, AnUnpinnedHeadKeyFailsTheAccountAndNothingIsSigned) {
    StartHead(false);
    StartGame(kAcceptThenClose);
    engine::LogCapture log;
    ConnectToGamePeer();
    ASSERT_TRUE(RunUntil([&] { return SceneIs("rejected"); })) << Scene();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "head server request failed: "));
    EXPECT_TRUE(log.Contains("pinned"));
    ASSERT_TRUE(AccountManager::singleton());
    EXPECT_FALSE(AccountManager::singleton()->userPwd());
    auto texts = SettledTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Internal error"), texts.end());
    m_game->WaitExit(20);
    for (auto& c : Lines(m_dir.File("commands.txt"))) EXPECT_EQ(c.rfind("LOGIN", 0), std::string::npos) << c;
}

// Into "game" through the lobby's hand-off, with the record as the selected public server.
class HandOffTest : public SessionTest {
protected:
    void PlayOn(const GameServerInfo& server) {
        NewScene("setup");
        // The manager refreshes its list when it starts: from a closed local port here.
        for (const char* head : {"HeadServer1", "HeadServer2"}) prefs().SetOverride(head, "https://127.0.0.1:9/");
        auto& servers = *GameServerManager::Instance();
        auto record = std::make_shared<GameServerInfo>(server);
        servers.SetRawServerList(GameServerManager::ServerList{record});
        ASSERT_TRUE(servers.SelectServer(record->serverId));
        engine::GameObject::Create("Lobby")->AddComponent<LobbyUIController>()->JoinSelectedPublicServer();
    }
};

TEST_F(HandOffTest, AnEmptyAddressIsAnUnknownFailure) {
    PlayOn(GameServerInfo::ForAddress("", 0));
    ASSERT_TRUE(RunUntil([&] { return SceneIs("rejected"); }));
    auto& r = PlayerRejectionInfoManager::instance();
    EXPECT_EQ(r.rejectionReason, ERejectionReason::UnknownException);
    EXPECT_EQ(r.exceptionCode, -199);
    auto texts = SettledTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Unknown error"), texts.end());
}

TEST_F(HandOffTest, AClosedPortIsARefusedSocket) {
    PlayOn(GameServerInfo::ForAddress("127.0.0.1", 1));
    ASSERT_TRUE(RunUntil([&] { return SceneIs("rejected"); }));
    auto& r = PlayerRejectionInfoManager::instance();
    EXPECT_EQ(r.rejectionReason, ERejectionReason::SocketException);
    EXPECT_EQ(r.exceptionCode, engine::SocketError::ConnectionRefused);
    auto texts = SettledTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Socket error: 10061"), texts.end());
}

// A port beyond the 16-bit range is not read modulo 65536 (which would reach another service).
TEST_F(HandOffTest, APortOutOfRangeIsAnUnknownFailure) {
    PlayOn(GameServerInfo::ForAddress("127.0.0.1", 65536 + 1));
    ASSERT_TRUE(RunUntil([&] { return SceneIs("rejected"); }));
    auto& r = PlayerRejectionInfoManager::instance();
    EXPECT_EQ(r.rejectionReason, ERejectionReason::UnknownException);
    EXPECT_EQ(r.exceptionCode, -200);
}

TEST_F(HandOffTest, AnEventServerNeedingATicketIsRefusedWithoutConnecting) {
    auto server = GameServerInfo::ForAddress("127.0.0.1", 1);
    server.type = 2 << 2;
    PlayOn(server);
    ASSERT_TRUE(RunUntil([&] { return SceneIs("rejected"); }));
    EXPECT_EQ(PlayerRejectionInfoManager::instance().rejectionReason, ERejectionReason::MissingTicket);
}

// The way in to a listed server: the heads list two game servers; the session joins the one named, through the
// hand-off, after fetching its description, whose name the session shows.
TEST_F(SessionTest, AListedServerIsJoinedThroughTheHandOff) {
    std::ofstream(m_dir.File("s.json")) << kAcceptThenClose;
    auto first = std::make_unique<testsupport::PeerProcess>(
        "game_peer.py", std::vector<std::string>{"--record", m_dir.File("first.txt")});
    auto second = std::make_unique<testsupport::PeerProcess>(
        "game_peer.py", std::vector<std::string>{"--record", m_dir.File("second.txt"), "--script", m_dir.File("s.json")});
    auto desc = std::make_unique<testsupport::PeerProcess>("web_peer.py", std::vector<std::string>{"--role", "descriptions"});
    ASSERT_TRUE(first->running() && second->running() && desc->running());
    const std::string descAddr = "http://127.0.0.1:" + std::to_string(desc->port()) + "/desc/one.json";
    std::ofstream(m_dir.File("servers.json"))
        << nlohmann::json::array(
               {{{"type", 0}, {"serverId", engine::Base64Encode("First")}, {"addr", "127.0.0.1"}, {"port", first->port()}},
                {{"type", 0}, {"serverId", engine::Base64Encode("Second")}, {"addr", "127.0.0.1 " + descAddr},
                 {"port", second->port()}}})
               .dump();
    m_head = std::make_unique<testsupport::PeerProcess>(
        "head_peer.py", std::vector<std::string>{"--record", m_dir.File("head.jsonl"), "--servers", m_dir.File("servers.json")});
    ASSERT_TRUE(m_head->running());
    const std::string url = "https://127.0.0.1:" + std::to_string(m_head->port()) + "/";
    prefs().SetOverride("HeadServer1", url);
    prefs().SetOverride("HeadServer2", url);
    prefs().SetOverride(CertificateValidator::kPubKeySetting, m_head->info()["pubkey"].get<std::string>());
    eng().scenes().Register(DirectConnect::kSceneName, ListedServerScene("Second"));
    eng().scenes().LoadSceneNow(DirectConnect::kSceneName);
    ASSERT_TRUE(RunUntil([&] { return SceneIs("death"); })) << Scene();
    auto* servers = GameServerManager::singleton();
    ASSERT_TRUE(servers && servers->publicServer);
    EXPECT_EQ(servers->publicServer->port, second->port());
    EXPECT_FALSE(servers->isObserverMode);
    EXPECT_EQ(eng().prefs().GetString(GameServerManager::kLastServerIdTag), servers->publicServer->serverId.value_or("-"));
    EXPECT_EQ(SessionLife::ServerNameOf(*servers->publicServer), "Friendly One");
    second->WaitExit(20);
    auto commands = Lines(m_dir.File("second.txt"));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].rfind("LOGIN ", 0), 0u);
    EXPECT_TRUE(Lines(m_dir.File("first.txt")).empty());
}

TEST_F(HandOffTest, TheSessionShowsTheCachedDescriptionsName) {
    NewScene("names");
    auto& descriptions = *ServerExtraInfoManager::Instance();
    auto server = GameServerInfo::ForAddress("127.0.0.1", 1);
    EXPECT_EQ(SessionLife::ServerNameOf(server), "127.0.0.1:1");
    server.extraAddr = "http://127.0.0.1:1/desc/none.json";
    EXPECT_EQ(SessionLife::ServerNameOf(server), "127.0.0.1:1");  // nothing cached, nothing downloaded
    EXPECT_EQ(descriptions.downloads(), 0);
}

TEST_F(SessionTest, EncipheredValuesUnderTheIssuedPassword) {
    StartHead();
    NewScene("setup");
    auto& account = *AccountManager::Instance();
    ASSERT_TRUE(RunUntil([&] { return !account.processing(); }));
    ASSERT_TRUE(account.userPwd());
    auto& scores = *LifeScoreManager::Instance();
    ASSERT_TRUE(RunUntil([&] { return scores.Initialized(); }));
    scores.SetLifeScore(1234);
    EXPECT_EQ(Utilities::SecureDeserializeFromPrefs<int32_t>("PlayerLifeScore", *account.userPwd()), 1234);
    // a tampered stored value: the default and the warning, no crash
    std::string stored = eng().prefs().GetString("PlayerLifeScore");
    stored[70] = stored[70] == 'Q' ? 'R' : 'Q';
    eng().prefs().SetString("PlayerLifeScore", stored);
    engine::LogCapture log;
    EXPECT_EQ(Utilities::SecureDeserializeFromPrefs<int32_t>("PlayerLifeScore", *account.userPwd()), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Error occurred when deserializing features."));
}

TEST_F(SessionTest, WithChineseFirstEveryScreenTextIsChinese) {
    prefs().SetOverride("FirstLanguage", "zh");
    StartHead();
    StartGame(kAcceptThenClose);
    ConnectToGamePeer();
    ASSERT_TRUE(RunUntil([&] { return SceneIs("death"); })) << Scene();
    auto deathTexts = SettledTexts();
    ASSERT_GE(deathTexts.size(), 6u);
    for (auto& t : deathTexts) EXPECT_FALSE(HasLatinLetter(t)) << t;
    // and the rejection screen, for every reason
    for (int reason = 1; reason <= 12; ++reason) {
        PlayerRejectionInfoManager::instance().rejectionReason = static_cast<ERejectionReason>(reason);
        PlayerRejectionInfoManager::instance().exceptionCode = 10061;
        PlayerRejectionInfoManager::instance().observerMode = reason % 2 == 0;
        eng().scenes().LoadSceneNow("rejected");
        auto texts = SettledTexts();
        ASSERT_GE(texts.size(), 3u);
        for (auto& t : texts) EXPECT_FALSE(HasLatinLetter(t)) << reason << ": " << t;
    }
}

TEST_F(SessionTest, TheWorldTheServerSendsIsDrawn) {
    StartHead();
    std::ifstream demo(std::string(GAME_PEERS_DIR) + "/world_demo.json");
    ASSERT_TRUE(demo.good());
    StartGame(std::string(std::istreambuf_iterator<char>(demo), {}));
    ConnectToGamePeer();
    // Seventeen chunks, then a frame mark, the tile changes and another frame mark.
    ASSERT_TRUE(RunUntil([&] { return SceneIs("game") && FrameCounter::ticks() >= 2; })) << Scene();
    Step(3);
    auto* session = GameController::singleton();
    ASSERT_NE(session, nullptr);
    WorldMap* map = eng().FindObjectOfType<WorldMap>(true);
    ASSERT_NE(map, nullptr);
    auto* viewer = eng().FindObjectOfType<WorldViewer>(true);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->map(), map);
    // The highlight, the gestures and the command sender sit with the interaction manager.
    auto* interaction = InteractionManager::singleton();
    ASSERT_NE(interaction, nullptr);
    auto* highlight = interaction->GetComponent<HighlightController>();
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->viewer(), viewer);
    EXPECT_NE(interaction->gestureHandler(), nullptr);
    EXPECT_EQ(interaction->commandHandler(), static_cast<ICommandHandler*>(session->GetComponent<CommandController>()));
    EXPECT_TRUE(map->gotAnyUpdate());
    EXPECT_EQ(map->anchor(), (engine::Vec2Int{0, 0}));
    EXPECT_EQ(map->center(), (engine::Vec2Int{0, 0}));
    ASSERT_NE(map->GetObject(0, -2), nullptr) << "the stone of the tile change";
    EXPECT_EQ(map->GetObject(0, -2)->id(), 33);
    ASSERT_NE(map->GetObject(-2, 2), nullptr);
    EXPECT_EQ(map->GetObject(-2, 2)->id(), 292);
    int ground = 0, objects = 0;
    for (const auto& d : eng().renderer()->lastFrameDraws()) {
        if (d.what.rfind("Biomes/", 0) == 0) ++ground;
        else if (d.what.rfind("ObjectSprites/", 0) == 0) ++objects;
    }
    EXPECT_GT(ground, 60) << "ground tiles fill the view";
    EXPECT_GT(objects, 5) << "objects stand on it";
    // Kept for a look at what was drawn.
    EXPECT_TRUE(eng().renderer()->SaveScreenshot(testsupport::TestOutputFile("session", "game-session.png")));
}

TEST_F(SessionTest, PlayersAppearWalkSpeakAndDie) {
    StartHead();
    std::ifstream demo(std::string(GAME_PEERS_DIR) + "/players_demo.json");
    ASSERT_TRUE(demo.good());
    StartGame(std::string(std::istreambuf_iterator<char>(demo), {}));
    ConnectToGamePeer();
    PlayerManager* players = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        players = PlayerManager::singleton();
        return SceneIs("game") && players && players->GetRealPlayer(11) && players->GetRealPlayer(11)->heldObject();
    })) << Scene();
    PlayerController* self = players->selfPlayer();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->playerId(), 10) << "the first status makes the self player";
    PlayerController* man = players->GetRealPlayer(11);
    EXPECT_EQ(man->objectId(), 347);
    ASSERT_NE(man->heldObject(), nullptr);
    EXPECT_EQ(man->heldObject()->id(), 33);
    ASSERT_NE(man->clothing(), nullptr);
    EXPECT_NE(man->clothing()->GetWearable(0), nullptr) << "the hat";
    EXPECT_EQ(players->GetRealPlayer(12), nullptr) << "100 cells away: a placeholder";
    EXPECT_NE(players->GetPlaceholder(12), nullptr);
    EXPECT_NEAR(self->age(), 24, 0.5);

    // The walk: smooth steps to the right, no jumps.
    ASSERT_TRUE(RunUntil([&] { return man->isLocalMoving(); }));
    float last = man->position().x, biggest = 0;
    ASSERT_TRUE(RunUntil([&] {
        const float x = man->position().x;
        biggest = std::max(biggest, std::fabs(x - last));
        last = x;
        return !man->isLocalMoving();
    }));
    EXPECT_LT(biggest, 0.2f) << "one frame's step";
    EXPECT_EQ(man->GetGridPos(false), (engine::Vec2Int{3, 1}));

    // Speech above his head, his name and lineage, the self player's food and heat.
    auto* speeches = engine::Engine::Current().FindObjectOfType<PlayerSpeechesController>(true);
    ASSERT_NE(speeches, nullptr);
    ASSERT_TRUE(RunUntil([&] { return speeches->GetPanel("11") != nullptr; }));
    EXPECT_EQ(speeches->GetPanel("11")->shownText(), "hello world!");
    Step();
    // Kept for a look at the players in the world.
    EXPECT_TRUE(eng().renderer()->SaveScreenshot(testsupport::TestOutputFile("session", "players-session.png")));
    ASSERT_TRUE(RunUntil([&] { return man->hasName() && self->foodStore() == 5; }));
    ASSERT_NE(man->ancestorIds(), nullptr);
    EXPECT_TRUE(self->IsDirectParentOf(man));
    EXPECT_NEAR(self->heat(), 0.7f, 1e-4);
    // He drops the stone where he stands, falls sick and is hit by a snowball, then is killed.
    ASSERT_TRUE(RunUntil([&] { return !man->heldObject(); }));
    ASSERT_TRUE(RunUntil([&] { return man->dyingReason() == DyingReason::Snowball; }));
    ASSERT_TRUE(RunUntil([&] { return players->GetRealPlayer(11) == nullptr; }));
    EXPECT_TRUE(players->IsPlayerDead(11));
    ASSERT_TRUE(RunUntil([&] { return players->GetGraveInfo(11) != nullptr; }));
    EXPECT_EQ(players->GetGraveInfo(11)->wdPos, (engine::Vec2Int{3, 1}));
    Step(2);
    EXPECT_EQ(speeches->GetPanel("11"), nullptr) << "the dead speaker's panel is gone";
    // The self player's death: the death screen with its age (as it was when the death applied) and reason.
    float ageAtDeath = -1;
    auto watch = GameEventManager::singleton()->selfDeathEvent().Subscribe(
        [&](float, EDeathReason, int) { ageAtDeath = players->selfPlayer() ? players->selfPlayer()->age() : -2; });
    ASSERT_TRUE(RunUntil([&] { return SceneIs("death"); })) << Scene();
    auto& death = PlayerDeathInfoManager::instance();
    EXPECT_GT(ageAtDeath, 24);
    EXPECT_FLOAT_EQ(death.deathAge, ageAtDeath);
    EXPECT_EQ(death.deathReason, EDeathReason::Hunger);
    m_game->Kill();
}

}  // namespace

// ---- gestures end to end: pointer events on the drawn world, commands at the peer

namespace {

// A status line of the self player (id 12, a woman, 20 years old) standing at (x, y), holding an object and
// wearing what the slot text says.
std::string SelfStatus(int x, int y, int holding = 0, const std::string& clothes = "0;0;0;0;0;0;0") {
    return "PU\n12 19 0 0 0 0 " + std::to_string(holding) + " 0 0 0 -1 -1 20.0 1 0 " + std::to_string(x) + " " +
           std::to_string(y) + " 20 60 3.75 " + clothes + " 0 0 -1\n";
}

}  // namespace

class GestureSessionTest : public SessionTest {
protected:
    // The screen point of a world point, as the world camera draws it.
    engine::Vec2 Screen(engine::Vec2 world) {
        auto* viewer = eng().FindObjectOfType<WorldViewer>(true);
        return viewer->camera()->WorldToScreen(world, engine::ui::Canvas::ScreenSize());
    }
    void Press(engine::Vec2 world) {
        auto& input = engine::Input::Get();
        input.Inject(engine::InputEvent::MouseDown(Screen(world)));
        Step(2);
        input.Inject(engine::InputEvent::MouseUp(Screen(world)));
        Step(2);
    }
    void Drag(engine::Vec2 from, engine::Vec2 to) {
        auto& input = engine::Input::Get();
        const engine::Vec2 a = Screen(from), b = Screen(to);
        input.Inject(engine::InputEvent::MouseDown(a));
        Step();
        for (int i = 1; i <= 4; ++i) {
            input.Inject(engine::InputEvent::MouseMove(a + (b - a) * (i / 4.f)));
            Step();
        }
        input.Inject(engine::InputEvent::MouseUp(b));
        Step(2);
    }
    std::vector<std::string> Commands() {
        auto all = Lines(m_dir.File("commands.txt"));
        if (!all.empty()) all.erase(all.begin());  // the login
        return all;
    }
    bool HasCommand(const std::string& prefix) {
        for (auto& c : Commands())
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
    PlayerController* Self() {
        auto* players = PlayerManager::singleton();
        return players ? players->selfPlayer() : nullptr;
    }
    // Frames until the self player stands at the cell and the server agrees.
    bool StandsAt(engine::Vec2Int cell) {
        return RunUntil([&] { return Self() && !Self()->isMoving() && Self()->GetGridPos(false) == cell; }, 3000);
    }
};

TEST_F(GestureSessionTest, TapsAndDragsOnTheWorldReachThePeerAsCommands) {
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    // A 16 x 16 window around (0, 0) with a stone at (5, 0).
    steps.push_back({{"mc", {{"x", -8}, {"y", -8}, {"w", 16}, {"h", 16}, {"fill", "0:0:0"}, {"set", {{"13,8", "0:0:33"}}}}}});
    steps.push_back({{"send", SelfStatus(0, 0)}});
    steps.push_back({{"fm", true}});
    // The walk to (3, 0), then the walk beside the stone: the server agrees with each.
    steps.push_back({{"expect", "MOVE 0 0 "}});
    steps.push_back({{"send", SelfStatus(3, 0)}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "MOVE 3 0 "}});
    steps.push_back({{"send", SelfStatus(4, 0)}});
    steps.push_back({{"fm", true}});
    // The use picks the stone up.
    steps.push_back({{"expect", "USE "}});
    steps.push_back({{"send", SelfStatus(4, 0, 33)}});
    steps.push_back({{"fm", true}});
    // The drop puts it down; then the player holds it again with a backpack on.
    steps.push_back({{"expect", "DROP "}});
    steps.push_back({{"send", SelfStatus(4, 0, 33, "0;0;0;0;0;198;0")}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "SELF "}});
    steps.push_back({{"wait", 0.5}});
    StartHead();
    StartGame(nlohmann::json{{"close", true}, {"steps", steps}}.dump());
    ConnectToGamePeer();
    ASSERT_TRUE(RunUntil([&] { return SceneIs("game") && Self() && FrameCounter::ticks() >= 1; })) << Scene();
    Step(10);
    ASSERT_EQ(Self()->GetGridPos(false), (engine::Vec2Int{0, 0}));

    // A tap on an empty cell walks there at once.
    Press({3, 0});
    ASSERT_TRUE(RunUntil([&] { return HasCommand("MOVE"); }, 3000));
    EXPECT_EQ(Commands().back(), "MOVE 0 0 1 0 2 0 3 0");
    ASSERT_TRUE(StandsAt({3, 0}));

    // A tap on the stone two cells away walks beside it; the use follows once the walk is over.
    Press({5, 0});
    ASSERT_TRUE(RunUntil([&] { return HasCommand("MOVE 3 0"); }, 3000));
    EXPECT_FALSE(HasCommand("USE")) << "held while the walk lasts";
    ASSERT_TRUE(RunUntil([&] { return HasCommand("USE"); }, 3000));
    ASSERT_TRUE(RunUntil([&] { return Self()->heldObject() != nullptr; }, 3000));
    Step(5);

    // A straight drag down from the player onto the cell below puts the held stone there.
    Drag({4, 0.2f}, {4, -1});
    ASSERT_TRUE(RunUntil([&] { return HasCommand("DROP"); }, 3000));
    ASSERT_TRUE(RunUntil([&] { return Self()->clothing() && Self()->clothing()->HasContainable(); }, 3000));
    Step(5);

    // A tap on the player wearing a backpack while holding something puts it into the backpack.
    Press({4, 0.6f});
    ASSERT_TRUE(RunUntil([&] { return HasCommand("SELF"); }, 3000));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"MOVE 0 0 1 0 2 0 3 0", "MOVE 3 0 1 0", "USE 5 0", "DROP 4 -1 -1",
                                                    "SELF 4 0 5"}));
}

TEST_F(GestureSessionTest, EveryUpdateReachesItsTarget) {
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    steps.push_back({{"mc", {{"x", -8}, {"y", -8}, {"w", 16}, {"h", 16}, {"fill", "0:0:0"}}}});
    // Food before there is a self player goes nowhere.
    steps.push_back({{"send", "FX\n5 10 0 0 3.75 -1\n"}});
    steps.push_back({{"send", SelfStatus(0, 0)}});
    // A new player 57 cells away on both axes (80.6 in all) gets a placeholder; one at 50, 50 an avatar.
    steps.push_back({{"send", "PU\n20 19 0 0 0 0 0 0 0 0 -1 -1 20.0 1 0 57 57 30 60 3.75 0;0;0;0;0;0;0 0 0 -1\n"
                              "21 19 0 0 0 0 0 0 0 0 -1 -1 20.0 1 0 50 50 30 60 3.75 0;0;0;0;0;0;0 0 0 -1\n"}});
    // The self player's pet; an unknown line kind is only logged and the next line still applies.
    steps.push_back({{"send", "CO\nSPAWNED 7 3 0 12 575 \"RG9n\"\nFOO 1 2\nSATIETY 7 3 10\n"}});
    steps.push_back({{"send", "LS\n1 2 :aMOpbGxv\n"}});
    steps.push_back({{"send", "TARGET_ID\n5\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"wait", 1.5}});
    steps.push_back({{"send", "CO\nDESPAWNED 7 3 0 0\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"wait", 0.5}});
    StartHead();
    StartGame(nlohmann::json{{"close", false}, {"steps", steps}}.dump());
    engine::LogCapture log;
    ConnectToGamePeer();
    ASSERT_TRUE(RunUntil([&] { return SceneIs("game") && Self() && FrameCounter::ticks() >= 1; })) << Scene();
    std::vector<std::string> speech;
    int targetChanges = 0;
    auto targetSub = GameEventManager::singleton()->observedTargetChangedEvent().Subscribe([&](int) { ++targetChanges; });
    auto sub = GameEventManager::singleton()->locationSpeechUpdateEvent().Subscribe(
        [&](int x, int y, const std::string& text) { speech.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text); });
    Step(10);
    auto* players = PlayerManager::singleton();
    EXPECT_EQ(Self()->playerId(), 12);
    EXPECT_EQ(Self()->foodStore(), 0) << "the food before the self player was dropped";
    EXPECT_EQ(players->GetRealPlayer(20), nullptr);
    EXPECT_NE(players->FindIPlayer(20), nullptr) << "a placeholder";
    ASSERT_NE(players->GetRealPlayer(21), nullptr);
    EXPECT_EQ(players->GetRealPlayer(21)->GetGridPos(false), (engine::Vec2Int{50, 50}));

    ASSERT_TRUE(RunUntil([&] { return ControlledObjectManager::FindByInstanceId(7) != nullptr; }, 500));
    auto* pet = ControlledObjectManager::FindByInstanceId(7);
    ASSERT_TRUE(SceneIs("game"));
    EXPECT_EQ(pet->Satiety, 3) << "the line after the unknown one applied";
    EXPECT_EQ(pet->FoodCapacity, 10);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Unhandled message: FOO 1 2"));
    EXPECT_EQ(Self()->companion(), pet);
    ASSERT_TRUE(RunUntil([&] { return pet->GetGridPos(false) == engine::Vec2Int{3, 0}; }, 500)) << "spawned after its frame";
    ASSERT_TRUE(RunUntil([&] { return !speech.empty(); }, 500));
    EXPECT_EQ(speech, (std::vector<std::string>{"1,2 h\xc3\xa9llo"}));
    EXPECT_EQ(targetChanges, 0) << "a target switch while playing changes nothing";
    EXPECT_NE(players->GetRealPlayer(21), nullptr);
    // The despawn clears the companion first, then the creature goes.
    ASSERT_TRUE(RunUntil([&] { return ControlledObjectManager::FindByInstanceId(7) == nullptr; }, 3000));
    EXPECT_EQ(Self()->companion(), nullptr);
}
