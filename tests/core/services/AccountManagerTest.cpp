/*
 * Checks how the account is set up: a login id from the channel is hashed into a user id, which is
 * sent to a head server that issues the password and the game configuration. The peer is a
 * separate process shared by the tests, reached over https with its public key pinned, and it
 * records each request so that the issued password can be compared. Head addresses, key and login
 * id are settings that must be written before the account object is created. Further tests cover a
 * changed login, an id kept per installation, and the failure of both heads. Log output is
 * examined as well, since the login id and the password must not appear in it.
 */
#include "core/services/AccountManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/CertificateValidator.h"
#include "core/Guid.h"
#include "engine/Log.h"
#include "core/services/HeadServerWebRequest.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"

using game::AccountManager;

namespace {

class AccountManagerTest : public testsupport::GameTest {
protected:
    // The directory is made first because the peer writes its record into it; the teardown ends
    // the peer before removing the directory for the same reason.
    static void SetUpTestSuite() {
        s_record = std::make_unique<testsupport::TempDir>();
        s_peer = new testsupport::PeerProcess("head_peer.py", {"--record", s_record->File("head.jsonl")});
    }
    static void TearDownTestSuite() {
        delete s_peer;
        s_peer = nullptr;
        s_record.reset();
    }
    engine::Preferences& prefs() { return static_cast<engine::Preferences&>(eng().prefs()); }
    // Pins the public key the running peer reports about itself, without which requests to it are
    // refused.
    void PinPeer() { prefs().SetOverride(game::CertificateValidator::kPubKeySetting, s_peer->info()["pubkey"]); }
    void HeadsAt(const std::string& a, const std::string& b) {
        prefs().SetOverride("HeadServer1", a);
        prefs().SetOverride("HeadServer2", b);
    }
    std::string PeerUrl() { return "https://127.0.0.1:" + std::to_string(s_peer->port()) + "/"; }
    // Creates the account in a new scene and steps until it has finished. The first step is taken
    // in any case, because processing may not have begun yet. The sleep gives the peer real time
    // to answer: 6000 rounds of 2 ms allow at least 12 seconds before the expectation fails.
    AccountManager& RunAccount() {
        NewScene();
        auto& a = *AccountManager::Instance();
        for (int i = 0; i < 6000 && (a.processing() || i == 0); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(a.processing());
        return a;
    }
    static inline testsupport::PeerProcess* s_peer = nullptr;
    static inline std::unique_ptr<testsupport::TempDir> s_record;
};

// Expected ids computed separately (Python's hashlib over the channel name followed by the login id).
TEST(AccountUserUidTest, DerivedFromChannelAndLoginAsUpperCaseMd5) {
    // The hash covers the two texts joined without a separator, and an empty channel is accepted,
    // leaving the login id alone to be hashed.
    struct Row {
        const char* channel;
        const char* loginId;
        const char* uid;
    } rows[] = {
        {"official", "abc", "specialAndroid-D11781BB6F71F63F8B0C535D9697570E"},
        {"official", "login-1", "specialAndroid-3674166F76B84C703DD0419829C3DF75"},
        {"", "x", "specialAndroid-9DD4E461268C8034F5C8564E155C67A6"},
        {"steam", "76561198000000000", "specialAndroid-4B67D9D1E10584E86259057C03E67A6F"},
    };
    for (const auto& r : rows) EXPECT_EQ(AccountManager::DeriveUserUid(r.channel, r.loginId), r.uid) << r.loginId;
}

TEST_F(AccountManagerTest, ObtainsTheAccountFromTheHeadServer) {
    ASSERT_TRUE(s_peer->running());
    PinPeer();
    HeadsAt(PeerUrl(), PeerUrl());
    prefs().SetOverride("DesktopLoginId", "login-1");
    engine::LogCapture log;
    auto& a = RunAccount();
    // the channel's login id is the device's id followed by its phone number, "null" on the desktop
    const std::string expectedUid = "specialAndroid-" + game::Md5UpperHex("officiallogin-1null");
    ASSERT_TRUE(a.userUid());
    EXPECT_EQ(*a.userUid(), expectedUid);
    // 15 is the length of the prefix with its hyphen, and 32 that of an MD5 in hexadecimal.
    EXPECT_EQ(expectedUid.size(), 15u + 32u);
    EXPECT_EQ(eng().prefs().GetString("UserUid"), expectedUid);
    ASSERT_TRUE(a.userPwd());
    ASSERT_TRUE(a.gameConfig());
    EXPECT_EQ(a.gameConfig()->features.baseRewardThresholdIncrement, 100);
    EXPECT_TRUE(log.Contains("  Channel: official"));
    // the raw login id holds the device's identifier and never reaches the log
    EXPECT_TRUE(log.Contains("  RawUUID: (present)"));
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find("login-1"), std::string::npos) << l.text;
    // the password issued for that id is the one the account holds, and no log line carries it
    std::string issued;
    // Each recorded line holds a request's query and what was issued for it. Lines for other users
    // or without a password are skipped, and the last match counts.
    for (auto& line : testsupport::ReadJsonLines(s_record->File("head.jsonl")))
        if (line["query"].value("user_id", "") == expectedUid && line["issued"].is_string()) issued = line["issued"];
    EXPECT_EQ(issued, *a.userPwd());
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find(*a.userPwd()), std::string::npos) << l.text;
}

