#pragma once
// Perks against the local head server: a head peer per test suite serving a perk configuration and the time
// check, the engine's clock set to the wall clock (so the head's time matches it), the account fetched from
// the peer (its password enciphers the stored perks), and helpers that move the device clock and the head's.
#include <atomic>
#include <fstream>
#include <functional>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/services/AccountManager.h"
#include "core/CertificateValidator.h"
#include "core/perks/FeatureManager.h"
#include "engine/web/HttpClient.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

namespace testsupport {

// The perk configuration of the tests: ids 1 (tier 1), 2 and 6 (tier 2) on offer, 0 always visible,
// 10 deprecated.
inline nlohmann::json TestPerkConfig() {
    auto perk = [](int id, int mins, int cap, int tier, const char* name) {
        return nlohmann::json{{"id", id}, {"mins", mins}, {"cap", cap}, {"upgradeTier", tier},
                              {"head", {{"en", name}}}, {"desc", {{"en", std::string(name) + " helps."}}}};
    };
    nlohmann::json eagle = perk(0, 60, 240, 1, "Eagle Eyes");
    eagle["alwaysVisible"] = true;
    nlohmann::json old = perk(10, 60, 120, 1, "Horse Power");
    old["deprecated"] = true;
    return {{"baseRewardThresholdIncrement", 100},
            {"commercials", {perk(1, 60, 120, 1, "Careful Hands"), perk(2, 90, 180, 2, "Survivor"),
                             perk(6, 120, 240, 2, "Explorer"), eagle, old}}};
}

// The device's UTC clock for tests against a head: the wall clock moved by a shift the test sets, so the head's
// time and the device's agree however fast the frames run.
class ShiftedWallClock : public engine::IClock {
public:
    double MonotonicSeconds() override { return m_real.MonotonicSeconds(); }
    int64_t UtcMillis() override { return (m_frozenAt ? m_frozenAt : m_real.UtcMillis()) + shift; }
    // Holds the UTC clock where it is (for a test that compares two readings of "now"; no head is asked).
    void Freeze() { m_frozenAt = m_real.UtcMillis(); }
    int64_t shift = 0;

private:
    engine::RealClock m_real;
    int64_t m_frozenAt = 0;
};

// A query to a head peer's control path, answered before it returns.
inline void ControlHead(const PeerProcess& peer, const std::string& query) {
    std::atomic<bool> done{false};
    engine::HttpRequestOptions o;
    o.url = "https://127.0.0.1:" + std::to_string(peer.port()) + "/control?" + query;
    o.timeoutMs = 5000;
    auto t = engine::GetHttpClient().Get(o, [&](engine::HttpResponse) { done = true; });
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class PerkTest : public GameTest {
protected:
    static void StartPeer(const nlohmann::json& config, std::vector<std::string> extra = {}) {
        s_dir = std::make_unique<TempDir>();
        {
            std::ofstream f(s_dir->File("perks.json"));
            f << config.dump();
        }
        std::vector<std::string> args = {"--features", s_dir->File("perks.json"), "--record", s_dir->File("head.jsonl")};
        args.insert(args.end(), extra.begin(), extra.end());
        s_peer = new PeerProcess("head_peer.py", args);
    }
    static void StopPeer() {
        delete s_peer;
        s_peer = nullptr;
        s_dir.reset();
    }
    void SetUp() override {
        GameTest::SetUp();
        eng().time().SetClock(&m_clock);
        if (s_peer) {
            Prefs().SetOverride(game::CertificateValidator::kPubKeySetting, s_peer->info()["pubkey"]);
            Prefs().SetOverride("HeadServer1", PeerUrl());
            Prefs().SetOverride("HeadServer2", PeerUrl());
            game::CertificateValidator::Init();
            Control("time_offset_ms=0&check_time=on");
        } else {
            // no head: every time check fails at once, which changes nothing
            Prefs().SetOverride("HeadServer1", "https://127.0.0.1:1/");
            Prefs().SetOverride("HeadServer2", "https://127.0.0.1:1/");
        }
        NewScene();
    }
    engine::Preferences& Prefs() { return static_cast<engine::Preferences&>(eng().prefs()); }
    static std::string PeerUrl() { return "https://127.0.0.1:" + std::to_string(s_peer->port()) + "/"; }
    // Moves the device's clock (the engine's) by this many milliseconds at once.
    void ShiftClock(int64_t ms) { m_clock.shift += ms; }
    // Steps frames with a short real pause until the condition holds (false after a bound: a time check comes
    // every 10 s of frame time, which a loaded machine draws slowly).
    bool Until(const std::function<bool()>& pred, int frames = 6000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        for (int i = 0; i < frames && std::chrono::steady_clock::now() < end; ++i) {
            if (pred()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    game::AccountManager& Account() {
        auto& a = *game::AccountManager::Instance();
        EXPECT_TRUE(Until([&] { return !a.processing(); }));
        return a;
    }
    game::FeatureManager& Perks() {
        game::FeatureManager::CreateIfNotExist();
        auto* f = game::FeatureManager::singleton();
        EXPECT_TRUE(Until([&] { return !f->initializing(); }));
        return *f;
    }
    // The time checks the head has answered so far.
    static int ChecksSeen() {
        int n = 0;
        for (auto& line : ReadJsonLines(s_dir->File("head.jsonl")))
            if (line["query"].value("action", "") == "check_time") ++n;
        return n;
    }
    // Frames (with short real pauses) until the head has answered one more time check, and one frame more.
    bool NextCheck() {
        const int seen = ChecksSeen();
        const bool ok = Until([&] { return ChecksSeen() > seen; });
        Until([] { return false; }, 20);
        return ok;
    }
    static void Control(const std::string& query) { ControlHead(*s_peer, query); }

    ShiftedWallClock m_clock;
    static inline PeerProcess* s_peer = nullptr;
    static inline std::unique_ptr<TempDir> s_dir;
};

}  // namespace testsupport
