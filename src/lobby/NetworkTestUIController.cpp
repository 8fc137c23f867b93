/*
 * Runs a network diagnosis as one coroutine and shows its findings step by step. A click on the
 * start button empties the text and starts RunTest, which checks reachability, then name
 * resolution, then a small download, and goes on to pings only when that download does not
 * succeed. Findings pass through Error, Warning or Info into Add, which appends to m_text and
 * redraws all of it. Each way out of RunTest calls SetDone first, because m_done is what lets the
 * next click start a run.
 */
#include "lobby/NetworkTestUIController.h"

#include <arpa/inet.h>

#include <nlohmann/json.hpp>

#include "core/CultureManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/net/Ping.h"
#include "engine/net/Reachability.h"
#include "engine/net/Socket.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lobby/NetworkUtils.h"
#include "lobby/WebDownload.h"

namespace game {

namespace {

std::string Setting(const char* key, const char* def) { return engine::Engine::Current().prefs().GetString(key, def); }

// The first address of a synchronous lookup; throws what the resolver throws.
std::optional<engine::Endpoint> ResolveFirst(const std::string& host) {
    auto list = engine::GetSocketFactory().Resolve(host, 0);
    if (list.empty()) return std::nullopt;
    return list.front();
}

}  // namespace

void NetworkTestUIController::Start() {
    if (auto* b = startButton.get()) m_startSub = b->onClick().Subscribe([this] { OnStartClicked(); });
    if (auto* b = cancelButton.get())
        m_cancelSub = b->onClick().Subscribe([this] { engine::GameObject::Destroy(&gameObject()); });
}

void NetworkTestUIController::OnStartClicked() {
    // m_done starts out true, so the first click passes. Clicks during a run are dropped, which
    // keeps two runs from mixing their lines in m_text.
    if (!m_done) return;
    if (auto* t = statusText.get()) t->text.clear();
    m_text.clear();
    // Must come before StartRoutine: if the run ended early inside that call, clearing the flag
    // afterwards would undo its SetDone and block further clicks.
    m_done = false;
    StartRoutine(RunTest());
}

// Shows a passing line below the findings without storing it in m_text, so the next Add overwrites
// it.
void NetworkTestUIController::ShowDoing(const std::string& text) {
    if (auto* t = statusText.get()) t->text = m_text + "\n" + text;
}

void NetworkTestUIController::Add(const std::string& line) {
    m_text += line;
    if (auto* t = statusText.get()) t->text = m_text;
}
void NetworkTestUIController::Error(const std::string& m) { Add("<color=red>" + m + "</color>\n"); }
void NetworkTestUIController::Warning(const std::string& m) { Add("<color=yellow>" + m + "</color>\n"); }
void NetworkTestUIController::Info(const std::string& m) { Add(m + "\n"); }

void NetworkTestUIController::SetDone() {
    m_done = true;
    Info("Test is done.");
}

engine::Routine NetworkTestUIController::PingWithin(std::string address, int* result) {
    *result = -1;
    auto ping = engine::GetPinger().Ping(address, int(kPingWaitSeconds * 1000));
    auto& time = engine::Engine::Current().time();
    const double end = time.unscaledTime() + kPingWaitSeconds;
    // Ends on the pinger's done flag or after 4 seconds of unscaled time, whichever comes first.
    // If the flag is still unset then, *result keeps the -1 set at the top.
    co_await engine::Until([p = ping.get(), &time, end] { return p->done.load() || time.unscaledTime() >= end; });
    if (ping->done.load()) *result = ping->timeMs.load();
}

engine::Routine NetworkTestUIController::RunTest() {
    // 1. connectivity
    switch (engine::InternetReachability()) {
        case engine::NetworkReachability::NotReachable:
            Error("No internet available at all.");
            SetDone();
            co_return;
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            Info("Connected on cellular network");
            break;
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            Info("Connected on wifi network");
            break;
    }
    // 2. the head server's name
    Info("Checking DNS...");
    const std::string headHost = Setting(kHeadHostSetting, "head-1.hearthgrid.invalid");
    const std::string expected = Setting(kHeadAddressSetting, "");
    std::optional<engine::Endpoint> found;
    try {
        found = ResolveFirst(headHost);
    } catch (const engine::SocketException&) {
        Error("Socket exception when trying to resolve DNS name.");
        SetDone();
        co_return;
    } catch (...) {
        Error("Unknown DNS resultion failure.");
        SetDone();
        co_return;
    }
    if (!found) {
        Error("Fail to resolve DNS name.");
        SetDone();
        co_return;
    }
    // Only an IPv4 answer is compared with the expected address, which is parsed as dotted IPv4.
    // An IPv6 answer goes straight on to the download.
    if (!found->v6) {
        Info("You are using ipv4");
        unsigned char a[4], b[4];
        if (::inet_pton(AF_INET, expected.c_str(), b) != 1) {
            Error("Fail to parse ip address!");
            SetDone();
            co_return;
        }
        ::inet_pton(AF_INET, found->address.c_str(), a);
        if (std::equal(a, a + 4, b)) {
            Info("DNS resolution looks good.");
        } else {
            Error("DNS resolves to a wrong result: " + found->address);
            SetDone();
            co_return;
        }
    } else {
        Info("You are using ipv6");
    }
    // 3. a test download
    Info("Testing internet connectivity...");
    const std::string url = "http://" + Setting(kTestHostSetting, "test.hearthgrid.invalid") + ":" +
                            std::to_string(engine::Engine::Current().prefs().GetInt(kTestPortSetting, kTestPort)) +
                            "/test.json";
    auto download = WebDownload::Start(url);
    auto pending = [download] { return download->keepWaiting(); };
    co_await engine::While(pending);
    engine::LogInfo("response from server: " + download->text());
    bool good = false;
    if (!download->error()) {
        // With exceptions turned off, malformed text gives a discarded value that is not an
        // object, so good stays false. The checks run left to right, so get<bool> is reached only
        // for a real boolean: {"success":"true"} fails at is_boolean.
        auto j = nlohmann::json::parse(download->text(), nullptr, false);
        good = j.is_object() && j.contains("success") && j["success"].is_boolean() && j["success"].get<bool>();
    }
    if (good) {
        Info("Internet connection looks good");
        SetDone();
        co_return;
    }
    Error("Something is wrong.");
    // 4. ping the head server
    Info("Ping our server...");
    int ms = -1;
    co_await PingWithin(expected, &ms);
    // The bound matches the 4-second wait in PingWithin. A time of 120 is reported and ends the
    // test, while -1 (not done in time) moves on to the public host.
    if (ms >= 0 && ms < 4000) {
        Warning(CultureManager::Format(std::string("Ping time: {0}"), {std::to_string(ms)}));
        SetDone();
        co_return;
    }
    // 5. a well-known public host
    Error("Cannot connect to our server. Try google...");
    std::optional<engine::Endpoint> pub;
    // A resolver exception is turned into an empty result, so it shares the branch below with a
    // lookup that found no address.
    try {
        pub = ResolveFirst(Setting(kPublicHostSetting, "www.example.com"));
    } catch (...) {
        pub.reset();
    }
    if (!pub) {
        Error("Fail to resolve DNS name.");
        SetDone();
        co_return;
    }
    co_await PingWithin(pub->address, &ms);
    if (ms < 0 || ms >= 4000)
        Error("Timeout. Looks like you don't have access to internet.");
    else
        Warning(CultureManager::Format(std::string("Ping time: {0}"), {std::to_string(ms)}));
    SetDone();
}

}  // namespace game
