// The lobby's family tree against the local lineage server: the family-tree button, the user's current own life
// shown at start and paged with the viewer's arrows, a received lineage link shown as another player's life, and
// the family board's button hidden while the forum client is off.
#include <chrono>

#include "core/services/LocalRecordsManager.h"
#include "engine/Base64.h"
#include "lineage/DeeplinkManager.h"
#include "lineage/DiscourseManager.h"
#include "lineage/LineageUIController.h"
#include "lineage/LineageWebRequest.h"
#include "lineage/PersonElementController.h"
#include "lobby/GameServerManager.h"
#include "lobby/LobbyFixture.h"
#include "privateservers/PrivateServerManager.h"
#include "support/PeerProcess.h"

namespace {

// The life keys, the link and the private server all use this one id, which is what ties a life to
// its server.
constexpr const char* kServer = "TG9jYWwgU2VydmVy";

// Adds a running lineage server to the lobby fixture. Tests put their life keys or link in place
// first and then call MakeLobby, since the lobby picks them up as it starts.
class LobbyLineageTest : public testsupport::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        Language("en");
        peer = std::make_unique<testsupport::PeerProcess>("lineage_peer.py", std::vector<std::string>{});
        ASSERT_TRUE(peer->running());
        // The peer is a separate process with its own clock, so a manual engine clock is started
        // at the real time to agree with it. Any other clock is left as it is.
        if (auto* clock = dynamic_cast<engine::ManualClock*>(&eng().time().clock()))
            clock->SetUtcStart(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count());
        // The port is known only once the peer runs, so the settings come after its start and
        // before a test builds the lobby.
        eng().prefs().SetOverride(game::LineageWebRequest::kPortSetting, std::to_string(peer->port()));
        eng().prefs().SetOverride(game::LineageWebRequest::kAddressSetting, "127.0.0.1");
    }
    game::LineageUIController* Viewer() const { return lobby->lineageViewer(); }
    // Pumps until the viewer's origin life is that of the given player. The viewer and its log are
    // checked for null on each pass, because the log is absent until it has been fetched.
    bool Shows(int32_t playerId) {
        return PumpUntil([&] {
            auto* v = Viewer();
            return v && v->originLifeLog() && v->originLifeLog()->playerId == playerId;
        });
    }
    std::unique_ptr<testsupport::PeerProcess> peer;
};

TEST_F(LobbyLineageTest, TheFamilyTreeButtonShowsTheUsersLivesAndTheArrowsPageThroughThem) {
    // The order of adding is the order of age: 140 is added last and so counts as the newest.
    for (int id : {1, 140}) game::LocalRecordsManager::instance().AddLifeKey(id, kServer, "20");
    // The forum manager exists here, so the board's button is hidden because the client is off and
    // not because the manager is absent.
    game::DiscourseManager::CreateIfNotExist();
    MakeLobby();
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_FALSE(Viewer()->shown());
    EXPECT_FALSE(Active("Bottom/Familyboard")) << "the forum client is off";
    ASSERT_TRUE(Active("Bottom/FamilyTree"));
    Click(Find("Bottom/FamilyTree"));
    EXPECT_TRUE(Viewer()->shown());
    ASSERT_TRUE(Shows(140)) << "the newest life first";
    auto* left = Viewer()->leftButton.get();
    auto* right = Viewer()->rightButton.get();
    // Left leads to older lives and right to newer ones. With two lives each arrow has just one
    // step, so at either end one of them is disabled.
    EXPECT_TRUE(left->interactable);
    EXPECT_FALSE(right->interactable);
    Click(&left->gameObject());
    ASSERT_TRUE(Shows(1));
    EXPECT_FALSE(left->interactable);
    EXPECT_TRUE(right->interactable);
    Click(&right->gameObject());
    ASSERT_TRUE(Shows(140));
    Step(2);
    Shot("lobby_family_tree");
    Click(&Viewer()->closeButton->gameObject());
    EXPECT_FALSE(Viewer()->shown());
}

