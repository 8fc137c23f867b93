/*
 * Runs web requests against a local TLS peer process and checks how they end: with a parsed body
 * or with a stored exception. Most tests start a ProbeRequest, poll until it no longer waits, and
 * only then read its result. The peer is shared by the whole suite, while the pinned key is set
 * again before each test, so a test that wants another pin overrides it in its own body before
 * starting a request. The abort test goes to the HTTP client directly, because it needs the
 * transfer itself.
 */
#include "core/BaseWebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "engine/OpenSslLibrary.h"
#include "engine/web/HttpClient.h"

#include "core/CertificateValidator.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

namespace {

// A request whose parser keeps the body and can be told to refuse it.
class ProbeRequest : public game::BaseWebRequest {
public:
    // The refusal flag is set before Initialize, since the request is under way from then on and
    // the answer may arrive at any time.
    static std::shared_ptr<ProbeRequest> Start(const std::string& url, int timeoutMs, bool refuse = false) {
        auto r = std::make_shared<ProbeRequest>();
        r->m_refuse = refuse;
        r->Initialize(url, timeoutMs);
        return r;
    }
    std::string parsed;

protected:
    void OnRecvResponse(const std::string& response) override {
        // Throwing before the assignment leaves parsed empty, so an empty parsed after a failure
        // shows that no body was accepted.
        if (m_refuse) throw std::runtime_error("probe refused the body");
        parsed = response;
    }

private:
    bool m_refuse = false;
};

// Polls for at least 30 seconds (6000 times 5 ms), longer than the 20 second timeout the tests
// use, so a request's own timeout ends it first. A fatal assertion in a helper returns only from
// the helper; the calling test goes on.
void WaitFor(const std::shared_ptr<game::BaseWebRequest>& r) {
    for (int i = 0; i < 6000 && r->keepWaiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(r->keepWaiting());
}

class BaseWebRequestTest : public testsupport::GameTest {
protected:
    static void SetUpTestSuite() { s_peer = new testsupport::PeerProcess("head_peer.py", {}); }
    static void TearDownTestSuite() {
        delete s_peer;
        s_peer = nullptr;
    }
    void SetUp() override {
        GameTest::SetUp();
        // Checked before the peer's info is read for the key it reports. Setting the pin here for
        // each test also replaces one that an earlier test changed.
        ASSERT_TRUE(s_peer->running());
        static_cast<engine::Preferences&>(eng().prefs()).SetOverride(game::CertificateValidator::kPubKeySetting,
                                                                       s_peer->info()["pubkey"].get<std::string>());
    }
    std::string Url(const std::string& rest) { return "https://127.0.0.1:" + std::to_string(s_peer->port()) + rest; }
    static inline testsupport::PeerProcess* s_peer = nullptr;
};

TEST_F(BaseWebRequestTest, APinnedServerAnswersWhateverItsCertificate) {
    auto r = ProbeRequest::Start(Url("/?action=check_time"), 20000);
    // The request may already have finished by now, so either state is accepted as long as no
    // failure is stored.
    EXPECT_TRUE(r->keepWaiting() || !r->anyException());
    WaitFor(r);
    ASSERT_FALSE(r->anyException()) << r->exceptionMsg();
    EXPECT_NE(r->parsed.find("utcTime"), std::string::npos);
    EXPECT_EQ(r->responseText(), r->parsed);
    EXPECT_TRUE(game::CertificateValidator::initialized());
}

TEST_F(BaseWebRequestTest, AnUnpinnedKeyIsRefusedWithAClearError) {
    // Replaces the pin from SetUp with one that does not match the peer's key; it must happen
    // before the request starts.
    static_cast<engine::Preferences&>(eng().prefs()).SetOverride(game::CertificateValidator::kPubKeySetting, "00");
    auto r = ProbeRequest::Start(Url("/?action=check_time"), 20000);
    WaitFor(r);
    ASSERT_TRUE(r->anyException());
    EXPECT_NE(r->exceptionMsg().find("pinned"), std::string::npos) << r->exceptionMsg();
    EXPECT_TRUE(r->parsed.empty());
}

// The pinned-key check needs OpenSSL's table: without it the handshake is refused with a clear error, never
// carried on unchecked; with the table back the same request is answered.
TEST_F(BaseWebRequestTest, WithoutOpenSslATlsRequestFailsWithAClearError) {
    // Exchange hands back the table that was in place, which is kept so that it can be restored.
    const engine::OpenSslLibrary* table = engine::OpenSslLibrary::Exchange(nullptr);
    auto r = ProbeRequest::Start(Url("/?action=check_time"), 20000);
    WaitFor(r);
    // Restored after the wait, because the handshake happens during it, and before the assertions,
    // because a failing ASSERT leaves the test and later tests would then run without the table.
    engine::OpenSslLibrary::Exchange(table);
    ASSERT_TRUE(r->anyException());
    EXPECT_NE(r->exceptionMsg().find("The server's certificate cannot be checked: OpenSSL cannot be loaded."),
              std::string::npos)
        << r->exceptionMsg();
    EXPECT_TRUE(r->parsed.empty());
    auto again = ProbeRequest::Start(Url("/?action=check_time"), 20000);
    WaitFor(again);
    ASSERT_FALSE(again->anyException()) << again->exceptionMsg();
    EXPECT_NE(again->parsed.find("utcTime"), std::string::npos);
}

TEST_F(BaseWebRequestTest, OneRedirectIsFollowedASecondFails) {
    // The target is percent-encoded so that its own question mark and equals sign stay inside the
    // "to" value; it decodes to /raw?hex=6f6b, and the bytes 6f 6b are "ok". The response address
    // must be that of the target, not of the redirect.
    auto r = ProbeRequest::Start(Url("/redirect?to=/raw%3Fhex%3D6f6b"), 20000);
    WaitFor(r);
    ASSERT_FALSE(r->anyException()) << r->exceptionMsg();
    EXPECT_EQ(r->parsed, "ok");
    EXPECT_EQ(r->responseUri(), Url("/raw?hex=6f6b"));
    auto twice = ProbeRequest::Start(Url("/redirect2?to=/raw%3Fhex%3D6f6b"), 20000);
    WaitFor(twice);
    EXPECT_TRUE(twice->anyException());
}

TEST_F(BaseWebRequestTest, FailuresAreStoredNotRaised) {
    struct Row {
        std::string path;
        int timeoutMs;
        bool refuse;
        std::string fragment;
    } rows[] = {
        {"/status?code=404", 20000, false, "404"},
        {"/slow?ms=4000", 200, false, "aborted"},
        {"/?action=check_time", 20000, true, "probe refused the body"},
    };
    // The rows fail at different stages: the status, the 200 ms timeout against an answer due
    // after 4000 ms, and the parser, whose exception text has to survive in the stored message.
    for (auto& row : rows) {
        auto r = ProbeRequest::Start(Url(row.path), row.timeoutMs, row.refuse);
        WaitFor(r);
        ASSERT_TRUE(r->anyException()) << row.path;
        EXPECT_NE(r->exceptionMsg().find(row.fragment), std::string::npos) << r->exceptionMsg();
        EXPECT_TRUE(r->parsed.empty());
    }
    // nobody listening
    auto closed = ProbeRequest::Start("https://127.0.0.1:1/", 5000);
    WaitFor(closed);
    // Only the presence of an error is checked here, not its wording.
    EXPECT_TRUE(closed->anyException());
}

TEST_F(BaseWebRequestTest, ABodyThatIsNotUtf8IsReadWithReplacementCharacters) {
    // The byte ff can never occur in UTF-8, so it becomes U+FFFD, encoded as EF BF BD, while the
    // letters around it survive.
    auto r = ProbeRequest::Start(Url("/raw?hex=61ff62"), 20000);
    WaitFor(r);
    ASSERT_FALSE(r->anyException()) << r->exceptionMsg();
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(r->parsed, "a\xEF\xBF\xBD" "b");
}

// On Linux /proc/self/task has one entry per thread of the process, so this counts all threads,
// not just those of the web client.
size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST_F(BaseWebRequestTest, RequestsInFlightTogetherShareOneWorker) {
    // The first request starts the worker; the next ones run beside each other on it.
    auto first = ProbeRequest::Start(Url("/?action=check_time"), 20000);
    WaitFor(first);
    // Taken after the first request has finished, so the worker it started is already part of the
    // baseline.
    size_t before = ThreadCount();
    std::vector<std::shared_ptr<ProbeRequest>> slow;
    // All six are started before any is waited for; the peer's 600 ms delay keeps them in flight
    // while the threads are counted.
    for (int i = 0; i < 6; ++i) slow.push_back(ProbeRequest::Start(Url("/slow?ms=600"), 20000));
    EXPECT_EQ(ThreadCount(), before);
    for (auto& r : slow) {
        WaitFor(r);
        EXPECT_FALSE(r->anyException()) << r->exceptionMsg();
        EXPECT_NE(r->parsed.find("slow"), std::string::npos);
    }
}

TEST_F(BaseWebRequestTest, AnAbortEndsAStalledTransferAtOnce) {
    // This test bypasses BaseWebRequest, so it initialises the validator itself before the
    // transfer starts.
    game::CertificateValidator::Init();
    std::promise<engine::HttpResponse> done;
    auto transfer = engine::GetHttpClient().Get({Url("/slow?ms=8000"), 20000, 1},
                                                [&done](engine::HttpResponse r) { done.set_value(std::move(r)); });
    auto reply = done.get_future();
    // Gives the transfer time to get under way, so that the abort meets one that is waiting for
    // its answer. The four second limit below is shorter than both the 8 second answer and the 20
    // second timeout, so neither of them can be what ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    transfer->Abort();
    // Well before the server would answer.
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(4)), std::future_status::ready);
    auto r = reply.get();
    EXPECT_FALSE(r.ok);
    // The flag tells a cancelled transfer from one that failed by itself; ok is false for both.
    EXPECT_TRUE(r.aborted);
    EXPECT_NE(r.error.find("canceled"), std::string::npos) << r.error;
}

}  // namespace
