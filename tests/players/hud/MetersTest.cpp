// The food boxes, the warning slip and the heat meter of the HUD template, fed as the self player's food and heat
// events feed them.
#include <gtest/gtest.h>

#include <string>

#include "core/GlobalSettingsManager.h"
#include "engine/Audio.h"
#include "players/hud/HudFixture.h"
#include "players/hud/HungerBoxesController.h"
#include "players/hud/InGameExtraBenefitItemController.h"
#include "players/hud/HungerSlipController.h"
#include "players/hud/TemperatureMeterController.h"

namespace {

using game::HungerSlipController;
using State = HungerSlipController::EState;

// Tests call the HUD's own food and heat entry points and then read the sprites, texts and sounds
// that result, so the path from the event to the picture is covered without a server or a player.
class MetersTest : public testsupport::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        MakeReadyHud();
        boxes = hud->meters().hungerBoxesController.get();
        slip = hud->meters().hungerSlipController.get();
        // The raw pointers are borrowed from the HUD template. If the template lacks either
        // controller, the failure here keeps the test bodies from dereferencing null.
        ASSERT_TRUE(boxes && slip);
    }
    // What each box shows: '-' hidden, 'f' filled, 's' half erased, 'x' fully erased.
    std::string Boxes() const {
        std::string out;
        // Each sprite is compared by name with the drawing of the same index, so a box showing its
        // neighbour's drawing gives '?'. Visibility is tested first because a hidden box may still
        // hold an old sprite.
        for (size_t i = 0; i < boxes->boxSlots.size(); ++i) {
            auto* img = boxes->boxSlots[i].get();
            if (!img->gameObject().activeSelf()) out += '-';
            else if (img->sprite->name == boxes->filledBoxSprites[i].name) out += 'f';
            else if (img->sprite->name == boxes->semiErasedBoxSprites[i].name) out += 's';
            else if (img->sprite->name == boxes->fullErasedBoxSprites[i].name) out += 'x';
            else out += '?';
        }
        // The expected strings cover the first 14 boxes; slots beyond those are left out of the
        // comparison.
        return out.substr(0, 14);
    }
    std::string SlipSprite() const {
        auto* img = slip->slipImage.get();
        return img && img->sprite ? img->sprite->name : "";
    }
    // The delta is passed separately and is not derived from the store, so a test can report a
    // full store with or without having eaten. A null desc stands for food that came without a
    // description.
    void Food(int store, int capacity, int delta, const std::string* desc = nullptr, int bonus = 0) {
        hud->meters().OnSelfFoodChanged(store, capacity, delta, desc, bonus);
    }
    game::HungerBoxesController* boxes = nullptr;
    HungerSlipController* slip = nullptr;
};

// With 3 of 10 there are three filled boxes, seven half erased and four hidden. At 7 of 12 the row
// grows to twelve; back at 7 of 10 it stays twelve long, as seven filled, three half erased and
// two crossed out.
TEST_F(MetersTest, BoxesFollowTheStoreAndKeepAShrunkCapacityCrossedOut) {
    EXPECT_EQ(Boxes(), "--------------") << "hidden until the first food change";
    Food(3, 10, 0);
    EXPECT_EQ(Boxes(), "fffsssssss----");
    Food(7, 12, 4);
    EXPECT_EQ(Boxes(), "fffffffsssss--");
    Food(7, 10, 0);
    EXPECT_EQ(Boxes(), "fffffffsssxx--") << "boxes 11 and 12 stay, fully erased";
    hud->ObservedTargetChanged(3);  // resets the boxes
    EXPECT_EQ(Boxes(), "--------------");
}

TEST_F(MetersTest, TheBonusShowsFromOne) {
    auto* bonus = boxes->yumBonusText.get();
    Food(5, 10, 0, nullptr, 0);
    EXPECT_FALSE(bonus->gameObject().activeSelf());
    Food(5, 10, 0, nullptr, 3);
    EXPECT_TRUE(bonus->gameObject().activeSelf());
    EXPECT_EQ(bonus->text, "+3");
}

