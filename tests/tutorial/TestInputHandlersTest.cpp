// The developer's direct handlers: what each gesture does to the self player and the world when they are
// installed in place of the tutorial's relays.
#include <gtest/gtest.h>

#include "tutorial/TutorialFixture.h"
#include "tutorial/engine/TestInputHandlers.h"
#include "tutorial/engine/TutorialPlayers.h"
#include "world/ClothingController.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;

namespace {

constexpr int kStone = 33, kBasket = 292, kBackpack = 198, kCoat = 712;
constexpr int kHat = 601, kShoe = 602, kSkirt = 603, kBelt = 604;

// The tests call the gesture handler directly and pass it the command handler, so no pointer input
// takes part. Most effects are checked straight after the call, without a step.
class TestInputHandlersTest : public testsupport::TutorialScene {
protected:
    void SetUp() override {
        testsupport::TutorialScene::SetUp();
        FreeMap();
        self = producer.SpawnPlayer(1, {0, 0}, HumanGender::Female, SkinTone::Medium, 20, false);
        ASSERT_NE(self, nullptr);
        Step(2);
        self->gameObject().SetPosition({0, 0, 0});
        interaction->SetGestureHandler(&gestures);
        interaction->SetCommandHandler(&commands);
    }
    // Empties the hand first, then puts a newly created object into it; an id of 0 just leaves the
    // hand empty. A failed ASSERT returns from this helper only, so the calling test runs on.
    void Hold(int id) {
        self->DropHeldObject();
        if (id > 0) self->SetHeldObject(map->CreateNewObject(id), false);
        ASSERT_EQ(self->holdingId(), id);
    }
    ClothingController& Clothing() { return *self->clothing(); }
    // An empty slot reads as 0, so one comparison covers both a worn garment and a bare slot.
    int WornId(int slot) {
        auto* w = Clothing().GetWearable(slot);
        return w ? w->id() : 0;
    }

