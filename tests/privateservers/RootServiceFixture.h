#pragma once
// Private-server tests against the local root service (tools/peers/root_peer.py): the service with a script of
// answers, its key pinned and its address as the root, a fixed account for the requests, and its query record.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/CertificateValidator.h"
#include "engine/Engine.h"
#include "privateservers/PrivateServerManager.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

namespace testsupport {

class RootPeer {
public:
    static constexpr const char* kUid = "user-1";
    // Holds every character a query must carry escaped.
    static constexpr const char* kPassword = "p&w=1+2%3 x?";

    RootPeer() { game::PrivateServerManager::SetAccountOverride(std::make_pair(std::string(kUid), std::string(kPassword))); }
    ~RootPeer() {
        m_peer.reset();
        game::PrivateServerManager::SetAccountOverride(std::nullopt);
    }

    // Starts the service with a script of answers (a JSON list) and extra arguments, and points the client at it
    // (its key pinned as the first key, or as the second beside a head's).
    void Start(engine::Engine& eng, const std::string& script = "[]", std::vector<std::string> extra = {},
               bool pinAsSecondKey = false) {
        std::ofstream(m_dir.File("script.json")) << script;
        std::vector<std::string> args = {"--record", m_dir.File("root.jsonl"), "--script", m_dir.File("script.json"),
                                         "--password", kPassword, "--game-server", "127.0.0.1:7", "--server-version",
                                         "3.1.0", "--prepare-seconds", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        m_peer = std::make_unique<PeerProcess>("root_peer.py", args);
        ASSERT_TRUE(m_peer->running());
        auto& prefs = eng.prefs();
        prefs.SetOverride(game::PrivateServerManager::kRootSetting, url());
        const std::string key = m_peer->info()["pubkey"].get<std::string>();
        if (pinAsSecondKey) {
            prefs.SetOverride(game::CertificateValidator::kMainKeySetting, key);
        } else {
            prefs.SetOverride(game::CertificateValidator::kPubKeySetting, key);
            prefs.SetOverride(game::CertificateValidator::kMainKeySetting, "00");
        }
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_peer->port()); }
    std::string secondUrl() const { return "https://127.0.0.1:" + std::to_string(m_peer->info()["port2"].get<int>()); }
    // The queries the service received so far (of one path, when given: "ActivatePrivateServer").
    std::vector<nlohmann::json> Queries(const std::string& path = "") const {
        std::vector<nlohmann::json> out;
        for (auto& q : ReadJsonLines(m_dir.File("root.jsonl")))
            if (path.empty() || q["path"] == "/" + path + "/") out.push_back(q);
        return out;
    }

private:
    TempDir m_dir;
    std::unique_ptr<PeerProcess> m_peer;
};

// Frames until pred holds, with real time passing between them (bound in seconds of real time).
inline bool StepUntil(const std::function<void()>& step, const std::function<bool()>& pred, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class RootServiceTest : public GameTest {
protected:
    static constexpr const char* kUid = RootPeer::kUid;
    static constexpr const char* kPassword = RootPeer::kPassword;

    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        m_root = std::make_unique<RootPeer>();
    }
    void TearDown() override {
        m_root.reset();
        GameTest::TearDown();
    }
    void StartRoot(const std::string& script = "[]", std::vector<std::string> extra = {}) {
        m_root->Start(eng(), script, std::move(extra));
    }
    std::string rootUrl() const { return m_root->url(); }
    std::string secondUrl() const { return m_root->secondUrl(); }
    std::vector<nlohmann::json> Queries(const std::string& path = "") { return m_root->Queries(path); }

    game::PrivateServerManager& Manager() {
        game::PrivateServerManager::CreateIfNotExist();
        return *game::PrivateServerManager::singleton();
    }
    bool Until(const std::function<bool()>& pred, double seconds = 20) {
        return StepUntil([this] { Step(); }, pred, seconds);
    }
    // Syncs the profile once (the service's default servers: a solo one at index 0, a shared one at index 1).
    void SyncProfile() {
        bool done = false;
        Manager().RetrieveOwnedPrivateServers([&](game::EPrivateServerRequestResult, std::optional<game::UserProfile>) { done = true; });
        ASSERT_TRUE(Until([&] { return done; }));
        ASSERT_TRUE(Manager().firstSyncWithServerDone());
    }

    std::unique_ptr<RootPeer> m_root;
};

}  // namespace testsupport
