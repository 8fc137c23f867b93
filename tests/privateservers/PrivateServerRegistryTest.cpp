// The registry of private servers: its stored form, the profile merge, validity, friend invitations, and the
// game-option members (live and pending overrides).
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "privateservers/PrivateServerManager.h"
#include "support/GameFixture.h"

using game::PrivateServerManager;
using game::PrivateServerSettings;
using game::PrivateServerStatic;
using Add = PrivateServerManager::EAddFriendPrivateServerResult;

namespace {

// Expiry times are offsets from this value, so kNow + 60 appears in the stored text as 1790000060.
// The validity cases also rely on it, since they test the exact second of expiry.
constexpr int64_t kNow = 1'790'000'000;  // the test clock's start, in seconds

// Tests here drive the manager directly and then look at two places: the records it holds and the
// text it wrote to the preferences. No request is sent; profiles and invitations are built by hand
// below.
class PrivateServerRegistryTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
    }
    // Creates the manager on demand and returns the shared one, so a test may call this for step
    // after step and go on with the same registry.
    PrivateServerManager& Manager() {
        PrivateServerManager::CreateIfNotExist();
        return *PrivateServerManager::singleton();
    }
    std::string Stored() { return eng().prefs().GetString(PrivateServerManager::kJsonDataTag, "<none>"); }
    static game::UserProfile Profile(std::vector<game::PrivateServerSpecs> servers) {
        game::UserProfile p;
        p.servers = std::move(servers);
        return p;
    }
    // The defaults pass the checks of AddFriendPrivateServer: an id, a signature and the type
    // "independent_2". A test spoils one field at a time, so a refusal can be traced to that
    // field.
    static PrivateServerStatic Invitation(const std::string& id, const std::string& type = "independent_2",
                                          const std::string& code = "c1") {
        PrivateServerStatic s;
        s.serverId = id;
        s.ownerUid = "owner";
        s.privateType = type;
        s.loginCode = code;
        s.serverName = "TmFtZQ==";
        s.signature = "sig";
        s.expireTime = kNow + 100;
        return s;
    }
};

TEST_F(PrivateServerRegistryTest, AProfileMergeMakesSortedOwnRecordsAndStoresTheirExactForm) {
    auto& m = Manager();
    // The fields are type, index, expiry, signature and login code. Index 2 is listed before index
    // 0 on purpose: the order checked below can then only come from sorting by index.
    m.UpdateFromProfile(Profile({{"independent_2", 2, kNow + 60, "s2", ""}, {"independent_1", 0, kNow + 60, "s0", "c0"}}));
    ASSERT_EQ(m.ownServers().size(), 2u);
    EXPECT_EQ(m.ownServers()[0]->stat1c.index, 0);
    EXPECT_EQ(m.ownServers()[1]->stat1c.index, 2);
    // A profile brings neither server id nor name, so a record made from it alone is not complete
    // yet.
    EXPECT_FALSE(m.ownServers()[0]->isComplete());
    // The whole text is compared, so the order of the fields, the compact spacing and the empty
    // strings written for unknown values are all part of the stored form. A renamed or moved field
    // fails here.
    EXPECT_EQ(Stored(),
              "{\"ownServers\":[{\"stat1c\":{\"serverId\":\"\",\"ownerUid\":\"\",\"privateType\":\"independent_1\","
              "\"loginCode\":\"c0\",\"serverName\":\"\",\"index\":0,\"expireTime\":1790000060,\"signature\":\"s0\"}},"
              "{\"stat1c\":{\"serverId\":\"\",\"ownerUid\":\"\",\"privateType\":\"independent_2\",\"loginCode\":\"\","
              "\"serverName\":\"\",\"index\":2,\"expireTime\":1790000060,\"signature\":\"s2\"}}],"
              "\"otherServers\":[],\"ownSettings\":[]}");

    // A second profile updates by index and keeps id and name; a record the profile no longer lists stays.
    auto first = m.ownServers()[0];
    // A copy is edited and handed back; UpdateServerStatic writes it into the existing record, so
    // "first" still points to the entry in the list.
    auto named = first->stat1c;
    named.serverId = "srv-0";
    named.serverName = "TmFtZQ==";
    m.UpdateServerStatic(first, named);
    // Only index 0 is listed now, yet two records remain. The pointer comparison shows that the
    // merge changes the record in place, so whoever holds it sees the new signature and expiry.
    m.UpdateFromProfile(Profile({{"independent_1", 0, kNow + 999, "s0-new", "c0"}}));
    ASSERT_EQ(m.ownServers().size(), 2u);
    EXPECT_EQ(m.ownServers()[0], first);
    EXPECT_EQ(first->stat1c.serverId, "srv-0");
    EXPECT_EQ(first->stat1c.serverName, "TmFtZQ==");
    EXPECT_EQ(first->stat1c.signature, "s0-new");
    EXPECT_EQ(first->stat1c.expireTime, kNow + 999);

    // An absent profile or list stores nothing.
    eng().prefs().DeleteKey(PrivateServerManager::kJsonDataTag);
    m.UpdateFromProfile(std::nullopt);
    m.UpdateFromProfile(game::UserProfile{});
    EXPECT_EQ(Stored(), "<none>");
}

