// Lineage requests against the local lineage server: the address and query of each action, the host of each
// lineage, the outcomes (success, refused, failed) and the decoded records; and the records' own reading.
#include "lineage/LineageWebRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/Base64.h"
#include "engine/Engine.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

using game::LifeLog;
using game::LineageWebRequest;

namespace {

// Checks lineage requests from both ends: what the server received and what the caller gets back.
// The fixture starts a server process that records the requests it receives to a file, and points
// the port, address and host settings at it. A test sends a request, blocks in Await until it has
// ended, then looks at the outcome or reads the record. Rule scripts a reply and must come before
// the request it is meant for. One test swaps in an HTTP client that only captures the options,
// and the record tests at the end need neither server nor fixture.
class LineageWebRequestTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Named after the running test, so tests do not read each other's records.
        record = (std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "lineage" /
                  (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".jsonl"))
                     .string();
        std::filesystem::create_directories(std::filesystem::path(record).parent_path());
        // Removed before the server starts, so a record left by an earlier run is not counted as
        // this test's requests.
        std::filesystem::remove(record);
        peer = std::make_unique<testsupport::PeerProcess>("lineage_peer.py", std::vector<std::string>{"--record", record});
        ASSERT_TRUE(peer->running());
        auto& prefs = eng().prefs();
        prefs.SetOverride(LineageWebRequest::kPortSetting, std::to_string(peer->port()));
        prefs.SetOverride(LineageWebRequest::kAddressSetting, "127.0.0.1");
        // Used for an empty lineage id; with an id, the pattern below gives the host, so "20"
        // becomes lineage-20.test.
        prefs.SetOverride(LineageWebRequest::kHostSetting, "lineage.test");
        prefs.SetOverride(LineageWebRequest::kHostPatternSetting, "lineage-{0}.test");
    }
    // Polls without stepping frames, so a request has to finish without the engine's main loop. It
    // gives up after about 20 seconds (4000 waits of 5 ms), and the assertion then ends only this
    // helper, not the calling test.
    static void Await(const std::shared_ptr<LineageWebRequest>& r) {
        for (int i = 0; i < 4000 && r->keepWaiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(r->keepWaiting());
    }
    // Returns once the server has answered, or after about 10 seconds, so the rule is in force for
    // the next request.
    void Rule(const std::string& query) {
        engine::HttpRequestOptions o;
        o.url = "http://127.0.0.1:" + std::to_string(peer->port()) + "/control?" + query;
        std::atomic<bool> done{false};
        engine::GetHttpClient().Get(o, [&](engine::HttpResponse) { done = true; });
        for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<nlohmann::json> Records() { return testsupport::ReadJsonLines(record); }

    std::string record;
    std::unique_ptr<testsupport::PeerProcess> peer;
};

TEST_F(LineageWebRequestTest, EachActionAsksItsQueryOfTheLineagesHost) {
    struct Row {
        // The four senders share one signature, which lets a single table run them all.
        std::shared_ptr<LineageWebRequest> (*send)(int32_t, const std::string&, const std::string&);
        int32_t playerId;
        std::string serverId, lineageId;
        std::string action, playerText, host;
    } rows[] = {
        {LineageWebRequest::GetSingleLifeLog, 0, "s1", "", "get_single_lifelog", "0", "lineage.test"},
        {LineageWebRequest::GetLifeLogWithDirectChildren, -5, "a&b=c+d/e f", "L7", "get_lifelog_with_direct_children",
         "-5", "lineage-L7.test"},
        {LineageWebRequest::GetDeepestChildren, 130, "TG9jYWwgU2VydmVy", "20", "get_deepest_children", "130",
         "lineage-20.test"},
        {LineageWebRequest::FindTopMostAncestor, 1, "x", "a-b", "find_topmost_ancestor", "1", "lineage-a-b.test"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.action);
        // Cleared for each row, so a count of exactly one record shows that each call sends
        // exactly one request.
        std::filesystem::remove(record);
        Await(r.send(r.playerId, r.serverId, r.lineageId));
        auto got = Records();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["host"], r.host + ":" + std::to_string(peer->port()));
        EXPECT_EQ(got[0]["path"], "/");
        const auto& q = got[0]["query"];
        EXPECT_EQ(q["action"][0], r.action);
        EXPECT_EQ(q["player_id"][0], r.playerText);
        // The second row's id holds the characters that have a meaning in a query. Unescaped, its
        // "&b=" would start a new key and its plus sign would arrive as a space, failing this
        // check or the count of keys below.
        EXPECT_EQ(q["server"][0], r.serverId) << "the server id arrives whole, its query keys intact";
        // Action, player id and server make three keys; the search for the topmost ancestor adds
        // trace as the fourth.
        EXPECT_EQ(q.size(), r.action == "find_topmost_ancestor" ? 4u : 3u);
        if (r.action == "find_topmost_ancestor") {
            EXPECT_EQ(q["trace"][0], "1");
        }
    }
}

