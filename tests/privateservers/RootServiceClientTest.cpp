// The root-service client against the local root service: query forms and escaping, reply mappings, the
// redirect and the fallback to the root address, one request per context, time-out and failures, and that no
// secret reaches the log.
#include <chrono>

#include "engine/Log.h"
#include "engine/web/HttpClient.h"
#include "privateservers/RootServiceFixture.h"

using game::EPrivateServerOnline;
using game::EPrivateServerRequestResult;
using game::PrivateServerManager;
using R = EPrivateServerRequestResult;

namespace {

// The helpers share one pattern: start a request, run frames with Until until the callback has
// stored its result, then return it. Tests can so be written as plain sequences, with a Context
// carried from one request to the next where the base address matters.
class RootServiceClientTest : public testsupport::RootServiceTest {
protected:
    // The own record of that index after a profile sync.
    PrivateServerManager::Record Own(int index) {
        // Gives null when no record has that index. Records come from the profile, so SyncProfile
        // has to run before this is used.
        for (auto& r : Manager().ownServers())
            if (r->stat1c.index == index) return r;
        return nullptr;
    }
    // Runs a start of the own server and returns its result.
    R Start(const PrivateServerManager::Record& r, PrivateServerManager::Context& ctx, const std::string& name = "",
            bool reset = false) {
        std::optional<R> result;
        EXPECT_TRUE(Manager().ActivateOwnPrivateServer(r, false, reset, name, ctx, 0, [&](R x) { result = x; }));
        EXPECT_TRUE(Until([&] { return result.has_value(); }));
        // If no callback came, the EXPECT above has already failed the test; Success is then only
        // a value to return.
        return result.value_or(R::Success);
    }
    // The optional counter lets a test show that the callback ran exactly once, even when two
    // requests were needed for the answer.
    R Status(const PrivateServerManager::Record& r, PrivateServerManager::Context& ctx, int* calls = nullptr) {
        std::optional<R> result;
        EXPECT_TRUE(Manager().UpdatePrivateServerStatus(r, ctx, 0, [&](R x) {
            result = x;
            if (calls) ++*calls;
        }));
        EXPECT_TRUE(Until([&] { return result.has_value(); }));
        return result.value_or(R::Success);
    }
};

TEST_F(RootServiceClientTest, ProfileSyncFillsTheRegistryAndEveryValueArrivesWhole) {
    StartRoot();
    engine::LogCapture log;
    SyncProfile();
    ASSERT_EQ(Manager().ownServers().size(), 2u);
    EXPECT_EQ(Manager().ownServers()[0]->stat1c.privateType, "independent_1");
    EXPECT_FALSE(Manager().ownServers()[0]->isComplete());
    const std::string stored = eng().prefs().GetString(PrivateServerManager::kJsonDataTag);
    EXPECT_NE(stored.find("\"signature\":\"sig-1\""), std::string::npos) << stored;
    // The password with "&", "=", "+", "%", " " and "?" reached the service as it is.
    auto q = Queries("GetUserProfile");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0]["query"]["userPass"], kPassword);
    EXPECT_EQ(q[0]["query"]["userId"], kUid);
    // The raw query is checked next to the decoded one: it shows that the password was escaped on
    // the way, and that the name and order of the two fields are as expected.
    EXPECT_EQ(q[0]["raw"], std::string("userId=user-1&userPass=") + engine::UrlEscape(kPassword));
    EXPECT_TRUE(log.Contains("Use URL: " + rootUrl() + " to send GetUserProfileRequest to"));
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find("p&w"), std::string::npos) << l.text;
}

TEST_F(RootServiceClientTest, AProfileNotFoundStillCompletesTheFirstSync) {
    StartRoot(R"([{"path": "GetUserProfile", "found": false}])");
    std::optional<R> result;
    // Starts as true so that the false checked below can only come from the callback.
    bool hadProfile = true;
    Manager().RetrieveOwnedPrivateServers([&](R r, std::optional<game::UserProfile> p) {
        result = r;
        hadProfile = p.has_value();
    });
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    EXPECT_EQ(*result, R::Success);
    EXPECT_FALSE(hadProfile);
    // "Not found" is a proper answer, so the result is Success and the first sync counts as done,
    // though nothing is merged or stored.
    EXPECT_TRUE(Manager().firstSyncWithServerDone());
    EXPECT_TRUE(Manager().ownServers().empty());
    EXPECT_FALSE(eng().prefs().HasKey(PrivateServerManager::kJsonDataTag));
}