TEST_F(PrivateServerRegistryTest, TheStoredRegistryReadsBackWithFreshLiveParts) {
    {
        auto& m = Manager();
        m.UpdateFromProfile(Profile({{"independent_2", 1, kNow + 60, "s1", "c1"}}));
        ASSERT_EQ(m.AddFriendPrivateServer(Invitation("friend-1")), Add::Success);
        // These live values are set only to be lost: after the load the state must be Unknown and
        // the hash empty, because the live part is not in the stored form.
        m.ownServers()[0]->dynamic->online = game::EPrivateServerOnline::Online;
        m.ownServers()[0]->dynamic->loginHash = "h";
    }
    const std::string stored = Stored();
    NewScene("again");
    // The singleton is used here without CreateIfNotExist, so the manager has to exist after the
    // scene change. The load replaces its lists and does not append: one own and one friend record
    // come back, not two of each.
    PrivateServerManager::singleton()->LoadServersFromDisk();
    auto& m = *PrivateServerManager::singleton();
    ASSERT_EQ(m.ownServers().size(), 1u);
    ASSERT_EQ(m.friendServers().size(), 1u);
    EXPECT_EQ(m.friendServers()[0]->stat1c, Invitation("friend-1"));
    EXPECT_EQ(m.ownServers()[0]->dynamic->online, game::EPrivateServerOnline::Unknown);
    EXPECT_TRUE(m.ownServers()[0]->dynamic->loginHash.empty());
    // "friend-1" is in the friend list, but this lookup returns nothing for it after a load. It is
    // not a search of the registry's records as FindServerInfo is.
    EXPECT_FALSE(m.FindGameServerInfo("friend-1"));
    EXPECT_EQ(stored.find("\"dynamic\""), std::string::npos);
}

TEST_F(PrivateServerRegistryTest, ABrokenStoredTextIsAnEmptyRegistryWithoutAnyLog) {
    // Five ways to be unreadable: empty, no JSON at all, an array where an object is needed, a
    // number where a list is needed, and a text that is cut off.
    for (const char* text : {"", "garbage", "[1,2]", "{\"ownServers\": 5}", "{\"ownServers\": [{\"stat1c\": 7"}) {
        eng().prefs().SetString(PrivateServerManager::kJsonDataTag, text);
        engine::LogCapture log;
        Manager().LoadServersFromDisk();
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << text;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << text;
        EXPECT_FALSE(Manager().hasAnyValidPrivateServer()) << text;
        EXPECT_FALSE(Manager().FindServerInfo("")) << text;
        EXPECT_EQ(Stored(), text) << "nothing written back";
    }
}

