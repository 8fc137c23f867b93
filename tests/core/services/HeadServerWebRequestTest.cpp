/*
 * Checks how one of two head servers is chosen, and runs the server list and time requests against
 * a local peer process. The choice is static state shared by all requests: serverUrl settles on a
 * head and keeps it, SwitchToNextHead moves to the other, and ResetHeadChoice forgets it. Requests
 * progress without the test driving them, so their results are read only after keepWaiting turns
 * false.
 */
#include "core/services/HeadServerWebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/CertificateValidator.h"
#include "engine/Base64.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

using game::HeadServerWebRequest;

namespace {

class HeadServerWebRequestTest : public testsupport::GameTest {
protected:
    engine::Preferences& prefs() { return static_cast<engine::Preferences&>(eng().prefs()); }
    void Wait(const std::shared_ptr<HeadServerWebRequest>& r) {
        // Gives up after 6000 polls of 5 ms, about 30 seconds.
        for (int i = 0; i < 6000 && r->keepWaiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(r->keepWaiting());
    }
};

TEST_F(HeadServerWebRequestTest, TheHeadStaysUntilSwitchedThenAlternates) {
    prefs().SetOverride("HeadServer1", "https://one.invalid/");
    prefs().SetOverride("HeadServer2", "https://two.invalid/");
    // Either head may come first, so the checks below compare with this value and not with a fixed
    // address.
    const std::string first = HeadServerWebRequest::serverUrl();
    EXPECT_EQ(HeadServerWebRequest::serverUrl(), first);
    HeadServerWebRequest::SwitchToNextHead();
    EXPECT_NE(HeadServerWebRequest::serverUrl(), first);
    HeadServerWebRequest::SwitchToNextHead();
    EXPECT_EQ(HeadServerWebRequest::serverUrl(), first);
    HeadServerWebRequest::ResetHeadChoice();
    HeadServerWebRequest::SwitchToNextHead();  // before any choice: head 1 without a draw
    EXPECT_EQ(HeadServerWebRequest::serverUrl(), "https://one.invalid/");
}

TEST_F(HeadServerWebRequestTest, ServerListAndTimeFromTheLocalHead) {
    testsupport::PeerProcess head("head_peer.py", {"--game-server", "127.0.0.1:8005"});
    ASSERT_TRUE(head.running());
    const std::string url = "https://127.0.0.1:" + std::to_string(head.port()) + "/";
    // Both heads point at the peer, so the test does not depend on which one is chosen.
    prefs().SetOverride("HeadServer1", url);
    prefs().SetOverride("HeadServer2", url);
    prefs().SetOverride(game::CertificateValidator::kPubKeySetting, head.info()["pubkey"].get<std::string>());
    auto list = HeadServerWebRequest::GetGameServers("user one");
    auto time = HeadServerWebRequest::GetServerTime();
    Wait(list);
    Wait(time);
    ASSERT_FALSE(list->anyException()) << list->exceptionMsg();
    ASSERT_TRUE(list->gameServers() && list->gameServers()->servers);
    ASSERT_EQ(list->gameServers()->servers->size(), 1u);
    const auto& s = list->gameServers()->servers->front();
    EXPECT_EQ(s.addr.value_or(""), "127.0.0.1");
    EXPECT_EQ(s.port, 8005);
    EXPECT_EQ(s.DisplayName(), "Local Server");
    ASSERT_FALSE(time->anyException()) << time->exceptionMsg();
    // The time is in milliseconds: a value in seconds, near 1.7 billion, would fail here.
    EXPECT_GT(time->serverUtcTime(), 1'700'000'000'000LL);
}

}  // namespace
