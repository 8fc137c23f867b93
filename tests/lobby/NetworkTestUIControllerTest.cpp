/*
 * Runs the connection diagnosis from a press of the start button to its last line and checks the
 * text it leaves in the status label. Reachability and name lookup come from fakes installed as
 * engine services, and hosts, address and port come from preference overrides, which a test
 * changes before it calls Run. Run then steps frames until the controller reports that it is done.
 * The tests follow the order of the checks: connectivity, DNS, download, ping.
 */
#include "lobby/NetworkTestUIController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/Ping.h"
#include "engine/net/Reachability.h"
#include "engine/net/Socket.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

using game::NetworkTestUIController;

namespace {

class FixedReachability : public engine::IReachability {
public:
    // The fixture keeps a pointer to this object, so a test can change the value after the service
    // is registered. The LAN default gives the "Connected on wifi network" line.
    engine::NetworkReachability value = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    engine::NetworkReachability Get() override { return value; }
};

class TableResolver : public engine::ISocketFactory {
public:
    std::vector<engine::Endpoint> Resolve(const std::string& host, int port) override {
        if (host == "head.test" || host == "public.test") return {{"127.0.0.1", port, false}};
        if (host == "v6.test") return {{"::1", port, true}};
        // Any name outside the table fails like an unknown host; the test with "nowhere.test"
        // relies on this to reach the socket exception line.
        throw engine::SocketException(engine::SocketError::HostNotFound, "No such host is known");
    }
    std::shared_ptr<engine::ITcpSocket> CreateTcpSocket(bool) override { return nullptr; }
};

class NetworkTestUIControllerTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        eng().SetService<engine::IReachability>(m_reach);
        eng().SetService<engine::ISocketFactory>(std::make_shared<TableResolver>());
        auto& p = eng().prefs();
        p.SetOverride(NetworkTestUIController::kHeadHostSetting, "head.test");
        // Matches what the resolver returns for "head.test", so the DNS check passes unless a test
        // overrides one of the two.
        p.SetOverride(NetworkTestUIController::kHeadAddressSetting, "127.0.0.1");
        p.SetOverride(NetworkTestUIController::kTestHostSetting, "127.0.0.1");
        p.SetOverride(NetworkTestUIController::kPublicHostSetting, "public.test");
        auto* canvas = engine::ui::CreateCanvas("NetworkTest");
        m_start = engine::ui::CreateButton("Start", &canvas->gameObject(), "Start");
        m_text = engine::ui::CreateText("Status", &canvas->gameObject(), "", 12);
        m_dialog = canvas->gameObject().AddComponent<NetworkTestUIController>();
        m_dialog->startButton = engine::Ref<engine::ui::Button>(m_start);
        m_dialog->statusText = engine::Ref<engine::ui::Text>(m_text);
        Step();
    }
    std::string Run(int testPort) {
        eng().prefs().SetOverride(NetworkTestUIController::kTestPortSetting, std::to_string(testPort));
        m_start->Press();
        m_start->Press();  // ignored while running
        // Bounds the wait, so a diagnosis that never finishes fails the check below instead of
        // hanging the run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_dialog->done() && std::chrono::steady_clock::now() < end) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // An ASSERT can't be used here, because it returns without a value and Run returns a
        // string.
        EXPECT_TRUE(m_dialog->done());
        EXPECT_EQ(m_text->text, m_dialog->text());
        return m_dialog->text();
    }
    std::shared_ptr<FixedReachability> m_reach = std::make_shared<FixedReachability>();
    engine::ui::Button* m_start = nullptr;
    engine::ui::Text* m_text = nullptr;
    NetworkTestUIController* m_dialog = nullptr;
};

TEST_F(NetworkTestUIControllerTest, WithoutConnectivityOnlyTheErrorLine) {
    m_reach->value = engine::NetworkReachability::NotReachable;
    // The comparison is exact, so it also proves that no DNS or download line follows; the port is
    // never reached.
    EXPECT_EQ(Run(1), "<color=red>No internet available at all.</color>\nTest is done.\n");
}

TEST_F(NetworkTestUIControllerTest, AGoodTestDownloadEndsTheDiagnosis) {
    testsupport::PeerProcess peer("web_peer.py", {"--role", "nettest"});
    ASSERT_TRUE(peer.running());
    EXPECT_EQ(Run(peer.port()),
              "Connected on wifi network\nChecking DNS...\nYou are using ipv4\nDNS resolution looks good.\n"
              "Testing internet connectivity...\nInternet connection looks good\nTest is done.\n");
}

TEST_F(NetworkTestUIControllerTest, AWrongOrMissingAddressEndsIt) {
    eng().prefs().SetOverride(NetworkTestUIController::kHeadAddressSetting, "127.0.0.9");
    EXPECT_NE(Run(1).find("<color=red>DNS resolves to a wrong result: 127.0.0.1</color>\nTest is done.\n"),
              std::string::npos);
    // The wrong address from above is still set, but the lookup throws before there is a result to
    // compare with it.
    eng().prefs().SetOverride(NetworkTestUIController::kHeadHostSetting, "nowhere.test");
    EXPECT_NE(Run(1).find("<color=red>Socket exception when trying to resolve DNS name.</color>\n"), std::string::npos);
}

TEST_F(NetworkTestUIControllerTest, AFailedDownloadGoesOnToThePing) {
    if (!engine::CanOpenIcmpSocket()) GTEST_SKIP() << "no ICMP socket may be opened here";
    testsupport::PeerProcess peer("web_peer.py", {"--role", "nettest", "--mode", "status500"});
    ASSERT_TRUE(peer.running());
    const std::string text = Run(peer.port());
    // The match stops before the measured time, which differs from run to run.
    EXPECT_NE(text.find("<color=red>Something is wrong.</color>\nPing our server...\n<color=yellow>Ping time: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.rfind("Test is done.\n"), std::string::npos);
}

}  // namespace