TEST_F(RootServiceClientTest, AStartThatRunsStoresTheServersIdCodeAndNameAndSendsTheNameAndOptions) {
    StartRoot();
    SyncProfile();
    auto shared = Own(1);
    PrivateServerManager::Context ctx;
    ASSERT_EQ(Start(shared, ctx, "Our Place", true), R::Success);
    EXPECT_EQ(shared->dynamic->online, EPrivateServerOnline::Online);
    EXPECT_TRUE(shared->isComplete());
    EXPECT_FALSE(shared->stat1c.loginCode.empty());
    EXPECT_FALSE(shared->dynamic->loginHash.empty());
    EXPECT_EQ(shared->stat1c.serverName, "T3VyIFBsYWNl");
    const std::string stored = eng().prefs().GetString(PrivateServerManager::kJsonDataTag);
    EXPECT_NE(stored.find(shared->stat1c.serverId), std::string::npos);
    auto q = Queries("ActivatePrivateServer");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0]["query"]["serverName"], "T3VyIFBsYWNl");
    EXPECT_EQ(q[0]["query"]["reset"], "1");
    // With no pending options the field is left out altogether; it is not sent empty or as zeros.
    EXPECT_FALSE(q[0]["query"].contains("settingsJson"));

    // Pending options go with the next start, as escaped compact JSON; a start without a name sends "serverName=".
    game::PrivateServerSettings chosen = *Manager().GetExpectedServerSettings(shared);
    // Only h is changed. The other five agree with the live set, so they become 0 in the pending
    // set and in the JSON that is sent.
    chosen.h = 3;
    Manager().SetExpectedServerSettings(shared, chosen);
    ASSERT_EQ(Start(shared, ctx), R::Success);
    q = Queries("ActivatePrivateServer");
    ASSERT_EQ(q.size(), 2u);
    const std::string raw = q[1]["raw"];
    // The "&" on both sides shows that the field is present with an empty value and does not
    // swallow the next one.
    EXPECT_NE(raw.find("&serverName=&"), std::string::npos) << raw;
    EXPECT_NE(raw.find("&settingsJson=%7B%22h%22%3A3%2C%22m%22%3A0"), std::string::npos) << raw;
    EXPECT_EQ(q[1]["query"]["settingsJson"], "{\"h\":3,\"m\":0,\"d\":0,\"p\":0,\"s\":0,\"e\":0}");
}

TEST_F(RootServiceClientTest, StartReplyMappings) {
    struct Case {
        // "online" is the number in the reply, while the last two columns are the result and the
        // state expected in the record. State 2 marked as a placeholder counts only as Preparing;
        // 3 and 4 become failures; the unlisted 7 is a success that reads as Offline.
        const char* rule;
        R result;
        EPrivateServerOnline online;
    } cases[] = {
        {R"({"path": "ActivatePrivateServer", "online": 1})", R::Success, EPrivateServerOnline::Preparing},
        {R"({"path": "ActivatePrivateServer", "online": 2, "placeholder": true})", R::Success, EPrivateServerOnline::Preparing},
        {R"({"path": "ActivatePrivateServer", "online": 3})", R::Failure_expiration, EPrivateServerOnline::Unknown},
        {R"({"path": "ActivatePrivateServer", "online": 4})", R::Failure_rejected, EPrivateServerOnline::Unknown},
        {R"({"path": "ActivatePrivateServer", "online": 7})", R::Success, EPrivateServerOnline::Offline},
        {R"({"path": "ActivatePrivateServer", "http": 500})", R::Failure_exception, EPrivateServerOnline::Unknown},
        {R"({"path": "ActivatePrivateServer", "body": "x"})", R::Failure_exception, EPrivateServerOnline::Unknown},
    };
    std::string script = "[";
    // Joins the rules into one JSON array. The comma is skipped while the script is still just
    // "[", and the service then uses one rule per start, in the order of the cases.
    for (auto& c : cases) script += std::string(script.size() > 1 ? "," : "") + c.rule;
    StartRoot(script + "]");
    SyncProfile();
    for (auto& c : cases) {
        auto solo = Own(0);
        // A new live part resets the state to Unknown. Without it, a failure, which leaves the
        // state as it was, would show the state of the case before.
        solo->dynamic = std::make_shared<game::PrivateServerDynamic>();
        PrivateServerManager::Context ctx;
        EXPECT_EQ(Start(solo, ctx), c.result) << c.rule;
        EXPECT_EQ(solo->dynamic->online, c.online) << c.rule;
        EXPECT_FALSE(solo->dynamic->status) << c.rule;
        // A context must be free again once the callback has run, whether the start worked or
        // failed, or no further request could use it.
        EXPECT_FALSE(ctx->inProgress);
    }
}