TEST_F(AccountManagerTest, AChangedLoginReplacesTheStoredIdWithWarnings) {
    PinPeer();
    HeadsAt(PeerUrl(), PeerUrl());
    // An id from an earlier run has to be stored before the account starts, or there would be
    // nothing to compare the new one with.
    eng().prefs().SetString("UserUid", "specialAndroid-OLD");
    prefs().SetOverride("DesktopLoginId", "login-2");
    engine::LogCapture log;
    auto& a = RunAccount();
    EXPECT_EQ(*a.userUid(), "specialAndroid-" + game::Md5UpperHex("officiallogin-2null"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "UserUID changed."));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "  Old UUID is specialAndroid-OLD"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "  New UUID is specialAndroid-"));
}

TEST_F(AccountManagerTest, TheDesktopLoginIsStablePerInstallation) {
    PinPeer();
    HeadsAt(PeerUrl(), PeerUrl());
    auto& a = RunAccount();
    const auto first = *a.userUid();
    // No login id was set, so the run made one and stored it. It is stored without the phone
    // number; the "null" is added only for the hash.
    const auto loginId = eng().prefs().GetString("DesktopLoginId");
    EXPECT_EQ(loginId.size(), 36u);
    EXPECT_EQ(first, AccountManager::DeriveUserUid("official", loginId + "null"));
}

TEST_F(AccountManagerTest, EveryHeadFailingEndsWithoutAnAccount) {
    // The two rows fail at different stages. The first pins the right key but addresses port 1,
    // where no peer listens, so the connection fails. The second reaches the peer but pins "00",
    // which does not match its key.
    struct Row {
        bool pinned;
        const char* fragment;
    } rows[] = {{true, "head server request failed: "}, {false, "pinned"}};
    for (auto& row : rows) {
        // Both rows run in one test, so state kept for the whole process must be cleared before
        // the second starts.
        game::ResetProcessWideState();
        if (row.pinned)
            HeadsAt("https://127.0.0.1:1/", "https://127.0.0.1:1/");
        else
            HeadsAt(PeerUrl(), PeerUrl());
        prefs().SetOverride(game::CertificateValidator::kPubKeySetting,
                            row.pinned ? s_peer->info()["pubkey"].get<std::string>() : std::string("00"));
        engine::LogCapture log;
        auto& a = RunAccount();
        EXPECT_FALSE(a.userPwd());
        size_t failures = 0;
        for (auto& l : log.lines())
            if (l.text.rfind("head server request failed: ", 0) == 0) ++failures;
        // Two heads are configured and each is tried once, hence two failure lines per row, even
        // though both addresses are the same.
        EXPECT_EQ(failures, 2u);
        EXPECT_TRUE(log.Contains(row.fragment));
        // Removing the account object makes the next row create a new one instead of finding this
        // finished one.
        for (auto* m : eng().FindObjectsOfType<AccountManager>(true)) engine::GameObject::DestroyImmediate(&m->gameObject());
    }
}

}  // namespace