TEST_F(PrivateServerRegistryTest, ValidityCountsOwnServersUntilTheirExpirySecond) {
    struct Case {
        int64_t expire;
        const char* type;
        const char* signature;
        // "valid" accepts either type, "validFriendType" only "independent_2". Both need a
        // signature and an expiry not before the current second: kNow still counts, kNow - 1 does
        // not.
        bool valid, validFriendType;
    } cases[] = {
        {kNow - 1, "independent_2", "s", false, false},
        {kNow, "independent_2", "s", true, true},
        {kNow + 60, "independent_2", "s", true, true},
        {kNow + 60, "independent_1", "s", true, false},
        {kNow + 60, "independent_2", "", false, false},
    };
    for (auto& c : cases) {
        // The cases all use index 0, and a merge updates a record by its index. Clearing the text
        // and loading it keeps a case from building on the record of the one before.
        eng().prefs().DeleteKey(PrivateServerManager::kJsonDataTag);
        Manager().LoadServersFromDisk();
        Manager().UpdateFromProfile(Profile({{c.type, 0, c.expire, c.signature, ""}}));
        EXPECT_EQ(Manager().hasAnyValidPrivateServer(), c.valid) << c.expire << c.type;
        EXPECT_EQ(Manager().hasAnyValidNormalFriendServer(), c.validFriendType) << c.expire << c.type;
    }
    // Friend servers never count.
    eng().prefs().DeleteKey(PrivateServerManager::kJsonDataTag);
    Manager().LoadServersFromDisk();
    // This invitation is signed, of type "independent_2" and runs until kNow + 100, so as an own
    // server it would count. Being in the friend list is the only reason for the result below.
    ASSERT_EQ(Manager().AddFriendPrivateServer(Invitation("f")), Add::Success);
    EXPECT_FALSE(Manager().hasAnyValidPrivateServer());
}