// A store of 3 out of 10 counts as starving. The second of waiting lets the slip finish sliding in
// before its picture is compared.
TEST_F(MetersTest, StarvingSlidesInTheSlipWithItsSoundLooping) {
    Food(3, 10, -1);
    Seconds(1);
    EXPECT_EQ(slip->currState(), State::Starving);
    EXPECT_TRUE(slip->gameObject().activeInHierarchy());
    EXPECT_EQ(SlipSprite(), "UI/Sprites/slip_starving");
    auto* sound = slip->hungerSound.get();
    ASSERT_TRUE(sound && sound->clip);
    EXPECT_TRUE(sound->isPlaying());
    // The count is taken while the clip is playing. Waiting its whole length and 0.3 seconds more
    // passes its end wherever it was, so a higher count means that it was started again.
    const size_t plays = engine::AudioSystem::Get().played().size();
    Seconds(sound->clip->length + 0.3);
    EXPECT_GT(engine::AudioSystem::Get().played().size(), plays) << "played again once it ended";
    Shot("11-starving");
}

// The same 10 of 10 is sent twice, first with a delta of 0 and then with 2; the delta alone
// decides whether the slip appears.
TEST_F(MetersTest, AFullStoreAfterEatingShowsForTwoSeconds) {
    Food(10, 10, 0);
    Seconds(1);
    EXPECT_FALSE(slip->gameObject().activeInHierarchy()) << "full without eating: nothing";
    Food(10, 10, 2);
    Seconds(0.5);
    EXPECT_EQ(slip->currState(), State::Full);
    EXPECT_TRUE(slip->gameObject().activeInHierarchy());
    EXPECT_EQ(SlipSprite(), "UI/Sprites/slip_full");
    Shot("12-full");
    // Together with the half second above this is three seconds after the meal, past the two
    // seconds of display. The slip is then on its way out, and the next second completes the
    // slide.
    Seconds(2.5);
    EXPECT_EQ(slip->nextState(), State::Normal);
    Seconds(1);
    EXPECT_FALSE(slip->gameObject().activeInHierarchy());
}

// No frame is stepped between the calls that follow the first wait, so they all fall within one
// slide. The current state stays what the slip last showed, and the next state is overwritten by
// each call.
TEST_F(MetersTest, WhileSlidingOutOnlyTheLatestWantedStateIsShown) {
    Food(6, 10, -1);
    Seconds(1);
    ASSERT_EQ(slip->currState(), State::Hungery);
    Food(3, 10, -1);  // slides out...
    Food(10, 12, 7);  // ...wanted: normal
    Food(8, 12, -2);  // ...wanted: hungry again
    EXPECT_EQ(slip->currState(), State::Hungery);
    EXPECT_EQ(slip->nextState(), State::Hungery) << "the same as shown: nothing to change";
    // 2 of 12 asks for starving. The second of waiting covers the rest of the slide out and the
    // return with the new picture.
    Food(2, 12, -6);
    Seconds(1);
    EXPECT_EQ(slip->currState(), State::Starving);
}

TEST_F(MetersTest, EatingWritesTheDescriptionLine) {
    auto* line = hud->objectInfo().generalInfoText.get();
    // A gain without a description is written as breast milk.
    Food(4, 10, 3);
    EXPECT_EQ(line->text, "Ate Breast Milk, +3 food.");
    // The part from '#' on does not reach the line: "Carrot#food" is shown as "Carrot". The string
    // is a named local because Food takes its address.
    const std::string carrot = "Carrot#food";
    Food(9, 10, 5, &carrot);
    EXPECT_EQ(line->text, "Ate Carrot, +5 food.");
    Food(8, 10, -1);
    EXPECT_EQ(line->text, "Ate Carrot, +5 food.") << "no gain: the line stays";
    Seconds(1);
    Shot("13-ate");
}