TEST_F(RootServiceClientTest, AnUnparsableReplyIsLoggedWithItsSecretsMasked) {
    // The body lacks its closing brace and cannot be parsed. The masking therefore has to work on
    // the text itself and cannot depend on a parsed object.
    StartRoot(R"([{"path": "GetSystemSummary", "body": "{\"loginHash\": \"h-secret\", \"loginCode\": \"c-secret\""}])");
    engine::LogCapture log;
    std::optional<R> result;
    PrivateServerManager::Context ctx;
    ASSERT_TRUE(Manager().RetrieveTotalOnlinePlayers(ctx, [&](R r, int) { result = r; }));
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    // A reply that cannot be parsed ends in the same result as a failed request.
    EXPECT_EQ(*result, R::Failure_exception);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Exception caught. response string is: {\"loginHash\":\"***\""));
    EXPECT_FALSE(log.Contains("h-secret"));
    EXPECT_FALSE(log.Contains("c-secret"));
}

TEST_F(RootServiceClientTest, StatusFromARedirectedAddressFallsBackToTheRootOnceAndCallsBackOnce) {
    // The start is redirected to the second port, which becomes the row's base; the status asked there answers
    // offline, so it is asked again at the root.
    StartRoot(R"([{"path": "ActivatePrivateServer", "redirect": true},
                  {"path": "GetPrivateServerStatus", "online": 0},
                  {"path": "GetPrivateServerStatus", "online": 1},
                  {"path": "GetPrivateServerStatus", "online": 0}])");
    SyncProfile();
    auto shared = Own(1);
    PrivateServerManager::Context ctx;
    // The context remembers the address that finally answered. The next request with it goes there
    // first, which is why the first status below arrives at port 2.
    ASSERT_EQ(Start(shared, ctx, "Redirected"), R::Success);
    EXPECT_EQ(ctx->baseUrl, secondUrl());
    engine::LogCapture log;
    int calls = 0;
    EXPECT_EQ(Status(shared, ctx, &calls), R::Success);
    // Frames run on after the first callback, so that a second one, if there were any, would be
    // counted.
    Step(30);
    EXPECT_EQ(calls, 1);
    // Preparing is the root's answer, state 1. The offline answer from the second port is dropped
    // and must not reach the record or the callback.
    EXPECT_EQ(shared->dynamic->online, EPrivateServerOnline::Preparing);
    EXPECT_TRUE(log.Contains("Server is offline in the response from " + secondUrl() + ". So switch to root."));
    EXPECT_TRUE(log.Contains("Revert to base url " + rootUrl() + " for GetPrivateServerInfoRequest"));
    auto q = Queries("GetPrivateServerStatus");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]["port"], 2);
    EXPECT_EQ(q[1]["port"], 1);
    // The fallback also moves the context back to the root, so the next status starts there and
    // needs no second try: one query more, three in all.
    EXPECT_EQ(ctx->baseUrl, rootUrl());

    // At the root an offline answer is final.
    log.Clear();
    EXPECT_EQ(Status(shared, ctx), R::Success);
    EXPECT_EQ(shared->dynamic->online, EPrivateServerOnline::Offline);
    EXPECT_FALSE(log.Contains("Revert to base url"));
    EXPECT_EQ(Queries("GetPrivateServerStatus").size(), 3u);
}

TEST_F(RootServiceClientTest, ARedirectToPlainHttpIsRefusedAsAFailure) {
    StartRoot(R"([{"path": "GetSystemSummary", "redirect": "http"}])");
    std::optional<R> result;
    PrivateServerManager::Context ctx;
    ASSERT_TRUE(Manager().RetrieveTotalOnlinePlayers(ctx, [&](R r, int) { result = r; }));
    ASSERT_TRUE(Until([&] { return result.has_value(); }));
    EXPECT_EQ(*result, R::Failure_exception);
    EXPECT_EQ(Queries("GetSystemSummary").size(), 1u);
    // The refused address must not be kept as the base, or later requests with this context would
    // go there.
    EXPECT_EQ(ctx->baseUrl, rootUrl());
}

