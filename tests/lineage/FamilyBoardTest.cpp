// The family board's forum client and its data side against the local forum service over pinned HTTPS (the
// board is switched off in the client; these tests reach it directly): the requests' paths, bodies and
// authorization (never logged), the topic fetched in chunks of 20 posts, new information, the slug map, and the
// reading of posts (message, flags, the writer's life) with malformed posts failing alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/CertificateValidator.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "lineage/DiscourseManager.h"
#include "lineage/FamilyBoardUIDataController.h"
#include "lineage/ForumRecords.h"
#include "lineage/TopicData.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

using game::DiscourseManager;
using game::FamilyBoardUIDataController;
using game::Post;
using game::RestReply;

namespace {

constexpr const char* kUser = "uid-7f3a";
constexpr const char* kPassword = "pa55:word";
constexpr const char* kSlug = "100-TG9jYWwgU2VydmVy";

class FamilyBoardTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        record = (std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "lineage" /
                  (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".forum.jsonl"))
                     .string();
        std::filesystem::create_directories(std::filesystem::path(record).parent_path());
        std::filesystem::remove(record);
        peer = std::make_unique<testsupport::PeerProcess>(
            "forum_peer.py", std::vector<std::string>{"--user", kUser, "--password", kPassword, "--record", record,
                                                      "--malformed", "3", "--flags", "5:3"});
        ASSERT_TRUE(peer->running());
        auto& prefs = eng().prefs();
        prefs.SetOverride(game::CertificateValidator::kPubKeySetting, peer->info()["pubkey"].get<std::string>());
        prefs.SetOverride(game::CertificateValidator::kMainKeySetting, peer->info()["pubkey"].get<std::string>());
        prefs.SetOverride(DiscourseManager::kHostSetting, "forum.test");
        prefs.SetOverride(DiscourseManager::kPortSetting, std::to_string(peer->port()));
        prefs.SetOverride(DiscourseManager::kAddressSetting, "127.0.0.1");
        DiscourseManager::CreateIfNotExist();
        forum = DiscourseManager::singleton();
        forum->SetCredentials([] { return std::pair<std::string, std::string>{kUser, kPassword}; });
        Step();
    }
    // Waits for the promise to settle.
    RestReply Await(const std::shared_ptr<game::RestPromise>& p) {
        EXPECT_TRUE(PumpUntil([&] { return !p->pending(); }));
        EXPECT_TRUE(p->resolved()) << p->reason();
        return p->reply();
    }
    std::vector<nlohmann::json> Records() { return testsupport::ReadJsonLines(record); }

    std::string record;
    std::unique_ptr<testsupport::PeerProcess> peer;
    DiscourseManager* forum = nullptr;
};

TEST_F(FamilyBoardTest, TheBoardStaysSwitchedOffAndTheHealthCheckWouldSwitchItOn) {
    EXPECT_EQ(forum->Status(), DiscourseManager::EStatus::Failure);
    EXPECT_TRUE(DiscourseManager::GetTopicPosters(kSlug)->rejected());
    EXPECT_EQ(DiscourseManager::GetTopicPosters(kSlug)->reason(), "Disabled for now.");
    const RestReply r = Await(forum->HealthCheckPromise());
    forum->HealthCheckResponseHandler(r);
    Step(2);
    EXPECT_EQ(forum->Status(), DiscourseManager::EStatus::Success) << "no account request runs";
    forum->HealthCheckResponseHandler({500, ""});
    EXPECT_EQ(forum->Status(), DiscourseManager::EStatus::Failure);
    auto rec = Records();
    ASSERT_FALSE(rec.empty());
    EXPECT_EQ(rec[0]["path"], "/admin/healthcheck");
}

