// The extra-food panel from its template, videos scripted through the publisher side.
#include "platform/ExtraPlayBenefitsUIController.h"

#include <gtest/gtest.h>

#include "core/GlobalSettingsManager.h"
#include "core/publisher/SdkManager.h"
#include "engine/ui/Templates.h"
#include "lobby/LobbyFixture.h"
#include "support/FakePublisherBridge.h"

using game::ExtraPlayBenefitsUIController;

namespace {

// Builds the panel from its template and plays the publisher's part through the fake bridge, so a
// video is only a pair of injected events. The chosen food lives in the global settings, not in
// the panel, which is why the tests read and change it there.
class ExtraPlayBenefitsTest : public testsupport::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        Language("en");
        fake = testsupport::FakePublisherBridge::Install();
        // Set before GetParamBack is injected, because that event announces the parameters to the
        // manager.
        fake->params = {{"Video", "1"}};
        game::SdkManager::Instance();
        fake->Inject("GetParamBack");
        Step();
        auto* o = engine::ui::InstantiateUnder("ExtraPlayBenefits", root);
        ASSERT_NE(o, nullptr);
        panel = o->GetComponent<ExtraPlayBenefitsUIController>();
        ASSERT_NE(panel, nullptr);
    }
    std::vector<int>& Items() { return game::GlobalSettingsManager::instance().extraPlayBenefitItems; }
    std::string Offer() const { return panel->buttonDescriptionText->text; }
    // Clicks the ad button, then reports the end of the video: "1" for watched through, "0" for
    // cancelled. A further video is announced as loaded, so the offer read afterwards does not
    // depend on whether the watched one is used up.
    void Watch(bool toTheEnd) {
        Click(&panel->playAdsButton->gameObject());
        fake->Inject("OnVideoShowFinish", toTheEnd ? "1" : "0");
        fake->Inject("OnVideoInitSucc", "1");
        Step(2);
    }
    ExtraPlayBenefitsUIController* panel = nullptr;
    std::shared_ptr<testsupport::FakePublisherBridge> fake;
};

TEST_F(ExtraPlayBenefitsTest, EachVideoFillsTheNextEmptySlotUntilAllThreeHoldFood) {
    fake->Inject("OnVideoInitSucc", "1");
    Step();
    panel->Show(nullptr);
    Step();
    EXPECT_TRUE(Drew("Extra Food"));
    EXPECT_EQ(Offer(), "Play a commercial to get an onion for your next game.");
    Watch(true);
    EXPECT_EQ(Items(), (std::vector<int>{808}));
    EXPECT_EQ(Offer(), "Play a commercial to get a carrot for your next game.");
    auto buttons = panel->iconButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_TRUE(buttons[0]->interactable);
    EXPECT_FALSE(buttons[1]->interactable);
    // a carrot eaten in a game that ended by the quit button: the next video puts it back in its slot
    Items() = {808, 0, 2143};
    // The list was changed behind the panel's back, so the panel has to be told to read it again.
    // In {808, 0, 2143} the first zero is at index 1, so 402 goes there and not behind 2143.
    panel->RefreshStateFromGlobalSettings();
    EXPECT_EQ(Offer(), "Play a commercial to get a carrot for your next game.");
    Watch(true);
    EXPECT_EQ(Items(), (std::vector<int>{808, 402, 2143}));
    EXPECT_EQ(Offer(), "Extra food is maxed out for your next game.");
    EXPECT_FALSE(panel->playAdsButton->interactable);
}

TEST_F(ExtraPlayBenefitsTest, ACancelledVideoAddsNothingAndNoVideoWaitsForOne) {
    panel->Show(nullptr);
    Step();
    EXPECT_EQ(Offer(), "No Ads Available");
    EXPECT_FALSE(panel->playAdsButton->interactable);
    fake->Inject("OnVideoInitSucc", "1");
    Step(2);
    EXPECT_EQ(Offer(), "Play a commercial to get an onion for your next game.");
    engine::LogCapture log;
    Watch(false);
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(log.Contains("User cancelled ads video"));
}

TEST_F(ExtraPlayBenefitsTest, TheProceedButtonContinuesAndHidesThePanel) {
    int proceeded = 0;
    panel->Show([&] { ++proceeded; });
    Step();
    Click(&panel->proceedButton->gameObject());
    EXPECT_EQ(proceeded, 1);
    EXPECT_FALSE(Active(&panel->gameObject()));
    // A null list counts as empty, so its first free slot is 0. Slots run from 0 to 2, and index 3
    // gives 0, the same value that marks an empty slot.
    EXPECT_EQ(ExtraPlayBenefitsUIController::FindIndexForNextZero(nullptr), 0);
    EXPECT_EQ(ExtraPlayBenefitsUIController::MapIndexToItem(3), 0);
}

}  // namespace