TEST_F(MetersTest, HeatPicksItsDrawing) {
    using M = game::TemperatureMeterController;
    struct Case {
        float heat;
        int index;
    };
    // The cases fit heat times the number of drawings, cut to a whole number and held between 0
    // and the last index: 0.55 gives 5.5 and so 5, 1.0 gives 10 and is held at 9, and -0.5 is held
    // at 0.
    for (auto c : {Case{1.0f, 9}, Case{0.09f, 0}, Case{0.1f, 1}, Case{0.55f, 5}, Case{-0.5f, 0}, Case{7, 9}})
        EXPECT_EQ(M::SpriteIndex(c.heat, 10), c.index) << c.heat;
    hud->meters().RefreshTemperatureMeter(1.0f);
    auto* meter = hud->meters().temperatureMeterController.get();
    EXPECT_EQ(meter->GetComponent<engine::ui::Image>()->sprite->name, meter->temperatureImages[9].name);
}

// Derives from the plain HUD fixture because MetersTest would already have made a player's HUD in
// its SetUp.
class ObserverMetersTest : public testsupport::HudTest {};

TEST_F(ObserverMetersTest, AnObserverSeesOnlyTheBoxes) {
    MakeHud(true);
    // For a player, a gain of 3 would write an "Ate" line. Sending one here makes the empty line
    // below a real check on observers.
    hud->meters().OnSelfFoodChanged(3, 10, 3, nullptr, 0);
    // Several frames pass so that a slip which appears late would be caught as well.
    Step(20);
    EXPECT_TRUE(hud->meters().hungerBoxesController->boxSlots[0]->gameObject().activeSelf());
    EXPECT_FALSE(hud->meters().hungerSlipController->gameObject().activeInHierarchy());
    EXPECT_EQ(hud->objectInfo().generalInfoText->text, "");
}

}  // namespace

namespace {

class ExtraFoodRowTest : public testsupport::HudTest {};

// The entries are matched to the row by position, and an entry of 0 marks that item as eaten. The
// test follows one row through eating, a shorter list and a longer list.
TEST_F(ExtraFoodRowTest, EatenItemsPlayTheirConsumeAnimation) {
    MakeHud();
    game::FrameCounter::Tick();
    // This is a reference into the global settings, so assigning to it changes what the HUD reads.
    // The row reacts when ExtraBenefitsChanged is called, not on the assignment.
    auto& items = game::GlobalSettingsManager::instance().extraPlayBenefitItems;
    items = {31, 0, 402};
    hud->meters().ExtraBenefitsChanged();
    ASSERT_EQ(hud->meters().extraItems().size(), 3u);
    Step(3);
    Shot("14-extra-food");
    // Looks the item up again on each call, so it stays right after the row has grown from three
    // items to five.
    auto shown = [&](size_t i) { return hud->meters().extraItems()[i]->gameObject().activeSelf(); };
    Seconds(1);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1)) << "the eaten second item played its consume animation";
    EXPECT_TRUE(shown(2));
    // The first entry goes from 31 to 0, so the first item is eaten now. Two frames later its
    // animation still runs and it is visible; a second later it is gone.
    items = {0, 0, 402};
    hud->meters().ExtraBenefitsChanged();
    EXPECT_EQ(hud->meters().extraItems().size(), 3u) << "the row keeps its items";
    Step(2);
    EXPECT_TRUE(shown(0)) << "still consuming";
    Seconds(1);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(2));
    // A list no longer than the row reuses its items as they are: none is made again or starts consuming.
    items = {99999};
    hud->meters().ExtraBenefitsChanged();
    Step(2);
    EXPECT_EQ(hud->meters().extraItems().size(), 3u);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(2)) << "no entry of 0 for it: it stays";
    // A new item for an id the table lacks is hidden at once; one the table has is shown.
    items = {0, 0, 402, 99999, 31};
    hud->meters().ExtraBenefitsChanged();
    // The three items in the row are kept and two are added for the entries at positions 3 and 4.
    ASSERT_EQ(hud->meters().extraItems().size(), 5u);
    EXPECT_FALSE(shown(3));
    EXPECT_TRUE(shown(4));
    // The list lives in the global settings and not in the fixture, so it is emptied for whatever
    // runs next in this process.
    items.clear();
}

}  // namespace