TEST_F(FamilyBoardTest, RequestsCarryTheirPathsBodiesAndAuthorizationButNoLogShowsIt) {
    engine::LogCapture log;
    Await(forum->LikePostPromise(1002));
    Await(forum->GetTopicChunkPromise(77, {1005, 1009, 1012}));
    EXPECT_EQ(Await(forum->GetTopicPromise(std::string("999-none"))).status, 404) << "an error status resolves";
    Await(forum->FlagPostPromise(1004));
    Await(forum->DeletePostPromise(1004));
    game::LifeLog writer;
    writer.playerId = 1;
    writer.serverId = "TG9jYWwgU2VydmVy";
    writer.eveId = 100;
    writer.birthTime = 1790000000000;
    writer.name = "Sm95 RW1iZXI=";
    const RestReply created = Await(forum->CommentOnTopicPromise(kSlug, "Hello family", writer));
    EXPECT_EQ(created.status, 200);
    const auto post = game::CreatePostResponse::Parse(created.body).post;
    ASSERT_TRUE(post);
    EXPECT_EQ(post->GetPost(), "Hello family");
    EXPECT_EQ(post->GetLifeLog().birthTime, 1790000000000);

    const auto rec = Records();
    ASSERT_EQ(rec.size(), 6u);
    for (const auto& r : rec) EXPECT_TRUE(r["authorized"].get<bool>()) << r["path"];
    EXPECT_EQ(rec[0]["method"], "POST");
    EXPECT_EQ(rec[0]["path"], "/discourse/likePost/v1");
    EXPECT_EQ(rec[0]["body"], (nlohmann::json{{"id", 1002}, {"title", ""}}));
    EXPECT_EQ(rec[1]["path"], "/discourse/topicChunk/v1/77");
    EXPECT_EQ(rec[1]["query"]["post_ids"], (nlohmann::json{"1005", "1009", "1012"}));
    EXPECT_EQ(rec[2]["path"], "/discourse/topic/v1/999-none");
    EXPECT_EQ(rec[3]["path"], "/discourse/flagPost/v1/1004");
    EXPECT_EQ(rec[4]["path"], "/discourse/deletePost/v1/1004");
    EXPECT_EQ(rec[5]["body"]["topicId"], kSlug);
    EXPECT_EQ(rec[5]["body"]["lifeLog"]["playerId"], 1);
    EXPECT_EQ(rec[5]["body"]["message"], "Hello family");
    EXPECT_THROW(forum->GetTopicChunkPromise(77, {}), std::exception);

    // The log names the addresses, never the credentials.
    const std::string secret = engine::Base64Encode(std::string(kUser) + ":" + kPassword);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[DiscourseManager] GET https://forum.test:"));
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kPassword), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("Authorization"), std::string::npos) << line.text;
    }
}

TEST_F(FamilyBoardTest, AWrongPasswordOrAnUnpinnedKeyFails) {
    forum->SetCredentials([] { return std::pair<std::string, std::string>{kUser, "wrong"}; });
    EXPECT_EQ(Await(forum->GetTopicPromise(kSlug)).status, 401);
    eng().prefs().SetOverride(game::CertificateValidator::kPubKeySetting, std::string(1052, 'A'));
    eng().prefs().SetOverride(game::CertificateValidator::kMainKeySetting, std::string(1052, 'B'));
    auto p = forum->GetTopicPromise(kSlug);
    ASSERT_TRUE(PumpUntil([&] { return !p->pending(); }));
    EXPECT_TRUE(p->rejected()) << "a server whose key is not pinned is not talked to";
}

