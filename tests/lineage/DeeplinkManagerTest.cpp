#include "lineage/DeeplinkManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "lineage/DiscourseManager.h"
#include "lobby/GameServerManager.h"
#include "support/GameFixture.h"

using game::DeeplinkManager;
using Values = game::IDeepLinkService::Values;

namespace {

class OneLink : public game::IDeepLinkService {
public:
    Values metadata, control;
    std::optional<std::string> error;
    std::vector<std::vector<std::pair<std::string, std::string>>> shared;
    void StartSession(Receiver receiver) override { receiver(metadata, control, error); }
    void Share(const std::vector<std::pair<std::string, std::string>>& values, Shared done) override {
        shared.push_back(values);
        done(true, std::nullopt);
    }
};

class DeeplinkManagerTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        eng().prefs().SetOverride("HeadServer1", "https://127.0.0.1:9/");
        eng().prefs().SetOverride("HeadServer2", "https://127.0.0.1:9/");
    }
    // A manager that receives the link with these values (the metadata and the control parameters alike).
    DeeplinkManager& Receive(const Values& values, std::optional<std::string> error = std::nullopt) {
        auto service = std::make_shared<OneLink>();
        service->metadata = service->control = values;
        service->error = std::move(error);
        eng().SetService<game::IDeepLinkService>(service);
        DeeplinkManager::CreateIfNotExist();
        Step();
        return *DeeplinkManager::singleton();
    }
};

TEST_F(DeeplinkManagerTest, LineageLinksAreKeptForTheLobbyAndOthersAreDropped) {
    const Values lineage = {{"version", "v1"}, {"action", "lineage"}, {"playerId", "12"}, {"serverId", "s1"},
                            {"lineageId", "L7"}};
    struct Row {
        const char* what;
        Values values;
        bool kept;
        const char* logged;
    } rows[] = {
        {"no link", {}, false, nullptr},
        {"a lineage link", lineage, true, nullptr},
        {"another version", {{"version", "v2"}, {"action", "lineage"}, {"playerId", "12"}, {"serverId", "s"}, {"lineageId", "l"}}, false, nullptr},
        {"no action", {{"version", "v1"}}, false, "The deep link was dropped: The link has no \"action\"."},
        {"a player id that is no number", {{"version", "v1"}, {"action", "lineage"}, {"playerId", "12x"}, {"serverId", "s"}, {"lineageId", "l"}},
         false, "playerId is not a number"},
        {"a missing life id", {{"version", "v1"}, {"action", "lineage"}, {"playerId", "3"}, {"serverId", "s"}}, false, "lineageId"},
        {"an invitation", {{"version", "v1"}, {"action", "privateServer"}, {"serverId", "p"}}, false, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        GameTest::TearDown();
        GameTest::SetUp();
        NewScene();
        engine::LogCapture log;
        auto& links = Receive(r.values);
        auto life = links.TryPopReceivedLineageInfo();
        EXPECT_EQ(life.has_value(), r.kept);
        if (life) {
            EXPECT_EQ(life->playerId, 12);
            EXPECT_EQ(life->serverId, "s1");
            EXPECT_EQ(life->lineageId, "L7");
        }
        EXPECT_FALSE(links.TryPopReceivedLineageInfo()) << "taken once";
        if (r.logged) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, r.logged));
        } else {
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
        }
    }
}

