// The lobby's family tree against the local lineage server: the family-tree button, the user's current own life
// shown at start and paged with the viewer's arrows, a received lineage link shown as another player's life, and
// the family board's button hidden while the forum client is off.
#include <chrono>

#include "core/services/LocalRecordsManager.h"
#include "lineage/DeeplinkManager.h"
#include "lineage/DiscourseManager.h"
#include "lineage/LineageUIController.h"
#include "lineage/LineageWebRequest.h"
#include "lobby/LobbyFixture.h"
#include "support/PeerProcess.h"

namespace {

constexpr const char* kServer = "TG9jYWwgU2VydmVy";

class LobbyLineageTest : public testsupport::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        Language("en");
        peer = std::make_unique<testsupport::PeerProcess>("lineage_peer.py", std::vector<std::string>{});
        ASSERT_TRUE(peer->running());
        if (auto* clock = dynamic_cast<engine::ManualClock*>(&eng().time().clock()))
            clock->SetUtcStart(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count());
        eng().prefs().SetOverride(game::LineageWebRequest::kPortSetting, std::to_string(peer->port()));
        eng().prefs().SetOverride(game::LineageWebRequest::kAddressSetting, "127.0.0.1");
    }
    game::LineageUIController* Viewer() const { return lobby->lineageViewer(); }
    bool Shows(int32_t playerId) {
        return PumpUntil([&] {
            auto* v = Viewer();
            return v && v->originLifeLog() && v->originLifeLog()->playerId == playerId;
        });
    }
    std::unique_ptr<testsupport::PeerProcess> peer;
};

TEST_F(LobbyLineageTest, TheFamilyTreeButtonShowsTheUsersLivesAndTheArrowsPageThroughThem) {
    for (int id : {1, 140}) game::LocalRecordsManager::instance().AddLifeKey(id, kServer, "20");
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
    eng().prefs().SetOverride(game::SettingDeepLinkService::kSetting,
                              std::string("version=v1&action=lineage&playerId=112&serverId=") + kServer + "&lineageId=20");
    game::DeeplinkManager::CreateIfNotExist();
    MakeLobby();
    ASSERT_TRUE(Shows(112));
    EXPECT_TRUE(Viewer()->shown());
    EXPECT_EQ(Viewer()->originRole(), game::ELineageRole::Other);
    EXPECT_EQ(Viewer()->headerText->text.rfind("The player was born as ", 0), 0u) << Viewer()->headerText->text;
    EXPECT_TRUE(Viewer()->leftButton->interactable) << "back to the user's own lives";
    EXPECT_FALSE(Viewer()->rightButton->gameObject().activeInHierarchy());
}

}  // namespace