TEST_F(RootServiceClientTest, StatusWithAnotherLoginCodeIsInvalidLoginAndLeavesTheRecord) {
    // The rule covers only the status request, so the start before it gets the service's usual
    // reply and fills in the real login code.
    StartRoot(R"([{"path": "GetPrivateServerStatus", "online": 2, "loginCode": "other"}])");
    SyncProfile();
    auto shared = Own(1);
    PrivateServerManager::Context ctx;
    ASSERT_EQ(Start(shared, ctx, "Mine"), R::Success);
    ASSERT_EQ(shared->dynamic->online, EPrivateServerOnline::Online);
    EXPECT_EQ(Status(shared, ctx), R::Failure_invalidLogin);
    // The reply says state 2 but carries the wrong code, so it is discarded as a whole: state and
    // status stay as the start left them.
    EXPECT_EQ(shared->dynamic->online, EPrivateServerOnline::Online);
    EXPECT_TRUE(shared->dynamic->status);
}

TEST_F(RootServiceClientTest, LoginInformationMappings) {
    // Two rules for three requests: code 3 means the server is full, code 1 an invalid target, and
    // the third request gets the service's usual answer.
    StartRoot(R"([{"path": "GetOrRegisterLoginInfo", "code": 3, "players": 12},
                  {"path": "GetOrRegisterLoginInfo", "code": 1}])");
    SyncProfile();
    auto shared = Own(1);
    PrivateServerManager::Context ctx;
    ASSERT_EQ(Start(shared, ctx, "Mine"), R::Success);
    const std::string hash = shared->dynamic->loginHash;
    auto ask = [&] {
        std::optional<R> result;
        EXPECT_TRUE(Manager().RetrievePrivateServerLoginInfo(shared, ctx, 0, [&](R r) { result = r; }));
        EXPECT_TRUE(Until([&] { return result.has_value(); }));
        return result.value_or(R::Success);
    };
    EXPECT_EQ(ask(), R::Failure_registerFull);
    // The number of players is taken over even from the refusal, while the login hash from the
    // start is left untouched.
    EXPECT_EQ(shared->dynamic->registered, 12);
    EXPECT_EQ(shared->dynamic->loginHash, hash);
    EXPECT_EQ(ask(), R::Failure_invalidTarget);
    EXPECT_EQ(ask(), R::Success);
    EXPECT_EQ(shared->dynamic->registered, 1);
    auto q = Queries("GetOrRegisterLoginInfo");
    ASSERT_EQ(q.size(), 3u);
    // For an own server this field is sent empty; a guest's start fills it with the owner's id
    // instead.
    EXPECT_EQ(q[0]["query"]["oriUUID"], "");
    EXPECT_EQ(q[0]["query"]["loginCode"], shared->stat1c.loginCode);
}

TEST_F(RootServiceClientTest, OneRequestAtATimePerContextAndRefusalsSendNothing) {
    // The delay keeps the first request open, so the calls that follow really meet a busy context.
    StartRoot(R"([{"path": "GetSystemSummary", "delay": 0.5}])");
    PrivateServerManager::Context ctx;
    int calls = 0;
    EXPECT_TRUE(Manager().RetrieveTotalOnlinePlayers(ctx, [&](R, int) { ++calls; }));
    // A refused call returns false and its callback is not run, so the caller must act on the
    // return value. The counter stays at 1 for that reason.
    EXPECT_FALSE(Manager().RetrieveTotalOnlinePlayers(ctx, [&](R, int) { ++calls; }));
    auto record = std::make_shared<game::PrivateServerInfo>();
    EXPECT_FALSE(Manager().UpdatePrivateServerStatus(record, ctx, 0, [&](R) { ++calls; }));
    ASSERT_TRUE(Until([&] { return calls == 1; }));
    Step(10);
    EXPECT_EQ(calls, 1);

    // A friend record without its owner's id is refused with a logged error.
    engine::LogCapture log;
    record->stat1c.serverId = "srv-9";
    // A context of its own, so that the refusal below comes from the missing owner id and not from
    // a request in progress.
    PrivateServerManager::Context other;
    EXPECT_FALSE(Manager().ActivateFriendPrivateServer(record, other, 0, [&](R) { ++calls; }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Owner uid for friend private server: srv-9 is empty."));
    EXPECT_EQ(Queries("GetSystemSummary").size(), 1u);
    EXPECT_TRUE(Queries("GuestActivateServer").empty());
}

TEST_F(RootServiceClientTest, AStalledRequestEndsAsAFailureAfterTenSeconds) {
    // The service waits 11 seconds, one longer than the client does. The failure therefore comes
    // from the client's own limit and not from a late reply.
    StartRoot(R"([{"path": "GetSystemSummary", "delay": 11}])");
    engine::LogCapture log;
    std::optional<R> result;
    PrivateServerManager::Context ctx;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Manager().RetrieveTotalOnlinePlayers(ctx, [&](R r, int) { result = r; }));
    // The waiting time here has to be longer than the time-out under test, or Until would give up
    // first.
    ASSERT_TRUE(Until([&] { return result.has_value(); }, 15));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(*result, R::Failure_exception);
    EXPECT_GT(took, 9.5);
    // The bounds leave half a second below the limit of ten seconds and one and a half above it
    // for frames and scheduling.
    EXPECT_LT(took, 11.5);
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find("userPass"), std::string::npos) << l.text;
}

