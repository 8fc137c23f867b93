// The process-wide HTTP client against the local web and head servers: the worker closes libcurl once it has
// been idle and loads it again for the next request, over HTTP and HTTPS (the head server's key made as it
// starts, pinned), for an address and for a host name the worker looks up itself; a request given up while its
// name is looked up ends at once, and the library still closes while the look-up goes on.
#include "engine/web/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/PeerProcess.h"

namespace {

using namespace std::chrono_literals;

// Whether libcurl is mapped into the process (read from the mappings: asking the loader would hold it).
bool CurlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libcurl.so") != std::string::npos) return true;
    return false;
}

bool CurlClosesWithin(std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (!CurlMapped()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return !CurlMapped();
}

engine::HttpResponse Fetch(const engine::HttpRequestOptions& options) {
    auto done = std::make_shared<std::promise<engine::HttpResponse>>();
    auto reply = done->get_future();
    engine::CurlHttpClient().Get(options, [done](engine::HttpResponse r) { done->set_value(std::move(r)); });
    EXPECT_EQ(reply.wait_for(20s), std::future_status::ready) << options.url;
    return reply.valid() ? reply.get() : engine::HttpResponse{};
}

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_web = new testsupport::PeerProcess("web_peer.py", {"--role", "config"});
        s_head = new testsupport::PeerProcess("head_peer.py", {});
    }
    static void TearDownTestSuite() {
        delete s_web;
        delete s_head;
        s_web = s_head = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_web->running());
        ASSERT_TRUE(s_head->running());
        const std::string key = s_head->info()["pubkey"].get<std::string>();
        engine::SetProcessCertificateCheck(
            [key](const engine::ServerCertificate* c) { return c && c->publicKeyHex == key; });
        engine::SetHttpIdleClose(200);
    }
    void TearDown() override {
        engine::SetHostLookup(nullptr);
        engine::SetHttpIdleClose(1000);
        engine::SetProcessCertificateCheck(nullptr);
    }
    static inline testsupport::PeerProcess* s_web = nullptr;
    static inline testsupport::PeerProcess* s_head = nullptr;
};

TEST_F(HttpClientTest, TheLibraryClosesWhenIdleAndLoadsAgainForTheNextRequest) {
    struct Row {
        std::string url;
        std::string fragment;  // of the body
    } rows[] = {
        {"http://127.0.0.1:" + std::to_string(s_web->port()) + "/config.txt", "{"},
        {"https://127.0.0.1:" + std::to_string(s_head->port()) + "/?action=check_time", "utcTime"},
        // Looked up by the worker: had libcurl looked it up on a thread of its own, it could not close.
        {"http://localhost:" + std::to_string(s_web->port()) + "/config.txt", "{"},
        {"https://localhost:" + std::to_string(s_head->port()) + "/?action=check_time", "utcTime"},
        // A redirect to the same host, with a resolve list given by the caller for another name.
        {"https://127.0.0.1:" + std::to_string(s_head->port()) + "/redirect?to=/raw%3Fhex%3D6f6b", "ok"},
    };
    for (const Row& row : rows) {
        for (int round = 0; round < 2; ++round) {
            engine::HttpRequestOptions o;
            o.url = row.url;
            o.timeoutMs = 20000;
            o.resolve = {"other.test:1:127.0.0.1"};
            engine::HttpResponse r = Fetch(o);
            EXPECT_TRUE(r.ok) << row.url << ": " << r.error;
            EXPECT_NE(r.body.find(row.fragment), std::string::npos) << row.url << ": " << r.body;
            EXPECT_TRUE(CurlClosesWithin(5s)) << row.url << " round " << round;
        }
    }
    // A pinned key that does not match is still refused after a reload.
    engine::SetProcessCertificateCheck([](const engine::ServerCertificate*) { return false; });
    engine::HttpResponse refused = Fetch({"https://127.0.0.1:" + std::to_string(s_head->port()) + "/", 20000, 1});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.certificateRejected) << refused.error;
    EXPECT_TRUE(CurlClosesWithin(5s));
}

TEST_F(HttpClientTest, ARequestGivenUpWhileItsNameIsLookedUpEndsAndTheLibraryStillCloses) {
    // A look-up that stalls until the test lets it go.
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
        int waiting = 0;
        int ended = 0;
    };
    auto gate = std::make_shared<Gate>();
    engine::SetHostLookup([gate](const std::string& host, const std::string&) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        ++gate->waiting;
        gate->cv.wait(lock, [&] { return gate->open; });
        ++gate->ended;
        return host == "stalled.test" ? std::string("127.0.0.1") : std::string();
    });
    const std::string url = "http://stalled.test:" + std::to_string(s_web->port()) + "/config.txt";
    struct Row {
        bool abort;
        int timeoutMs;
    } rows[] = {{true, 20000}, {false, 300}};
    for (const Row& row : rows) {
        auto done = std::make_shared<std::promise<engine::HttpResponse>>();
        auto reply = done->get_future();
        auto transfer = engine::CurlHttpClient().Get(
            {url, row.timeoutMs, 1}, [done](engine::HttpResponse r) { done->set_value(std::move(r)); });
        std::this_thread::sleep_for(100ms);
        if (row.abort) transfer->Abort();
        ASSERT_EQ(reply.wait_for(4s), std::future_status::ready);
        engine::HttpResponse r = reply.get();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(r.timedOut, !row.abort);
        EXPECT_NE(r.error.find(row.abort ? "canceled" : "timed out after 300 ms"), std::string::npos) << r.error;
        // The look-up still stalls on a thread of the program's own; libcurl goes all the same.
        EXPECT_TRUE(CurlClosesWithin(5s));
    }
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        EXPECT_EQ(gate->waiting, 2);
        EXPECT_EQ(gate->ended, 0);
        gate->open = true;
    }
    gate->cv.notify_all();
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            if (gate->ended == 2) break;
        }
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(50ms);  // the ended look-ups' wake-ups, with the library closed
    EXPECT_FALSE(CurlMapped());
    // Answered now: the same host, and a name without an address, which fails as libcurl words it.
    engine::HttpResponse r = Fetch({url, 20000, 1});
    EXPECT_TRUE(r.ok) << r.error;
    engine::HttpResponse none = Fetch({"http://nowhere.test:1/", 20000, 1});
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.error.find("Could not resolve host: nowhere.test"), std::string::npos) << none.error;
    EXPECT_TRUE(CurlClosesWithin(5s));
}

}  // namespace