TEST_F(DeeplinkManagerTest, ALaterLinkReplacesOneNotTakenAndABadOneClearsIt) {
    auto& links = Receive({});
    links.OnReceive({{"version", "v1"}, {"action", "lineage"}, {"playerId", "1"}, {"serverId", "a"}, {"lineageId", "x"}},
                    {{"k", "v"}}, std::nullopt);
    links.OnReceive({{"version", "v1"}, {"action", "lineage"}, {"playerId", "-2"}, {"serverId", "b"}, {"lineageId", "y"}},
                    {{"k", "v"}}, std::nullopt);
    auto life = links.TryPopReceivedLineageInfo();
    ASSERT_TRUE(life);
    EXPECT_EQ(life->playerId, -2);
    EXPECT_EQ(life->serverId, "b");
    links.OnReceive({{"version", "v1"}, {"action", "lineage"}, {"playerId", "5"}, {"serverId", "c"}, {"lineageId", "z"}},
                    {{"k", "v"}}, std::nullopt);
    links.OnReceive({{"version", "v1"}, {"action", "lineage"}, {"playerId", "five"}, {"serverId", "c"}, {"lineageId", "z"}},
                    {{"k", "v"}}, std::nullopt);
    EXPECT_FALSE(links.TryPopReceivedLineageInfo());
    engine::LogCapture log;
    links.OnReceive({}, {}, std::string("no network"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no network"));
}

TEST_F(DeeplinkManagerTest, ATicketWaitsForThePublicServerManager) {
    Receive({{"version", "v1"}, {"action", "ticket"}, {"eventId", "spring"}, {"ticketId", "t1"}});
    Step(3);
    ASSERT_EQ(game::GameServerManager::singleton(), nullptr);
    game::GameServerManager::CreateIfNotExist();
    Step(2);
    auto ticket = game::GameServerManager::singleton()->GetEventTicket(std::string("spring"), std::string("t1"));
    EXPECT_TRUE(ticket.has_value()) << "installed with the default expiry";
}

TEST_F(DeeplinkManagerTest, ATicketWithoutAnEventIsDroppedSilently) {
    engine::LogCapture log;
    Receive({{"version", "v1"}, {"action", "ticket"}, {"ticketId", "t1"}});
    game::GameServerManager::CreateIfNotExist();
    Step(2);
    EXPECT_TRUE(game::GameServerManager::singleton()->GetEventTickets(std::nullopt).empty());
    // The fixture's head servers are on a closed port: the manager's request may fail within these frames (its
    // answer comes from another thread, sooner on a busy machine). Nothing else is logged as an error.
    size_t errors = 0;
    for (const engine::LogLine& line : log.lines())
        if (line.level == engine::LogLevel::Error && line.text.find("head server request failed") == std::string::npos)
            ++errors;
    EXPECT_EQ(errors, 0u);
}

TEST(SettingDeepLinkServiceTest, TheSettingIsReadAsAnEscapedQuery) {
    const auto v = game::SettingDeepLinkService::ParseQuery("version=v1&action=ticket&description=Spring%20fair%26more&x&=e");
    EXPECT_EQ(v, (Values{{"version", "v1"}, {"action", "ticket"}, {"description", "Spring fair&more"}, {"", "e"}}));
}

TEST_F(DeeplinkManagerTest, TheForumClientFailsAsSoonAsItStarts) {
    game::DiscourseManager::CreateIfNotExist();
    EXPECT_EQ(game::DiscourseManager::singleton()->Status(), game::DiscourseManager::EStatus::Processing);
    Step();
    EXPECT_EQ(game::DiscourseManager::singleton()->Status(), game::DiscourseManager::EStatus::Failure);
}

}  // namespace

namespace {

class DeepLinkFileTest : public DeeplinkManagerTest {
protected:
    std::string Out(const std::string& name) {
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "lineage";
        std::filesystem::create_directories(dir);
        const auto path = (dir / name).string();
        std::filesystem::remove(path);
        return path;
    }
    // A manager of the desktop's service, reading the link from this file.
    DeeplinkManager& FromFile(const std::string& text) {
        const std::string path = Out("link.txt");
        std::ofstream(path) << text;
        eng().prefs().SetOverride(game::SettingDeepLinkService::kFileSetting, path);
        DeeplinkManager::CreateIfNotExist();
        Step();
        return *DeeplinkManager::singleton();
    }
};

TEST_F(DeepLinkFileTest, ATicketInTheFileIsRegisteredAndAnInvitationChangesNothing) {
    FromFile("version=v1\naction=ticket\neventId=spring\nticketId=t9\ndescription=Spring%20fair\n");
    game::GameServerManager::CreateIfNotExist();
    Step(2);
    EXPECT_TRUE(game::GameServerManager::singleton()->GetEventTicket(std::string("spring"), std::string("t9")).has_value());

    GameTest::TearDown();
    GameTest::SetUp();
    NewScene();
    auto& links = FromFile("version=v1&action=privateServer&serverId=p1&ownerUid=o&privateType=independent_2&loginCode=c&serverName=eA==&signature=s");
    game::GameServerManager::CreateIfNotExist();
    Step(2);
    Values out{{"stale", "x"}};
    EXPECT_FALSE(links.TryPopReceivedPrivateServerInfo(out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(links.TryPopReceivedLineageInfo());
    EXPECT_TRUE(game::GameServerManager::singleton()->GetEventTickets(std::nullopt).empty());
}

TEST_F(DeepLinkFileTest, AFileThatCannotBeReadIsLoggedAndSharedLinksGoToTheCaptureFile) {
    engine::LogCapture log;
    eng().prefs().SetOverride(game::SettingDeepLinkService::kFileSetting, Out("missing.txt"));
    DeeplinkManager::CreateIfNotExist();
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot be read"));
    const std::string capture = Out("shared.jsonl");
    eng().prefs().SetOverride(game::SettingDeepLinkService::kShareFileSetting, capture);
    auto& links = *DeeplinkManager::singleton();
    links.ShareLineageLink(-7, "s 1", "L7");
    links.SharePrivateServerLink("me-uid", "p1", "independent_2", "code9", "bmFtZQ==");
    std::vector<std::string> lines;
    std::ifstream in(capture);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << "the values in the order sent";
    EXPECT_EQ(lines[0], R"({"version":"v1","action":"lineage","playerId":"-7","serverId":"s 1","lineageId":"L7"})");
    EXPECT_EQ(lines[1],
              R"({"version":"v1","action":"privateServer","serverId":"p1","ownerUid":"me-uid","privateType":"independent_2","loginCode":"code9","serverName":"bmFtZQ=="})");
}

}  // namespace
