// The in-game clip picker over a real store: only stored clips, in tabs of five, the tab buttons, the clip
// buttons named by guid at the moment of the click, and a pick that plays the clip and closes the panel.
#include "customanim/InGameCustomAnimUIController.h"

#include <gtest/gtest.h>

#include "customanim/CustomAnimManager.h"
#include "customanim/ClipBytes.h"
#include "engine/Zlib.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "players/CommandLog.h"
#include "players/InteractionManager.h"
#include "support/EngineFixture.h"

using namespace game;

namespace {

// Puts each play command into the inherited list said as "play " and the guid, so a test can check
// which clip a click asked for, or that it asked for none.
class PlayLog : public testsupport::CommandLog {
public:
    void PlayerPlayCustomAnimation(const std::string& guid) override { said.push_back("play " + guid); }
};

class PickerTest : public testsupport::EngineTest {
protected:
    // Points the engine's data directory at this fixture's own temporary directory, so clips saved
    // in one test cannot turn up in the next.
    engine::EngineConfig Config() override {
        auto c = engine::EngineConfig::Test();
        c.dataDir = dir.path();
        return c;
    }
    void SetUp() override {
        EngineTest::SetUp();
        // Has to be set before Initialize below, so that the store finds the mark when it starts
        // up; NoClips counts on the store being empty afterwards.
        eng().prefs().SetInt(CustomAnimManager::kInstalledPreference, 1);
        NewScene("game");
        store = CustomAnimManager::Instance();
        store->Initialize();
        interaction = engine::GameObject::Create("InteractionManager")->AddComponent<InteractionManager>();
        interaction->SetCommandHandler(&log);
        canvas = engine::ui::CreateCanvas("hud");
    }
    // n stored clips named c1..cn, with one clip received in the game between them.
    std::vector<std::string> Store(int n) {
        std::vector<std::string> guids;
        for (int i = 1; i <= n; ++i) {
            guids.push_back(store->SaveAnimation("", "\x82\xa6tracks\x90\xa4kind\x00", "v2", "c" + std::to_string(i)));
            // The received clip goes in between c2 and c3, so a picker that showed it would shift
            // the names after it. Its guid is not added to guids, so guids[i] belongs to c(i+1).
            // With n below 2 no received clip is made.
            if (i == 2) {
                const std::string g = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
                store->SetCompressedAnimationData(
                    g, true, engine::ZlibDeflate(ClipBytes::EncodeContents({g, "received", "\x82\xa6tracks\x90\xa4kind\x00", "v2"})),
                    false);
            }
        }
        return guids;
    }
    InGameCustomAnimUIController* Picker() {
        auto* p = InGameCustomAnimUIController::MakePanel(&canvas->gameObject());
        p->SetOpen(true);
        p->Initialize();
        return p;
    }
    // Reads the labels in child order and keeps one entry per button, blank ones included, so the
    // result tells both which clips are shown and where.
    std::vector<std::string> Shown(InGameCustomAnimUIController* p) {
        std::vector<std::string> out;
        auto* root = p->buttonRoot.get();
        for (size_t i = 0; i < root->childCount(); ++i)
            out.push_back(root->GetChild(i)->GetComponentInChildren<engine::ui::Text>(true)->text);
        return out;
    }
    // True only when all three tab buttons are on. False does not mean that all are off, so the
    // tests for hidden buttons look at them one by one.
    bool TabsShown(InGameCustomAnimUIController* p) {
        return p->tabButton_1->gameObject().activeSelf() && p->tabButton_2->gameObject().activeSelf() &&
               p->tabButton_3->gameObject().activeSelf();
    }

    testsupport::TempDir dir;
    CustomAnimManager* store = nullptr;
    InteractionManager* interaction = nullptr;
    engine::ui::Canvas* canvas = nullptr;
    // The interaction manager gets the address of this member, so it has to live as long as
    // commands can be sent.
    PlayLog log;
};

}  // namespace

// The five buttons stay in place without clips, with blank labels. Pressing a blank one must
// neither send a command nor close the panel.
TEST_F(PickerTest, NoClips) {
    auto* p = Picker();
    EXPECT_EQ(Shown(p), (std::vector<std::string>(5, "")));
    EXPECT_FALSE(p->tabButton_1->gameObject().activeSelf());
    p->buttonRoot->GetChild(0)->GetComponent<engine::ui::Button>()->Press();
    EXPECT_TRUE(log.said.empty());
    EXPECT_TRUE(p->open());
}

// Five is the largest count that fits one tab, so the tab buttons are still hidden; a sixth clip
// brings them up.
TEST_F(PickerTest, FiveClipsMakeOneTab) {
    Store(5);
    auto* p = Picker();
    EXPECT_EQ(Shown(p), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5"}));  // the received clip is left out
    EXPECT_FALSE(p->tabButton_1->gameObject().activeSelf());
    EXPECT_FALSE(p->tabButton_3->gameObject().activeSelf());
}

TEST_F(PickerTest, SixteenClipsMakeFourTabsOfWhichThreeAreReachable) {
    const auto guids = Store(16);
    auto* p = Picker();
    ASSERT_EQ(p->animTabs().size(), 4u);
    EXPECT_TRUE(TabsShown(p));
    // The button of the tab on show cannot be pressed; pressing another moves that lock along.
    EXPECT_FALSE(p->tabButton_1->interactable);
    EXPECT_TRUE(p->tabButton_2->interactable);
    p->tabButton_2->Press();
    EXPECT_EQ(Shown(p), (std::vector<std::string>{"c6", "c7", "c8", "c9", "c10"}));
    EXPECT_TRUE(p->tabButton_1->interactable);
    EXPECT_FALSE(p->tabButton_2->interactable);
    p->tabButton_3->Press();
    EXPECT_EQ(Shown(p), (std::vector<std::string>{"c11", "c12", "c13", "c14", "c15"}));
    for (const auto& tab : p->animTabs())
        for (const auto& info : tab) EXPECT_NE(info.name, "received");
    // Sixteen clips split into 5, 5, 5 and 1, so c16, at guids[15], is the first entry of the tab
    // at index 3.
    EXPECT_EQ(p->animTabs()[3][0].guid, guids[15]);  // in a tab no button opens
}

// Six clips fill only two tabs, yet all three tab buttons appear, so the third must open to five
// blank buttons and not read past the last tab.
TEST_F(PickerTest, SixClipsLeaveTheThirdTabEmpty) {
    Store(6);
    auto* p = Picker();
    EXPECT_TRUE(TabsShown(p));
    p->tabButton_2->Press();
    EXPECT_EQ(Shown(p), (std::vector<std::string>{"c6", "", "", "", ""}));
    p->tabButton_3->Press();
    EXPECT_EQ(Shown(p), (std::vector<std::string>(5, "")));
}

TEST_F(PickerTest, APickPlaysTheClipByTheButtonsNameAndCloses) {
    const auto guids = Store(3);
    auto* p = Picker();
    int played = 0;
    auto sub = p->animPlayedEvent.Subscribe([&] { ++played; });
    auto* second = p->buttonRoot->GetChild(1);
    EXPECT_EQ(second->name(), guids[1]);
    InGameCustomAnimUIController::SetGuidToButton(guids[2], "renamed", *second);  // the name at click time counts
    second->GetComponent<engine::ui::Button>()->Press();
    // guids[1] here would mean that the click used the guid the button was first filled with.
    EXPECT_EQ(log.said, (std::vector<std::string>{"play " + guids[2]}));
    EXPECT_EQ(played, 1);
    EXPECT_FALSE(p->open());
}