TEST_F(FamilyBoardTest, ATopicIsFetchedInChunksAndFollowsNewInformation) {
    FamilyBoardUIDataController data;
    int ready = 0, started = 0;
    auto s1 = data.topicReadyEvent.Subscribe([&](bool) { ++ready; });
    auto s2 = data.fetchStartEvent.Subscribe([&] { ++started; });
    std::optional<game::ForumFailure> outcome;
    bool called = false;
    data.FetchData(100, "TG9jYWwgU2VydmVy", [&](const std::optional<game::ForumFailure>& f) {
        called = true;
        outcome = f;
    });
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(PumpUntil([&] { return ready == 1; }));
    auto topic = data.readyData();
    ASSERT_TRUE(topic);
    EXPECT_FALSE(topic->exception);
    EXPECT_EQ(topic->topicId, 77);
    EXPECT_EQ(topic->stream.size(), 46u) << "the opening post and 45";
    EXPECT_EQ(topic->posts.size(), 19u) << "chunk 0 without the opening post";
    EXPECT_EQ(forum->ConvertTopicId(kSlug), "77") << "the slug now maps to the topic's id";
    EXPECT_TRUE(data.HasNextChunk());
    EXPECT_FALSE(data.HasMissingInCurrentChunk());
    // (The panel calls the callback when it handles the ready event.)
    EXPECT_FALSE(called);

    data.FetchNextChunk(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ready == 2; }));
    EXPECT_EQ(data.readyData()->posts.size(), 39u);
    EXPECT_EQ(data.readyData()->lastRetreivedChunkId, 1);
    data.FetchNextChunk(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ready == 3; }));
    EXPECT_EQ(data.readyData()->posts.size(), 45u);
    EXPECT_FALSE(data.HasNextChunk()) << "46 ids: chunks of 20, 20 and 6";

    // A post written meanwhile: new information brings its id, the refetch of the current chunk brings it once.
    game::LifeLog writer;
    writer.eveId = 100;
    writer.serverId = "TG9jYWwgU2VydmVy";
    writer.birthTime = 5;
    const auto created = game::CreatePostResponse::Parse(Await(forum->CommentOnTopicPromise(kSlug, "New", writer)).body);
    ASSERT_TRUE(created.post);
    bool newInfo = true;
    auto s3 = data.topicReadyEvent.Subscribe([&](bool posts) { newInfo = !posts; });
    data.FetchNewInfo(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ready == 4; }));
    EXPECT_TRUE(newInfo) << "new information brings no posts";
    EXPECT_TRUE(data.HasMissingInCurrentChunk());
    EXPECT_FALSE(data.ContainsPost(created.post->id));
    data.RefetchChunk(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ready == 5; }));
    EXPECT_TRUE(data.ContainsPost(created.post->id));
    EXPECT_EQ(data.readyData()->posts.size(), 46u) << "no post twice";
    EXPECT_FALSE(data.HasMissingInCurrentChunk());
}

TEST_F(FamilyBoardTest, AFamilyWithoutTopicEndsWithA404AndAnOlderFetchChangesNothing) {
    FamilyBoardUIDataController data;
    int ready = 0;
    auto s = data.topicReadyEvent.Subscribe([&](bool) { ++ready; });
    data.FetchData(100, "TG9jYWwgU2VydmVy", nullptr);
    data.FetchData(555, "other", nullptr);  // the user switched families at once
    ASSERT_TRUE(PumpUntil([&] { return ready >= 1 && !data.fetching(); }));
    Step(5);
    EXPECT_EQ(ready, 1) << "the first family's reply found another record running";
    ASSERT_TRUE(data.readyData());
    EXPECT_EQ(data.readyData()->topicSlug(), "555-other");
    ASSERT_TRUE(data.readyData()->exception);
    EXPECT_EQ(data.readyData()->exception->status, 404);
    EXPECT_FALSE(data.HasNextChunk());
    EXPECT_FALSE(data.HasMissingInCurrentChunk());
    std::optional<game::ForumFailure> f;
    FamilyBoardUIDataController empty;
    empty.FetchNewInfo([&](const std::optional<game::ForumFailure>& x) { f = x; });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "There is no ready data yet!");
}