TEST_F(RootServiceClientTest, GuestStartOfAFriendsServer) {
    // Only the first guest start is scripted, with state 1. The later ones get the service's usual
    // answer, which checks the login code.
    StartRoot(R"([{"path": "GuestActivateServer", "online": 1}])");
    SyncProfile();
    auto shared = Own(1);
    PrivateServerManager::Context ownCtx;
    ASSERT_EQ(Start(shared, ownCtx, "Shared"), R::Success);
    auto invitation = shared->stat1c;
    // The owner's id has to be filled in by hand: without it ActivateFriendPrivateServer refuses
    // the record and sends nothing.
    invitation.ownerUid = kUid;
    // The registry refuses its own server as a friend's; a fresh record stands in for the friend's copy.
    auto guest = std::make_shared<game::PrivateServerInfo>();
    guest->stat1c = invitation;
    PrivateServerManager::Context ctx;
    auto run = [&] {
        std::optional<R> result;
        EXPECT_TRUE(Manager().ActivateFriendPrivateServer(guest, ctx, 0, [&](R r) { result = r; }));
        EXPECT_TRUE(Until([&] { return result.has_value(); }));
        return result.value_or(R::Success);
    };
    EXPECT_EQ(run(), R::Success);
    EXPECT_EQ(guest->dynamic->online, EPrivateServerOnline::Preparing);
    EXPECT_EQ(run(), R::Success);
    EXPECT_EQ(guest->dynamic->online, EPrivateServerOnline::Online);
    // Only the login code is changed, so the refusal shows that a guest's start depends on the
    // current code and not just on the server id.
    guest->stat1c.loginCode = "stale";
    EXPECT_EQ(run(), R::Failure_invalidLogin);
    auto q = Queries("GuestActivateServer");
    ASSERT_EQ(q.size(), 3u);
    // The query carries the id of the server's owner, taken from the record.
    EXPECT_EQ(q[0]["query"]["oriUUID"], kUid);
}

TEST_F(RootServiceClientTest, ShutdownAndSummary) {
    StartRoot(R"([{"path": "GetSystemSummary", "players": 17}])");
    SyncProfile();
    auto solo = Own(0);
    PrivateServerManager::Context ctx;
    ASSERT_EQ(Start(solo, ctx), R::Success);
    // The callback reports the result of the request and a separate flag; the request may succeed
    // without the flag saying so, hence two checks.
    std::optional<std::pair<R, bool>> shut;
    ASSERT_TRUE(Manager().ShutdownOwnPrivateServer(solo, ctx, 0, [&](R r, bool ok) { shut = {r, ok}; }));
    ASSERT_TRUE(Until([&] { return shut.has_value(); }));
    EXPECT_EQ(shut->first, R::Success);
    EXPECT_TRUE(shut->second);
    std::optional<int> players;
    // A second context keeps this request independent of the one used for the server.
    PrivateServerManager::Context panel;
    ASSERT_TRUE(Manager().RetrieveTotalOnlinePlayers(panel, [&](R, int n) { players = n; }));
    ASSERT_TRUE(Until([&] { return players.has_value(); }));
    EXPECT_EQ(*players, 17);
}

TEST(RootServiceAddress, LastAccessedUrl) {
    // The base address keeps scheme, host and port, and drops user name, path and query. A missing
    // port is filled in from the scheme, 443 for https and 80 for http, and an IPv6 host keeps its
    // brackets.
    struct Case {
        const char* uri;
        const char* base;
    } cases[] = {
        {"https://127.0.0.1:7600/GetSystemSummary/?userId=a", "https://127.0.0.1:7600"},
        {"https://root.example/GetUserProfile/", "https://root.example:443"},
        {"http://host/x", "http://host:80"},
        {"https://user@[::1]:9000/?q", "https://[::1]:9000"},
    };
    for (auto& c : cases) EXPECT_EQ(PrivateServerManager::GetLastAccessedUrl(c.uri), c.base) << c.uri;
}

}  // namespace