TEST_F(LobbyLineageTest, AReceivedLineageLinkShowsThatLifeAsAnotherPlayers) {
    // Set before the manager is created, so that the link is there when the manager looks for it.
    eng().prefs().SetOverride(game::SettingDeepLinkService::kSetting,
                              std::string("version=v1&action=lineage&playerId=112&serverId=") + kServer + "&lineageId=20");
    game::DeeplinkManager::CreateIfNotExist();
    MakeLobby();
    ASSERT_TRUE(Shows(112));
    EXPECT_TRUE(Viewer()->shown());
    EXPECT_EQ(Viewer()->originRole(), game::ELineageRole::Other);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(Viewer()->headerText->text.rfind("The player was born as ", 0), 0u) << Viewer()->headerText->text;
    EXPECT_TRUE(Viewer()->leftButton->interactable) << "back to the user's own lives";
    EXPECT_FALSE(Viewer()->rightButton->gameObject().activeInHierarchy());
}

// A life on one of the user's own private servers is shown under that server's name; while the server runs and
// lets everyone observe, the card's observe button observes the life there.
TEST_F(LobbyLineageTest, ALifeOnAnOwnPrivateServerIsNamedByItAndObservedThere) {
    game::PrivateServerManager::CreateIfNotExist();
    auto& privates = *game::PrivateServerManager::singleton();
    game::UserProfile profile;
    profile.id = "user-1";
    game::PrivateServerSpecs specs;
    specs.privateType = "independent_2";
    specs.index = 1;
    specs.expireTime = 4102444800;  // 2100-01-01
    specs.signature = "sig-1";
    specs.loginCode = "code-1";
    profile.servers = std::vector<game::PrivateServerSpecs>{specs};
    privates.UpdateFromProfile(profile);
    ASSERT_EQ(privates.ownServers().size(), 1u);
    auto record = privates.ownServers()[0];
    // The id and name belong to the static part, so it is copied, changed and handed back through
    // UpdateServerStatic. After that the record can be found by the new id, which the next lookup
    // relies on.
    game::PrivateServerStatic named = record->stat1c;
    named.serverId = kServer;
    named.serverName = engine::Base64Encode("Our Hearth");
    privates.UpdateServerStatic(record, named);
    record = privates.FindServerInfo(kServer);
    ASSERT_TRUE(record && record->dynamic);
    game::GameServerInfo live;
    live.addr = "127.0.0.1";
    live.type = 1 << 8;  // observing on for everyone
    // Observing needs both: the server marked as online, and a status whose type allows it.
    record->dynamic->online = game::EPrivateServerOnline::Online;
    record->dynamic->status = live;

    game::LocalRecordsManager::instance().AddLifeKey(1, kServer, "20");
    MakeLobby();
    Click(Find("Bottom/FamilyTree"));
    ASSERT_TRUE(Shows(1));
    const std::string header = Viewer()->headerText->text;
    EXPECT_NE(header.find(" on Our Hearth on "), std::string::npos) << header;
    auto* card = Viewer()->FindCard(1);
    ASSERT_TRUE(card);
    // The button may appear some frames after the card, so it is waited for and not checked at
    // once.
    ASSERT_TRUE(PumpUntil([&] { return card->observeButton->gameObject().activeInHierarchy(); }));
    EXPECT_TRUE(card->observeButton->interactable);
    Step(10);  // the tree settles in its place
    Click(&card->observeButton->gameObject());
    auto* servers = game::GameServerManager::singleton();
    ASSERT_TRUE(servers);
    // The press leaves its target in the server manager: the same record as above, observer mode,
    // and the player to follow.
    EXPECT_EQ(servers->privateServer, record);
    EXPECT_TRUE(servers->isObserverMode);
    EXPECT_EQ(servers->observeTargetId, 1);
}

}  // namespace