TEST_F(PrivateServerRegistryTest, FriendInvitations) {
    auto& m = Manager();
    m.UpdateFromProfile(Profile({{"independent_2", 0, kNow + 60, "s", "c"}}));
    auto own = m.ownServers()[0];
    // The profile gives no server id, and the check for one's own server compares ids, so the
    // record needs one before "own-1" can be recognised.
    auto withId = own->stat1c;
    withId.serverId = "own-1";
    m.UpdateServerStatic(own, withId);

    auto noSignature = Invitation("f1");
    noSignature.signature.clear();
    engine::LogCapture log;
    EXPECT_EQ(m.AddFriendPrivateServer(noSignature), Add::Failure_InvalidParam);
    // The type "independent_1" would be refused as not eligible by itself. Getting
    // Failure_OwnServer shows that the check for an own server comes before the check of the type.
    EXPECT_EQ(m.AddFriendPrivateServer(Invitation("own-1", "independent_1")), Add::Failure_OwnServer);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Try to add one's own private server as a friend server. Ignore."));
    // The type is compared exactly, including case: "Independent_2" is refused just like an
    // unknown or empty one.
    for (const char* type : {"independent_1", "Independent_2", "unknown", ""}) {
        EXPECT_EQ(m.AddFriendPrivateServer(Invitation("f1", type)), Add::Failure_NotEligible) << type;
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot accept this link."));
    EXPECT_TRUE(m.friendServers().empty());

    EXPECT_EQ(m.AddFriendPrivateServer(Invitation("f1")), Add::Success);
    EXPECT_EQ(m.AddFriendPrivateServer(Invitation("f2")), Add::Success);
    // Id and login code are those of the stored record and only the name differs. That counts as
    // already added, and the stored name is not touched.
    auto again = Invitation("f1");
    again.serverName = "T3RoZXI=";
    EXPECT_EQ(m.AddFriendPrivateServer(again), Add::Failure_AlreadyAdded);
    ASSERT_EQ(m.friendServers().size(), 2u);
    EXPECT_EQ(m.friendServers()[0]->stat1c.serverName, "TmFtZQ==");

    // A new login code replaces the record in place with a new live part.
    auto first = m.friendServers()[0];
    // Marking the old live part makes its replacement visible: the record pointer stays the same
    // while the state falls back to Unknown. A pointer to the dynamic part must therefore not be
    // kept across a new invitation.
    first->dynamic->online = game::EPrivateServerOnline::Online;
    EXPECT_EQ(m.AddFriendPrivateServer(Invitation("f1", "independent_2", "c2")), Add::Success);
    ASSERT_EQ(m.friendServers().size(), 2u);
    EXPECT_EQ(m.friendServers()[0], first);
    EXPECT_EQ(first->stat1c.loginCode, "c2");
    EXPECT_EQ(first->dynamic->online, game::EPrivateServerOnline::Unknown);

    // FindServerInfo searches both lists, while IsOwnServer answers for the own list only.
    EXPECT_EQ(m.FindServerInfo("own-1"), own);
    EXPECT_EQ(m.FindServerInfo("f2"), m.friendServers()[1]);
    EXPECT_TRUE(m.IsOwnServer("own-1"));
    EXPECT_FALSE(m.IsOwnServer("f2"));

    // Removal stores only when something was removed.
    eng().prefs().DeleteKey(PrivateServerManager::kJsonDataTag);
    m.RemoveFriendServer("nobody");
    EXPECT_EQ(Stored(), "<none>");
    m.RemoveFriendServer("f1");
    EXPECT_EQ(m.friendServers().size(), 1u);
    EXPECT_NE(Stored(), "<none>");

    // A record that is not in a list is changed but not stored.
    eng().prefs().DeleteKey(PrivateServerManager::kJsonDataTag);
    // Cleared so that the missing save message below is judged from this one update.
    log.Clear();
    auto loose = std::make_shared<game::PrivateServerInfo>();
    m.UpdateServerStatic(loose, Invitation("x"));
    EXPECT_EQ(loose->stat1c.serverId, "x");
    EXPECT_EQ(Stored(), "<none>");
    EXPECT_FALSE(log.Contains("Update Private Server Static Info. Save to disk."));
}

TEST_F(PrivateServerRegistryTest, ThePreferenceFileIsReadableByTheUserOnly) {
    testsupport::TempDir dir;
    auto config = engine::EngineConfig::Test();
    config.dataDir = dir.path();
    // The first engine is destroyed before the second is built. With the assignment alone, the new
    // engine would be constructed while the old one still lived.
    m_engine.reset();
    m_engine = std::make_unique<engine::Engine>(config);
    NewScene();
    Manager().UpdateFromProfile(Profile({{"independent_2", 0, kNow + 60, "s", "secret-code"}}));
    const std::string path = eng().prefs().filePath();
    ASSERT_FALSE(path.empty());
    namespace fs = std::filesystem;
    const auto perms = fs::status(path).permissions();
    // The mask covers read, write and execute for group and others. Mode 0600 leaves nothing,
    // while 0640 would leave the group's read bit and fail. The file holds login codes, so this
    // matters.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// ---- game options

TEST(PrivateServerSettingsArithmetic, AddSubAndTheEnumerations) {
    // The six numbers are h, m, d, p, s and e in that order, as ToJson below shows. In a set of
    // overrides, 0 means that the option is left alone.
    const PrivateServerSettings live{1, 2, 1, 1, 1, 1};
    // Adding replaces and does not sum: h is 1 in the live set and 3 in the override, and the
    // result is 3. The zeros let the live values through. Without a live set the overrides are
    // returned as given.
    EXPECT_EQ(PrivateServerSettings::CreateByAdd(live, PrivateServerSettings{3, 0, 0, 0, 0, 0}),
              (PrivateServerSettings{3, 2, 1, 1, 1, 1}));
    EXPECT_EQ(PrivateServerSettings::CreateByAdd(std::nullopt, PrivateServerSettings{0, 3, 0, 0, 0, 0}),
              (PrivateServerSettings{0, 3, 0, 0, 0, 0}));
    // Subtracting keeps the wanted value where it differs from the live one and puts 0 where they
    // agree: h 3 against 1 gives 3, m 2 against 2 gives 0. With no live set there is nothing to
    // compare, so the first operand comes back whole.
    EXPECT_EQ(PrivateServerSettings::CreateBySub(PrivateServerSettings{3, 2, 1, 1, 1, 1}, live),
              (PrivateServerSettings{3, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(PrivateServerSettings::CreateBySub(live, live).isAllZero());
    EXPECT_EQ(PrivateServerSettings::CreateBySub(live, std::nullopt), live);
    EXPECT_FALSE(PrivateServerSettings::Equals(live, std::nullopt));
    // A number outside an enumeration reads as NoChange, so an unknown value from elsewhere does
    // not turn into some other option.
    PrivateServerSettings odd{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(odd.hungerRate(), PrivateServerSettings::EHungerRate::NoChange);
    EXPECT_EQ(odd.playMode(), PrivateServerSettings::EPlayMode::NoChange);
    EXPECT_EQ((PrivateServerSettings{0, 0, 0, 4, 0, 0}).playMode(), PrivateServerSettings::EPlayMode::AllTheWayToEast_TwoTeams);
    EXPECT_EQ((PrivateServerSettings{3, 2, 1, 4, 1, 2}).ToJson(), "{\"h\":3,\"m\":2,\"d\":1,\"p\":4,\"s\":1,\"e\":2}");
    // Members missing from the text are read as 0.
    EXPECT_EQ(*PrivateServerSettings::Parse("{\"d\":4}"), (PrivateServerSettings{0, 0, 4, 0, 0, 0}));
}

TEST_F(PrivateServerRegistryTest, PendingOverridesFollowTheOwnersChoicesAndTheServersReports) {
    auto& m = Manager();
    m.UpdateFromProfile(Profile({{"independent_2", 0, kNow + 60, "s", "c"}}));
    auto r = m.ownServers()[0];
    // Without a server id there are no options at all.
    m.SetExpectedServerSettings(r, PrivateServerSettings{3, 0, 0, 0, 0, 0});
    // The second argument asks for creation, and an empty id still gets nothing. Records without
    // an id would otherwise share one entry.
    EXPECT_FALSE(m.GetOrCreateOwnServerSettings(r->stat1c.serverId, true));
    auto s = r->stat1c;
    s.serverId = "own";
    m.UpdateServerStatic(r, s);
    // The id alone is not enough: until the server has reported live options there is nothing to
    // expect.
    EXPECT_FALSE(m.GetExpectedServerSettings(r));

    engine::LogCapture log;
    const PrivateServerSettings live{1, 2, 1, 1, 1, 1};
    m.UpdateServerLiveSettings(r, live);
    EXPECT_TRUE(log.Contains("Update Private Server's Live Settings. Save to disk."));
    EXPECT_EQ(*m.GetExpectedServerSettings(r), live);

    // The caller passes the full set it wants, and only the difference from the live set is kept
    // as pending: {3,2,1,1,1,1} against {1,2,1,1,1,1} leaves {3,0,0,0,0,0}.
    m.SetExpectedServerSettings(r, PrivateServerSettings{3, 2, 1, 1, 1, 1});
    EXPECT_EQ(*m.GetOwnSettingOverrides("own"), (PrivateServerSettings{3, 0, 0, 0, 0, 0}));
    EXPECT_NE(Stored().find("\"pendSettings\":{\"h\":3,\"m\":0"), std::string::npos) << Stored();

    // Choosing the live options again clears the pending ones and stores; a second time stores nothing.
    m.SetExpectedServerSettings(r, live);
    EXPECT_FALSE(m.GetOwnSettingOverrides("own"));
    eng().prefs().DeleteKey(PrivateServerManager::kJsonDataTag);
    m.SetExpectedServerSettings(r, live);
    EXPECT_EQ(Stored(), "<none>");

    // A report that takes only part of the pending changes keeps them; one that takes all clears them.
    m.SetExpectedServerSettings(r, PrivateServerSettings{3, 3, 1, 1, 1, 1});
    // The report has taken h = 3 but still shows m = 2. The pending set stays {3,3,0,0,0,0} as a
    // whole; it is not cut down to the part still open.
    m.UpdateServerLiveSettings(r, PrivateServerSettings{3, 2, 1, 1, 1, 1});
    EXPECT_EQ(*m.GetOwnSettingOverrides("own"), (PrivateServerSettings{3, 3, 0, 0, 0, 0}));
    m.UpdateServerLiveSettings(r, PrivateServerSettings{3, 3, 1, 1, 1, 1});
    EXPECT_FALSE(m.GetOwnSettingOverrides("own"));

    // The stored options read back; none is stored as six zeros.
    NewScene("again");
    m.LoadServersFromDisk();
    // With no pending options left, the expected set equals the last report, which is what must
    // come back from the store.
    EXPECT_EQ(*m.GetExpectedServerSettings(m.ownServers()[0]), (PrivateServerSettings{3, 3, 1, 1, 1, 1}));
    EXPECT_NE(Stored().find("\"pendSettings\":{\"h\":0,\"m\":0,\"d\":0,\"p\":0,\"s\":0,\"e\":0}"), std::string::npos);
}

}  // namespace