TEST(ForumPosts, MessagesFlagsAndLivesAreReadFromThePostsText) {
    const std::string block =
        R"({"numberOfFlags":2,"flagUser1":"u1","flagUser2":"me","flagUser3":"","playerId":9,"eveId":3,"serverId":"s","birthTime":"1700000000000","name":"QQ== Qg==","age":12.5,"generation":4})";
    struct Row {
        std::string cooked;
        std::optional<std::string> message;
        bool flags;
    } rows[] = {
        {"<p>Hello &amp; bye</p>\n" + block, "Hello & bye", true},
        {"<p>One<br>two</p><pre><code>x &lt; y</code></pre>\n<p>last</p>" + block, "Onetwox < y\nlast", true},
        {"no paragraph " + block, std::nullopt, true},
        {"<p>typographic</p>" + std::string("{\xE2\x80\x9CnumberOfFlags\xE2\x80\x9D: 3}"), "typographic", true},
        {"<p>no block</p>", "no block", false},
        {"<p>block not last</p>{\"a\":1} trailing", "block not last", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.cooked);
        Post p;
        p.topicId = 77;
        p.cooked = r.cooked;
        if (r.message) {
            EXPECT_EQ(p.GetPost(), *r.message);
        } else {
            try {
                p.GetPost();
                ADD_FAILURE() << "read";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), "There seems to be an incorrectly formatted post in topic 77");
            }
        }
        EXPECT_EQ(game::TopicHelpers::GetCanFlag(p, "someone-else"), r.flags);
    }
    Post p;
    p.cooked = "<p>x</p>" + block;
    EXPECT_FALSE(game::TopicHelpers::GetCanFlag(p, "me")) << "flagged by the user already";
    const auto life = p.GetLifeLog();
    EXPECT_EQ(life.playerId, 9);
    EXPECT_EQ(life.birthTime, 1700000000000);
    EXPECT_EQ(life.name, "QQ== Qg==");
    EXPECT_EQ(p.GetFlagData().numberOfFlags, 2);
}

TEST(ForumTopics, ChunksAndCompletionsFollowTheirRules) {
    std::vector<int> stream;
    for (int i = 1; i <= 45; ++i) stream.push_back(i);
    EXPECT_EQ(game::TopicHelpers::GetChunkIdsFromStreamList(0, stream).size(), 20u);
    EXPECT_EQ(game::TopicHelpers::GetChunkIdsFromStreamList(2, stream), (std::vector<int>{41, 42, 43, 44, 45}));
    EXPECT_TRUE(game::TopicHelpers::GetChunkIdsFromStreamList(3, stream).empty());
    EXPECT_TRUE(game::TopicHelpers::GetChunkIdsFromStreamList(-1, stream).empty());

    auto post = [](int id) {
        Post p;
        p.id = id;
        p.username = "u";
        p.createdAt = "t";
        p.topicId = 7;
        return p;
    };
    game::GetTopicResponse reply;
    reply.id = 7;
    reply.postStream.stream = {1, 2, 3};
    reply.postStream.posts = {post(1), post(2), post(3)};
    game::TopicData data(5, "s", nullptr);
    data.TryComplete("6-s", reply);
    EXPECT_FALSE(data.complete) << "another family's reply";
    data.TryComplete("5-s", reply);
    ASSERT_TRUE(data.complete);
    EXPECT_EQ(data.posts.size(), 2u) << "without the opening post";
    data.TryComplete("5-s", game::ForumFailure{"late", 500});
    EXPECT_FALSE(data.exception) << "complete already";
    data.Reset(nullptr);
    data.TryCompleteRefetch("5-s", reply, 0);
    EXPECT_EQ(data.posts.size(), 2u) << "a refetch of chunk 0 repeats nothing";
    data.Reset(nullptr);
    data.TryCompleteAddition("5-s", reply, 1);
    EXPECT_EQ(data.posts.size(), 5u) << "a later chunk keeps every post of the reply";
    EXPECT_EQ(game::TopicHelpers::GetPostLikes({{1, 4, false, true, false}, {2, 9, false, false, false}}), 9);
    EXPECT_FALSE(game::TopicHelpers::GetCanLike({{2, 9, false, false, false}}));
    EXPECT_FALSE(game::TopicHelpers::GetCanLike({}));
}

}  // namespace