TEST_F(LineageWebRequestTest, ALineageIdUnfitForAHostNameSendsNothingAndFails) {
    // Each id has a character that does not belong in a host label: a dot, slash, colon, space or
    // non-ASCII letter. Put into the pattern, "x/y" would end the host at "lineage-x" and turn the
    // rest into a path. A hyphen is fine, as "a-b" shows in the test above.
    for (const char* id : {"a.b", "x/y", "evil.com:80/", "L 7", "\xc3\xa9"}) {
        SCOPED_TRACE(id);
        auto r = LineageWebRequest::GetSingleLifeLog(100, "TG9jYWwgU2VydmVy", id);
        // There is no Await before this on purpose: the request must already have ended when the
        // call returns.
        EXPECT_FALSE(r->keepWaiting()) << "ends at once";
        EXPECT_TRUE(r->anyException());
        EXPECT_FALSE(r->logs());
    }
    EXPECT_TRUE(Records().empty());
}

TEST_F(LineageWebRequestTest, RepliesEndAsSuccessRefusedOrFailed) {
    struct Row {
        const char* mode;
        // Failed and success are separate: failed means no usable reply came, while success is the
        // server's own verdict within a usable one. A refusal is therefore not an exception, and
        // an empty list still counts as success.
        bool failed;
        bool success;
        const char* message;
    } rows[] = {
        {"none", false, true, nullptr},
        {"refused", false, false, nullptr},
        {"emptyobject", false, false, nullptr},
        {"empty", false, true, nullptr},
        {"emptybody", true, false, "Unrecognized action by server"},
        {"nonjson", true, false, nullptr},
        {"status500", true, false, "(500)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        Rule(std::string("mode=") + row.mode + "&player=120");
        auto r = LineageWebRequest::GetSingleLifeLog(120, "TG9jYWwgU2VydmVy", "20");
        Await(r);
        EXPECT_EQ(r->anyException(), row.failed) << r->exceptionMsg();
        if (row.message) {
            EXPECT_NE(r->exceptionMsg().find(row.message), std::string::npos) << r->exceptionMsg();
        }
        // The checks below read the reply's logs, which are only expected when the request did not
        // fail.
        if (row.failed) continue;
        ASSERT_TRUE(r->logs());
        EXPECT_EQ(r->logs()->success, row.success);
        // Only the unscripted reply carries a life; the refused and the two empty kinds carry
        // none.
        EXPECT_EQ(r->logs()->logs.size(), std::string(row.mode) == "none" ? 1u : 0u);
    }
}

TEST_F(LineageWebRequestTest, RecordsArriveDecodedAndTheAncestorsAsATrace) {
    // Both requests are under way together, so each must keep its own reply, whichever ends first.
    auto one = LineageWebRequest::GetLifeLogWithDirectChildren(112, "TG9jYWwgU2VydmVy", "20");
    auto top = LineageWebRequest::FindTopMostAncestor(131, "TG9jYWwgU2VydmVy", "20");
    Await(one);
    Await(top);
    ASSERT_TRUE(one->logs());
    ASSERT_TRUE(one->logs()->success);
    const auto& logs = one->logs()->logs;
    ASSERT_EQ(logs.size(), 2u) << "the life and its one child";
    // The life asked for comes first, its children after it.
    const LifeLog& l = *logs[0];
    EXPECT_EQ(l.playerId, 112);
    EXPECT_EQ(l.name, "<color=red>Red</color> Dot Ember") << "the display name, tags and all, as plain text";
    EXPECT_EQ(l.lastWords, "You dunce <b>bold</b>");
    EXPECT_EQ(l.childIds, std::vector<int32_t>{122});
    EXPECT_EQ(l.killerId, -30);
    EXPECT_EQ(l.generation, 2);
    EXPECT_FLOAT_EQ(l.age, 41.f);
    EXPECT_TRUE(l.valid());
    ASSERT_TRUE(top->logs());
    // The trace runs upward from the life asked for to the topmost ancestor, both included.
    EXPECT_EQ(top->logs()->trace, (std::vector<int32_t>{131, 120, 1, 100}));
}

TEST_F(LineageWebRequestTest, TheRequestWaitsThirtySecondsAndResolvesTheLineageHostToTheSetAddress) {
    // Sends nothing: it keeps the options and reports an error from within Get, before Get
    // returns. The request must therefore cope with ending during its own sending and with a null
    // transfer.
    struct Capture : engine::IHttpClient {
        std::vector<engine::HttpRequestOptions> seen;
        std::shared_ptr<engine::HttpTransfer> Get(const engine::HttpRequestOptions& o,
                                                  std::function<void(engine::HttpResponse)> done) override {
            seen.push_back(o);
            engine::HttpResponse r;
            r.error = "not sent";
            done(std::move(r));
            return nullptr;
        }
    };
    auto capture = std::make_shared<Capture>();
    eng().SetService<engine::IHttpClient>(capture);
    Await(LineageWebRequest::GetSingleLifeLog(7, "s1", "Q1"));
    ASSERT_EQ(capture->seen.size(), 1u);
    const auto& o = capture->seen[0];
    EXPECT_EQ(o.timeoutMs, 30000);
    // The URL keeps the lineage's host name even though an address is set, so the server still
    // sees which lineage is meant.
    EXPECT_EQ(o.url, "http://lineage-Q1.test:" + std::to_string(peer->port()) +
                         "/?action=get_single_lifelog&player_id=7&server=s1");
    // The entry has the form name:port:address and ties the name to the set address for this port,
    // without a lookup.
    EXPECT_EQ(o.resolve, std::vector<std::string>{"lineage-Q1.test:" + std::to_string(peer->port()) + ":127.0.0.1"});
    // Without an address the names are looked up as they stand.
    eng().prefs().SetOverride(LineageWebRequest::kAddressSetting, "");
    Await(LineageWebRequest::GetSingleLifeLog(7, "s1", ""));
    EXPECT_TRUE(capture->seen.back().resolve.empty());
}

TEST(LifeLogRecords, LastWordsDecodeWhenTheyAreBase64) {
    struct Row {
        std::string wire, shown;
    } rows[] = {
        {engine::Base64Encode("Keep the fire going"), "Keep the fire going"},
        {engine::Base64Encode("我们的家"), "我们的家"},
        {"not base64 at all", "not base64 at all"},
        {"", ""},
    };
    // Text that is not valid base64 comes back unchanged, so last words sent in the clear stay
    // readable.
    for (const auto& r : rows) EXPECT_EQ(LifeLog::DecodeText(r.wire), r.shown) << r.wire;
}

TEST(LifeLogRecords, APostsLifeReadsItsBirthTimeFromText) {
    // The birth time is a JSON string here, and its value in milliseconds does not fit into 32
    // bits.
    auto life = game::IntermediateLifeLog::Parse(
        R"({"playerId":5,"serverId":"s","eveId":2,"birthTime":"1700000000123","name":"QQ== Qg==","age":12.5})");
    ASSERT_TRUE(life);
    auto l = life->ToLifeLog();
    EXPECT_EQ(l.birthTime, 1700000000123);
    EXPECT_EQ(l.name, "QQ== Qg==") << "names stay in their wire form";
    EXPECT_TRUE(l.childIds.empty());
    // A missing birth time reads as 0 and is no error.
    EXPECT_EQ(game::IntermediateLifeLog::Parse(R"({"playerId":5})")->ToLifeLog().birthTime, 0);
    // Digits followed by letters must throw; reading only the leading 12 would give a wrong time
    // unnoticed.
    EXPECT_THROW(game::IntermediateLifeLog::Parse(R"({"birthTime":"12ab"})")->ToLifeLog(), std::exception);
    // Text that is no JSON at all gives an empty result instead of an exception, so callers have
    // to test the result before using it.
    EXPECT_FALSE(game::IntermediateLifeLog::Parse("no json"));
}

}  // namespace