    PlayerController* self = nullptr;
    TestGestureHandler gestures;
    TestCommandHandler commands;
};

TEST_F(TestInputHandlersTest, SwipingOntoOneselfWearsTheHeldGarmentInItsSlot) {
    struct Case {
        int id;
        // Garments stay on from case to case, so the order matters: the first shoe goes into slot
        // 2, and the second, finding that slot taken, into slot 3.
        int slot;
    } cases[] = {{kHat, 0}, {kCoat, 1}, {kShoe, 2}, {kShoe, 3}, {kSkirt, 4}, {kBackpack, 5}, {kBelt, 6}};
    for (const Case& c : cases) {
        Hold(c.id);
        gestures.DragSelf(commands);
        Step();
        EXPECT_EQ(WornId(c.slot), c.id) << "garment " << c.id << " into slot " << c.slot;
        EXPECT_EQ(self->holdingId(), 0) << "the hand is emptied";
    }
    // Something not wearable stays in the hand.
    Hold(kStone);
    gestures.DragSelf(commands);
    EXPECT_EQ(self->holdingId(), kStone);
    // The tap on oneself does the same and toggles the player's highlight.
    ASSERT_TRUE(Clothing().ChangeClothing(0, nullptr) == ClothingController::kRemoved);
    // The hat from the loop has just been taken out of slot 0. Had it stayed, the check for a worn
    // hat would hold even if the tap did nothing.
    Hold(kHat);
    gestures.TapSelf(commands, {0, 0});
    EXPECT_EQ(WornId(0), kHat);
    EXPECT_EQ(self->holdingId(), 0);
}

TEST_F(TestInputHandlersTest, SwipingUpFromAWornGarmentTakesItOffOnlyWithEmptyHands) {
    Hold(kHat);
    gestures.DragSelf(commands);
    ObjectController* hat = Clothing().GetWearable(0);
    ASSERT_NE(hat, nullptr);

    Hold(kStone);
    EXPECT_EQ(gestures.FilterDragUpCandidates({0, 0}, {hat}), nullptr) << "nothing to take off with a full hand";
    // Called although the filter offered no candidate: DragUp has to refuse a full hand by itself.
    gestures.DragUp(hat, commands);
    EXPECT_EQ(WornId(0), kHat) << "a worn hat stays on while holding something";
    EXPECT_EQ(self->holdingId(), kStone);

    Hold(0);
    EXPECT_EQ(gestures.FilterDragUpCandidates({0, 0}, {hat}), hat);
    gestures.DragUp(hat, commands);
    EXPECT_EQ(WornId(0), 0);
    // Only the id is compared, since the hat in the hand need not be the object that was worn.
    EXPECT_EQ(self->holdingId(), kHat) << "a new hat comes into the hand";
}

TEST_F(TestInputHandlersTest, TapsPickUpAndFillContainersSwipesUpSwapAndEmptyThem) {
    ObjectController* stone = Put(kStone, {1, 0});
    ObjectController* basket = Put(kBasket, {0, 1});
    ObjectController* bush = Put(30, {-1, 0});
    ObjectController* secondStone = Put(kStone, {2, 0});
    ASSERT_TRUE(stone && basket && bush && secondStone);

    gestures.TapOn(stone, commands);
    // The pointer is compared here: the very object that lay on the map moves into the hand, not a
    // copy with the same id.
    EXPECT_EQ(self->heldObject(), stone);
    EXPECT_EQ(map->GetObject(1, 0), nullptr) << "taken off its cell";

    // A full hand takes what is no container; what it held is released, not left hanging in the hand.
    gestures.TapOn(bush, commands);
    EXPECT_EQ(self->heldObject(), bush);
    EXPECT_EQ(map->GetObject(-1, 0), nullptr);
    EXPECT_FALSE(stone->gameObject().activeInHierarchy()) << "the stone went back to its pool";
    gestures.TapOn(secondStone, commands);
    EXPECT_EQ(self->heldObject(), secondStone);
    EXPECT_FALSE(bush->gameObject().activeInHierarchy());

    // A container takes the held item instead of being picked up: the hand goes from the second
    // stone to empty and the count from 0 to 1.
    gestures.TapOn(basket, commands);
    EXPECT_EQ(self->holdingId(), 0);
    EXPECT_EQ(basket->container()->containCount(), 1);

    // A swipe up with something the basket takes swaps it with the basket's front item.
    Hold(31);
    // The basket holds one stone and the hand holds 31. After the swap the hand has 33 and the
    // basket 31, so the count stays at 1.
    gestures.DragUp(basket, commands);
    EXPECT_EQ(self->holdingId(), kStone);
    ASSERT_EQ(basket->container()->containCount(), 1);
    EXPECT_EQ(basket->container()->GetContained(0)->id(), 31);

    // With an empty hand the last item comes out.
    Hold(0);
    // Hold(0) has dropped the stone, so nothing goes in and the count falls from 1 to 0.
    gestures.DragUp(basket, commands);
    EXPECT_EQ(self->holdingId(), 31);
    EXPECT_EQ(basket->container()->containCount(), 0);
    Hold(0);
    gestures.DragUp(basket, commands);
    EXPECT_EQ(self->holdingId(), 0) << "an empty basket gives nothing";
}

TEST_F(TestInputHandlersTest, SwipingDownDropsOntoTheCellAndAnEmptyHandDropsNothing) {
    // All object controllers are counted, not just the target cell, so an object created anywhere
    // by an empty-handed drop would show.
    const size_t before = engine::Engine::Current().FindObjectsOfType<ObjectController>(false).size();
    gestures.DragDown({2, -1}, commands);
    EXPECT_EQ(engine::Engine::Current().FindObjectsOfType<ObjectController>(false).size(), before);

    Hold(kStone);
    gestures.DragDown({2, -1}, commands);
    EXPECT_EQ(self->holdingId(), 0);
    // DragDown returns no object, so the dropped stone is found by its id and target cell.
    ObjectController* dropped = nullptr;
    for (auto* o : engine::Engine::Current().FindObjectsOfType<ObjectController>(false))
        if (o->id() == kStone && o->gridWdPos() == Vec2(2, -1)) dropped = o;
    ASSERT_NE(dropped, nullptr) << "a new stone slides to the cell";
    // The grid position is already the target cell right after the call, while the drawn position
    // slides there over the next frames; hence the wait and the tolerance of 0.05.
    Step(60);
    EXPECT_NEAR(dropped->gameObject().position().x, 2, 0.05);
    EXPECT_NEAR(dropped->gameObject().position().y, -1, 0.05);
}

TEST_F(TestInputHandlersTest, TappingACellWalksThereAndTheFiltersTakeTheFirstOrClosest) {
    gestures.TapOn(Vec2Int{3, 2}, commands);
    // The path is there as soon as the tap returns; the walk itself needs the steps below.
    EXPECT_FALSE(self->path2Dest().empty());
    EXPECT_EQ(self->path2Dest().back(), Vec2Int(3, 2));
    Step(240);
    EXPECT_EQ(self->gridPos(), Vec2Int(3, 2));
    EXPECT_FALSE(commands.commandPending());

    ObjectController* a = Put(kStone, {4, 0});
    ObjectController* b = Put(kStone, {6, 0});
    ObjectController* c = Put(kStone, {5, 1});
    // The point lies exactly on b, yet a is taken because it comes first in the list: this filter
    // goes by order, not distance.
    EXPECT_EQ(gestures.FilterTapOnCandidates({6, 0}, {a, b}), a);
    EXPECT_EQ(gestures.FilterDragToCandidates({6, 0}, {b, a}, true), b);
    EXPECT_EQ(gestures.FilterTapOnCandidates({0, 0}, {}), nullptr);
    // From (5.9, 0.1) the distances are about 1.9 to a, 0.14 to b and 1.27 to c. In the next check
    // a and b are both exactly 1 away.
    EXPECT_EQ(TestGestureHandler::FindClosest({a, b, c}, {5.9f, 0.1f}), b);
    EXPECT_EQ(TestGestureHandler::FindClosest({a, b}, {5, 0}), a) << "the earlier one on a tie";
    EXPECT_EQ(TestGestureHandler::FindClosest({}, {5, 0}), nullptr);
}

}  // namespace
