// The local simulation operation by operation: the records each one hands to the processor, in commit order
// and with their fields, and the world they leave once applied.
#include <gtest/gtest.h>

#include "engine/Base64.h"
#include "engine/Log.h"
#include "tutorial/TutorialFixture.h"
#include "tutorial/engine/TutorialPlayers.h"
#include "world/ClothingController.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;
using G = GameItem;
using Calls = std::vector<std::string>;

namespace {

// Each test calls producer operations, reads what reached the processor through replay, then steps
// frames and checks the map or the players. Nothing applies inside the committing call, so a
// typical test puts objects down, fills the hand, clears the replay, calls, checks the records,
// steps and looks at the world. The producer builds its records from the live state of player and
// map, not from records still waiting, which is why hand and clothes are set directly before a
// call that depends on them.
class ChangeProducerTest : public testsupport::TutorialScene {
protected:
    void SetUp() override {
        testsupport::TutorialScene::SetUp();
        FreeMap();
        self = producer.SpawnPlayer(5, {-3, 0}, HumanGender::Female, SkinTone::Asian, 12, false);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use self
        // without checking it again.
        ASSERT_NE(self, nullptr);
        // Two frames let the spawn's status and food records apply; after one they would still be
        // pending.
        Step(2);
        // Where the spawn record's receiver puts a player that does not walk.
        self->gameObject().SetPosition({-3, 0, 0});
        // Drops the spawn's own records, so that index 0 is the first record the test itself
        // causes.
        replay->Clear();
    }
    // The index counts records of every kind in commit order since the last Clear, not those of
    // one type. After the calls "status 5", "tile" the tile is Tile(1), and Tile(0) would ask for
    // the wrong kind.
    PlayerStatusUpdate& Status(size_t i) { return *replay->Record<PlayerStatusUpdate>(i); }
    MapTileUpdate& Tile(size_t i) { return *replay->Record<MapTileUpdate>(i); }
    PlayerFoodUpdate& Food(size_t i) { return *replay->Record<PlayerFoodUpdate>(i); }
    // What the self player would hold once its records applied.
    void Hold(int id) {
        // Sets the hand without committing anything. The old object goes first, and an id of 0
        // leaves the hand empty, which the assertion below confirms as holdingId 0.
        self->DropHeldObject();
        if (id > 0) self->SetHeldObject(map->CreateNewObject(id), false);
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // after it.
        ASSERT_EQ(self->holdingId(), id);
    }
    // The usual values of a status record of this producer.
    void ExpectUsual(const PlayerStatusUpdate& s, Vec2Int target, int holding, float age) {
        // Fits only the self player standing at {-3, 0}, because id, display id and destination
        // are fixed here. Records for other players, or with an unusual hand, are checked field by
        // field in their tests.
        EXPECT_EQ(s.id, 5);
        EXPECT_EQ(s.displayId, 10046);
        EXPECT_EQ(Vec2Int(s.actionTargetX, s.actionTargetY), target);
        EXPECT_EQ(s.holdingID, holding);
        // Holds for a carried player too: with baby 4 in the arms both fields are -4.
        EXPECT_EQ(s.cInfo.objectId, s.holdingID);
        EXPECT_TRUE(s.doneMoving);
        EXPECT_FALSE(s.forced);
        EXPECT_EQ(Vec2Int(s.destX, s.destY), Vec2Int(-3, 0));
        // The caller passes the age because it depends on the operation: taking out of a
        // container, using tools and picking plants send the spawn age 12, while picking up,
        // dropping, swapping and eating send 14.
        EXPECT_NEAR(s.age, age, 0.01) << "the player ages between the records";
        EXPECT_FLOAT_EQ(s.invAgeRate, 600);
        EXPECT_FLOAT_EQ(s.lastSpeed, 3.75f);
        EXPECT_EQ(s.clothings.size(), 7u);
        EXPECT_EQ(s.companionID, 0);
        EXPECT_EQ(s.responsibleId, -1);
        EXPECT_FALSE(s.heldYum);
        EXPECT_FALSE(s.showPremiumLook);
        EXPECT_EQ(s.banishmentSeverity, 0);
    }
    // Describes a cell whose object did not travel, hence the old position {0, 0} and speed 0. The
    // content is a comma list with the object first and its contents after it, so "292,33,34" is a
    // 292 holding 33 and 34, and "0" clears the cell. The responsible id is -5, the negated player
    // id, for some operations, -1 for others and 0 for an object spawned on the map.
    void ExpectTile(const MapTileUpdate& t, Vec2Int cell, const std::string& content, int responsible) {
        EXPECT_EQ(Vec2Int(t.wdPosX, t.wdPosY), cell);
        EXPECT_EQ(t.content, content);
        EXPECT_EQ(t.responsibleId, responsible);
        EXPECT_EQ(t.floorId, 0);
        EXPECT_EQ(t.actionType, 0);
        EXPECT_EQ(Vec2Int(t.oldPosX, t.oldPosY), Vec2Int(0, 0));
        EXPECT_FLOAT_EQ(t.speed, 0);
    }

    // Spawned before any other player in SetUp, and so the one that players->selfPlayer() returns.
    PlayerController* self = nullptr;
};

TEST_F(ChangeProducerTest, SpawningMakesTheSelfPlayerDrawnAtItsAgeAtOnce) {
    EXPECT_EQ(players->selfPlayer(), self);
    EXPECT_FLOAT_EQ(self->personObject()->currentAge(), 12);
    // Player 1 is spawned second, to show that a later spawn does not take over the role of self
    // player.
    auto* mother = producer.SpawnPlayer(1, {5, 0}, HumanGender::Female, SkinTone::Asian, 50, false);
    ASSERT_NE(mother, nullptr);
    EXPECT_EQ(replay->calls, (Calls{"status 1", "food"}));
    EXPECT_FLOAT_EQ(mother->personObject()->currentAge(), 50) << "drawn at its age before the record applies";
    EXPECT_EQ(players->selfPlayer(), self) << "the first player made stays the self player";
    const auto& s = Status(0);
    EXPECT_EQ(s.id, 1);
    EXPECT_EQ(s.displayId, 10046);
    EXPECT_FALSE(s.actionAttempt);
    EXPECT_EQ(Vec2Int(s.actionTargetX, s.actionTargetY), Vec2Int(0, 0));
    EXPECT_EQ(s.holdingID, 0);
    EXPECT_EQ(s.heldTransitionSourceID, -1);
    EXPECT_FLOAT_EQ(s.heat, 0.07f);
    EXPECT_EQ(Vec2Int(s.destX, s.destY), Vec2Int(5, 0));
    EXPECT_FLOAT_EQ(s.age, 50);
    EXPECT_FLOAT_EQ(s.invAgeRate, 600);
    // Seven default entries: a fresh player wears nothing in any slot.
    EXPECT_EQ(s.clothings, std::vector<ContainedInfo>(7));
    EXPECT_EQ(Food(1).foodStore, 18);
    EXPECT_EQ(Food(1).foodCapacity, 18);
    EXPECT_EQ(Food(1).lastAteId, 0);
    EXPECT_FLOAT_EQ(Food(1).lastSpeed, 3.75f);
    // The food record goes to the self player, the status record to the mother; neither applies in the call.
    EXPECT_EQ(mother->pendingCount(), 1u);
    EXPECT_EQ(self->pendingCount(), 1u);
    Step(2);
    EXPECT_EQ(mother->pendingCount(), 0u);
    EXPECT_EQ(self->pendingCount(), 0u);

    auto* husband = producer.SpawnPlayer(3, {3, 0}, HumanGender::Male, SkinTone::Tovan, 14, true);
    // The replay was not cleared, so the records of the first spawn keep indexes 0 and 1 and the
    // new status is number 2.
    EXPECT_EQ(Status(2).displayId, 10045);
    EXPECT_FLOAT_EQ(Status(2).invAgeRate, 60) << "a player that ages";
    EXPECT_NE(husband, nullptr);
    // The person table has a female row for Light but no male one, so the display id lookup fails.
    EXPECT_THROW(producer.SpawnPlayer(7, {0, 0}, HumanGender::Male, SkinTone::Light, 20, false), KeyNotFound);
}

TEST_F(ChangeProducerTest, RecordsApplyAtTheFirstDrainAfterTheNextTick) {
    // A record committed at tick T waits until the counter has passed T. Frame 1 drains while the
    // counter is still T, then ticks to T+1; frame 2 drains, applies the record and ticks to T+2.
    // This is why Step(2) is the shortest wait after which the other tests look at the map.
    const int ticks = FrameCounter::ticks();
    producer.SpawnObjectAsync(G::Stone, {1, 1});
    EXPECT_EQ(map->GetObject(1, 1), nullptr) << "not inside the committing call";
    Step(1);
    EXPECT_EQ(FrameCounter::ticks(), ticks + 1) << "one tick a frame";
    EXPECT_EQ(map->GetObject(1, 1), nullptr) << "the drain comes before the tick in a frame";
    Step(1);
    ASSERT_NE(map->GetObject(1, 1), nullptr);
    EXPECT_EQ(map->GetObject(1, 1)->id(), 33);
    EXPECT_EQ(FrameCounter::ticks(), ticks + 2);
}

TEST_F(ChangeProducerTest, SpawnObjectWaitsForTheObjectAndFindsOneAlreadyThere) {
    auto promise = producer.SpawnObjectAsync(G::GooseberryBush, {-2, 1});
    EXPECT_EQ(replay->calls, (Calls{"tile"}));
    ExpectTile(Tile(0), {-2, 1}, "30", 0);
    int frames = 0;
    // The bound turns a promise that never resolves into a failed assertion instead of an endless
    // loop.
    while (!promise->resolved() && frames < 10) {
        Step();
        ++frames;
    }
    ASSERT_TRUE(promise->resolved());
    EXPECT_EQ(frames, 3) << "applied in frame 2, found in that frame's search, delivered in the next";
    EXPECT_EQ(promise->value().get(), map->GetObject(-2, 1));

    ObjectController* bush = map->GetObject(-2, 1);
    // The same object on the same cell. The search succeeds inside the call, but the promise still
    // keeps its one frame of delay, so callers cannot count on a result within the call.
    auto again = producer.SpawnObjectAsync(G::GooseberryBush, {-2, 1});
    EXPECT_FALSE(again->resolved()) << "found at once, delivered one frame later";
    Step();
    ASSERT_TRUE(again->resolved());
    EXPECT_EQ(again->value().get(), bush);
    // With the frame above this makes three, enough for the second call's record to have applied
    // before the instance is compared.
    Step(2);
    EXPECT_EQ(map->GetObject(-2, 1), bush) << "a record with the same id keeps the instance";
}

TEST_F(ChangeProducerTest, PickingUpTransformsLeavesRemainsOrSwaps) {
    // The first three fields set the scene: the object on the ground, its contents if it has some,
    // and what the hand holds beforehand. The last two are expectations: the id in the status
    // record and the content of the tile record, where "0" means the cell ends up empty.
    struct Case {
        int ground;
        std::string content;
        int heldBefore;
        int held;
        std::string left;
    };
    const Case cases[] = {
        {123, "", 0, 124, "122"},          // harvested reeds: a bundle in the hand, stumps on the ground
        {1927, "", 0, 292, "122"},         // the basket lifted out of the stumps
        {805, "", 0, 808, "0"},            // the onion plant comes out whole
        {33, "", 34, 33, "34"},            // the sharp stone and the stone change places
        {292, "292,33,124", 0, 292, "0"},  // a basket with its contents
    };
    // All cases use the same cell, so each Put also replaces what the case before left there, such
    // as the stumps 122.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        ObjectController* o = Put(c.ground, {-2, -1}, c.content);
        ASSERT_NE(o, nullptr);
        Hold(c.heldBefore);
        // Comes after Put and Hold, so that just the two records of the pick up are counted.
        replay->Clear();
        // The last argument asks for the flip and shows up as facingOverride 1; only the 33 case
        // sets it, so both values are covered.
        producer.PickUpObject(self, o, c.ground == 33);
        ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
        const auto& s = Status(0);
        ExpectUsual(s, {-2, -1}, c.held, 14);
        EXPECT_EQ(s.facingOverride, c.ground == 33 ? 1 : 0);
        EXPECT_TRUE(s.heldOriginValid);
        EXPECT_EQ(Vec2Int(s.heldOriginX, s.heldOriginY), Vec2Int(-2, -1));
        EXPECT_EQ(s.heldTransitionSourceID, -1);
        // An object with no entry in the picked up table goes into the hand as it is, contents
        // included. One that transforms arrives without contents.
        if (c.ground == 292)
            EXPECT_EQ(s.cInfo.ToString(), "292,33,124");
        else
            EXPECT_TRUE(s.cInfo.contained.empty());
        // A swap needs no third record: the tile that would clear the cell carries the formerly
        // held object instead, here "34".
        ExpectTile(Tile(1), {-2, -1}, c.left, -5);
        Step(2);
        EXPECT_EQ(CellText({-2, -1}), c.left);
        Hold(0);
    }
}

TEST_F(ChangeProducerTest, DroppingPutsTheObjectWithItsContentsOnTheCell) {
    // The basket passed to the call stands on another cell and carries the contents, while Hold
    // creates a separate 292 from its id alone. The contents in the tile record therefore come
    // from the argument, not from the hand.
    ObjectController* basket = Put(292, {4, 4}, "292,33,34");
    Hold(292);
    replay->Clear();
    auto promise = producer.DropObjectAsync(self, basket, Vec2Int{0, -1});
    ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
    ExpectUsual(Status(0), {0, -1}, 0, 14);
    EXPECT_TRUE(Status(0).actionAttempt);
    ExpectTile(Tile(1), {0, -1}, "292,33,34", -5);
    // The promise for a new object needs three frames, as in the spawn test: applied and found in
    // the second, delivered in the third. Four leave one to spare.
    Step(4);
    EXPECT_EQ(CellText({0, -1}), "292,33,34");
    ASSERT_TRUE(promise->resolved());
    EXPECT_EQ(promise->value().get(), map->GetObject(0, -1));
}

TEST_F(ChangeProducerTest, PuttingIntoAContainerFillsTheFirstEmptySlot) {
    ObjectController* basket = Put(292, {1, 2}, "292,33");
    // The call gets nullptr for the object, so the 34 in the expected content can only come from
    // the hand.
    Hold(34);
    replay->Clear();
    auto promise = producer.PutObjectInContainerAsync(self, nullptr, basket);
    ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
    ExpectUsual(Status(0), {1, 2}, 0, 14);
    ExpectTile(Tile(1), {1, 2}, "292,33,34", -5);
    EXPECT_FALSE(promise->resolved());
    // The promise waits for a container on the cell, not for its new contents. It resolves after
    // one frame, while the tile record applies in the second, so a caller that needs the contents
    // has to wait longer.
    Step();
    EXPECT_TRUE(promise->resolved()) << "the container already stands there: one frame later";
    Step();
    EXPECT_EQ(CellText({1, 2}), "292,33,34");

    // Full: only the error line, yet the promise resolves with the container.
    Put(292, {1, 2}, "292,33,34,124");
    replay->Clear();
    engine::LogCapture log;
    auto full = producer.PutObjectInContainerAsync(self, nullptr, map->GetObject(1, 2));
    EXPECT_TRUE(replay->calls.empty());
    EXPECT_TRUE(log.Contains("Cannot put an object in a full container"));
    Step();
    ASSERT_TRUE(full->resolved());
    EXPECT_EQ(full->value().get(), map->GetObject(1, 2));
}

TEST_F(ChangeProducerTest, TakingOutOfAContainerTakesTheLastFilledSlot) {
    ObjectController* basket = Put(292, {2, 2}, "292,33,34");
    replay->Clear();
    // From "292,33,34" the last filled slot gives 34 to the hand and "292,33" remains. The emptied
    // slot is cut from the text rather than written as 0.
    auto promise = producer.PickUpObjectFromContainer(self, basket);
    ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
    ExpectUsual(Status(0), {2, 2}, 34, 12);
    EXPECT_TRUE(Status(0).heldOriginValid);
    EXPECT_EQ(Status(0).heldTransitionSourceID, 0);
    ExpectTile(Tile(1), {2, 2}, "292,33", -1);
    Step(2);
    EXPECT_EQ(CellText({2, 2}), "292,33");
    EXPECT_TRUE(promise->resolved());

    ObjectController* empty = Put(292, {3, 2});
    replay->Clear();
    engine::LogCapture log;
    // A plain try block, because the message is checked as well as the type. The error is raised
    // before anything is committed, which the empty call list confirms.
    try {
        producer.PickUpObjectFromContainer(self, empty);
        FAIL() << "an empty container raises";
    } catch (const KeyNotFound& e) {
        EXPECT_STREQ(e.what(), "Container is empty!");
    }
    EXPECT_TRUE(replay->calls.empty());
    EXPECT_TRUE(log.Contains("Container is empty!"));
}

TEST_F(ChangeProducerTest, SwappingWithAContainerLeavesTheHeldObjectAloneInIt) {
    ObjectController* basket = Put(292, {2, 3}, "292,33,34");
    Hold(124);
    replay->Clear();
    // The first slot is the one exchanged, so the hand receives 33, whereas
    // PickUpObjectFromContainer would have taken 34. The tile record is built from the container's
    // id and the held object: "292,124".
    auto promise = producer.SwapHeldItemWithItemInContainerAsync(self, basket);
    ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
    ExpectUsual(Status(0), {2, 3}, 33, 14);
    ExpectTile(Tile(1), {2, 3}, "292,124", -5);
    Step(2);
    EXPECT_EQ(CellText({2, 3}), "292,124");
    EXPECT_TRUE(promise->resolved());

    ObjectController* empty = Put(292, {3, 3});
    replay->Clear();
    engine::LogCapture log;
    // Unlike taking out of an empty container, this logs and returns without raising.
    producer.SwapHeldItemWithItemInContainer(self, empty);
    EXPECT_TRUE(replay->calls.empty()) << "an empty first slot builds nothing";
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(ChangeProducerTest, ToolsChangeTheirTargetsByTheTables) {
    // The expected values follow the tool tables. A tool without a row for the target stays in the
    // hand, as 34 does on 121, and a target without a row stays on the ground, as 32 does under
    // 33, which itself becomes 34. resolvedId is read only when the target changes.
    struct Case {
        int tool, target, newTool;
        std::string left;  // "" : the target stays and the promise is resolved at once
        int resolvedId;
    };
    const Case cases[] = {
        {124, 124, 0, "292", 292}, {33, 32, 34, "", 32}, {34, 121, 34, "123", 123},
        {395, 213, 0, "396", 396}, {382, 396, 235, "399", 399},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tool) + " on " + std::to_string(c.target));
        ObjectController* target = Put(c.target, {1, -2});
        Hold(c.tool);
        replay->Clear();
        auto promise = producer.UseToolOnAsync(self, target);
        const auto& s = Status(0);
        ExpectUsual(s, {1, -2}, c.newTool, 12);
        EXPECT_TRUE(s.heldOriginValid);
        EXPECT_EQ(Vec2Int(s.heldOriginX, s.heldOriginY), Vec2Int(1, -2));
        EXPECT_EQ(s.heldTransitionSourceID, 0);
        if (c.left.empty()) {
            EXPECT_EQ(replay->calls, (Calls{"status 5"}));
            ASSERT_TRUE(promise->resolved());
            // With no new object to wait for, the promise holds the very instance that was passed
            // in.
            EXPECT_EQ(promise->value().get(), target);
        } else {
            ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
            ExpectTile(Tile(1), {1, -2}, c.left, -1);
            for (int i = 0; i < 4 && !promise->resolved(); ++i) Step();
            ASSERT_TRUE(promise->resolved());
            ASSERT_NE(promise->value().get(), nullptr);
            EXPECT_EQ(promise->value()->id(), c.resolvedId);
            EXPECT_EQ(promise->value().get(), map->GetObject(1, -2));
        }
        Hold(0);
    }
    // A 292 has no entry in the tool tables, so the lookup raises instead of leaving both objects
    // as they are.
    Hold(292);
    EXPECT_THROW(producer.UseToolOnAsync(self, map->GetObject(1, -2)), KeyNotFound) << "a basket is no tool";
}

TEST_F(ChangeProducerTest, PlantsYieldAndChangeByTheTables) {
    // Here "" and "0" mean different things. An empty text stands for a plant without a state row:
    // it stays and no tile record goes out. "0" stands for a plant whose row says Empty: a tile
    // record clears its cell.
    struct Case {
        int plant, yield;
        std::string left;
    };
    const Case cases[] = {{763, 768, "761"}, {30, 31, ""}, {2142, 2143, ""}, {805, 808, "0"}, {36, 395, "404"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plant);
        ObjectController* plant = Put(c.plant, {9, -7});
        replay->Clear();
        auto promise = producer.PickPlantAsync(self, plant);
        ExpectUsual(Status(0), {9, -7}, c.yield, 12);
        EXPECT_TRUE(Status(0).heldOriginValid);
        EXPECT_EQ(Status(0).heldTransitionSourceID, 0);
        if (c.left.empty()) {
            EXPECT_EQ(replay->calls, (Calls{"status 5"}));
            ASSERT_TRUE(promise->resolved());
            EXPECT_EQ(promise->value().get(), plant);
            // Nothing changes on the ground for these plants, so there is no cell to compare.
            continue;
        }
        ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
        ExpectTile(Tile(1), {9, -7}, c.left, -1);
        if (c.left == "0") {
            EXPECT_TRUE(promise->resolved()) << "a plant that disappears is not waited for";
            // There is no object left to hand over, so a caller must expect a null value here.
            EXPECT_EQ(promise->value().get(), nullptr);
        } else {
            for (int i = 0; i < 4 && !promise->resolved(); ++i) Step();
            ASSERT_TRUE(promise->resolved());
            EXPECT_EQ(promise->value()->id(), std::stoi(c.left));
        }
        // Still needed for the plant that disappears: its promise resolved inside the call, before
        // the tile record could apply.
        Step(2);
        EXPECT_EQ(CellText({9, -7}), c.left);
    }
}

TEST_F(ChangeProducerTest, EatingSendsTheMealAndTheFoodOfTheTablePlusTwo) {
    ObjectController* berry = Put(31, {5, 5});
    Hold(31);
    replay->Clear();
    producer.EatFood(self, berry);
    ASSERT_EQ(replay->calls, (Calls{"status 5", "food"}));
    ExpectUsual(Status(0), {-3, 0}, 0, 14);
    EXPECT_TRUE(Status(0).justAte);
    EXPECT_EQ(Status(0).justAteId, 31);
    const auto& f = Food(1);
    // The table gives 31 three points and the producer adds two, so the record asks for five more
    // than the player has. The player's store can be read after the call because the food record
    // has not applied yet.
    EXPECT_EQ(f.foodStore, tutorial_players::FoodStore(*self) + 3 + 2);
    EXPECT_EQ(f.foodCapacity, tutorial_players::FoodCapacity(*self));
    EXPECT_EQ(f.lastAteId, 31);
    EXPECT_EQ(f.lastAteFillMax, 0);
    EXPECT_EQ(f.responsibleId, -1);
    EXPECT_EQ(f.yumBonus, 0);
    EXPECT_EQ(f.yumMultiplier, 0);

    ObjectController* banana = Put(2143, {5, 6});
    replay->Clear();
    // 2143 can be eaten from a plant's yield but has no row in the food table. The status record
    // is committed before that lookup, so the error leaves it behind without a food record.
    EXPECT_THROW(producer.EatFood(self, banana), KeyNotFound);
    EXPECT_EQ(replay->calls, (Calls{"status 5"})) << "the status record went out before the lookup failed";
}

TEST_F(ChangeProducerTest, HungerAgeNamesSpeechAndLineage) {
    auto* mother = producer.SpawnPlayer(1, {5, 0}, HumanGender::Female, SkinTone::Asian, 50, false);
    Step(2);
    replay->Clear();
    EXPECT_TRUE(producer.SetHunger(mother, 4, 18)->resolved());
    EXPECT_EQ(replay->calls, (Calls{"food"}));
    EXPECT_EQ(Food(0).foodStore, 4);
    EXPECT_EQ(Food(0).foodCapacity, 18);
    EXPECT_EQ(self->pendingCount(), 1u) << "whoever was meant, the self player gets it";
    EXPECT_EQ(mother->pendingCount(), 0u);

    replay->Clear();
    producer.SetAge(self, 22);
    // Setting the age aims at no cell, so the action target is {0, 0} and not the player's own
    // position.
    ExpectUsual(Status(0), {0, 0}, 0, 22);
    EXPECT_FALSE(Status(0).actionAttempt);
    EXPECT_EQ(Status(0).heldTransitionSourceID, 0);

    replay->Clear();
    producer.SetName(mother, "Ave Maria");
    // One call, two records: the name and the sentence spoken by the child. That makes five
    // records from four calls.
    producer.NameChild(self, engine::Base64Encode("Anna"), "ignored");
    producer.PlayerSay(mother, "Hello");
    producer.SetAncestors(self, {1, 2});
    EXPECT_EQ(replay->calls, (Calls{"name 1", "name 5", "speech 5", "speech 1", "lineage 5"}));
    EXPECT_EQ(replay->Record<PlayerNameUpdate>(0)->name, "Ave Maria") << "passed on unchanged";
    EXPECT_EQ(replay->Record<PlayerNameUpdate>(1)->name, "QW5uYQ==");
    // The name record keeps the encoded text it was given, while the speech decodes it first,
    // builds the sentence and encodes the whole.
    EXPECT_EQ(*engine::Base64Decode(replay->Record<PlayerSpeechUpdate>(2)->text), "You are Anna");
    EXPECT_FALSE(replay->Record<PlayerSpeechUpdate>(2)->isCurse);
    EXPECT_EQ(*engine::Base64Decode(replay->Record<PlayerSpeechUpdate>(3)->text), "Hello");
    EXPECT_EQ(replay->Record<PlayerLineageUpdate>(4)->ancestorIds, (std::vector<int>{1, 2}));

    // A given name that is not base64 is spoken as it is.
    replay->Clear();
    // The exclamation mark is outside the base64 alphabet, so decoding fails and the text is used
    // directly.
    producer.NameChild(self, "Anna!", "");
    EXPECT_EQ(*engine::Base64Decode(replay->Record<PlayerSpeechUpdate>(1)->text), "You are Anna!");
}

TEST_F(ChangeProducerTest, CarryingABabyClearsItsCell) {
    // The baby is spawned on the self player's own cell, so the origin of the held object is that
    // cell as well.
    auto* baby = producer.SpawnPlayer(4, {-3, 0}, HumanGender::Female, SkinTone::Asian, 0, false);
    Step(2);
    baby->gameObject().SetPosition({-3, 0, 0});
    // Gives the clearing tile record something to remove; on an empty cell the last check would
    // pass without it.
    Put(33, {-3, 0});
    replay->Clear();
    producer.PickUpBaby(self, baby);
    ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
    // A carried player is written as its negated id, which keeps it apart from object ids: baby 4
    // becomes -4.
    ExpectUsual(Status(0), {-3, 0}, -4, 14);
    EXPECT_TRUE(Status(0).heldOriginValid);
    EXPECT_EQ(Vec2Int(Status(0).heldOriginX, Status(0).heldOriginY), Vec2Int(-3, 0));
    EXPECT_EQ(Status(0).heldTransitionSourceID, -1);
    ExpectTile(Tile(1), {-3, 0}, "0", -5);
    Step(2);
    EXPECT_EQ(map->GetObject(-3, 0), nullptr);
}

TEST_F(ChangeProducerTest, HandsClothesAndFacing) {
    replay->Clear();
    producer.SpawnObjectInHand(self, G::Gooseberry);
    ExpectUsual(Status(0), {-3, 0}, 31, 12);
    EXPECT_FALSE(Status(0).actionAttempt);
    EXPECT_EQ(Status(0).heldTransitionSourceID, 0);
    EXPECT_EQ(Status(0).facingOverride, 0) << "drawn unflipped";

    replay->Clear();
    // The 31 from the previous call is still only a pending record, since no frame has run, so it
    // has to be put in the hand here.
    Hold(31);
    producer.SpawnClothesOnPlayer(self, G::SealskinCoat);
    ExpectUsual(Status(0), {0, 0}, 31, 12);
    EXPECT_FALSE(Status(0).actionAttempt);
    // The clothing table sends the coat to slot 1. The hand keeps its 31, because the coat goes
    // straight onto the body.
    EXPECT_EQ(Status(0).clothings[1], (ContainedInfo{712, {}}));
    // A basket has no row in the clothing slot table.
    EXPECT_THROW(producer.SpawnClothesOnPlayer(self, G::Basket), KeyNotFound);

    replay->Clear();
    Hold(712);
    producer.PutOnHeldClothing(self);
    ExpectUsual(Status(0), {-3, 0}, 0, 14);
    EXPECT_EQ(Status(0).clothings[1], (ContainedInfo{712, {}}));
    // The other slots are copied from what the player wears, which is nothing, as the coat from
    // the call before has not applied.
    for (int slot : {0, 2, 3, 4, 5, 6}) EXPECT_EQ(Status(0).clothings[slot].objectId, 0);

    replay->Clear();
    auto flipped = producer.FlipPlayerAsync(self);
    // Still 712 in the hand, although the record above put it on: that record has not applied, and
    // the flip reads the live hand.
    ExpectUsual(Status(0), {-3, 0}, 712, 12);
    EXPECT_EQ(Status(0).facingOverride, 1);
    EXPECT_FALSE(Status(0).actionAttempt);
    EXPECT_FALSE(flipped->resolved());
    Step();
    EXPECT_TRUE(flipped->resolved());
}

TEST_F(ChangeProducerTest, WornClothesAreReadSlotBySlotWithTheirContents) {
    auto* clothing = tutorial_players::Clothing(*self);
    ASSERT_NE(clothing, nullptr);
    ContainedInfo coat{712, {}};
    // A worn container with two filled slots; slot 5 is where the table places a backpack.
    ContainedInfo pack{198, {{33, {}}, {124, {}}}};
    clothing->ChangeClothing(1, &coat);
    clothing->ChangeClothing(5, &pack);
    const auto clothes = ChangeProducer::RebuildClothesState(*self);
    ASSERT_EQ(clothes.size(), 7u);
    EXPECT_EQ(clothes[1], coat);
    EXPECT_EQ(clothes[5].ToString(), "198,33,124");
    EXPECT_EQ(clothes[0], ContainedInfo{});

    replay->Clear();
    producer.GetObjectFromWornContainer(self);
    ASSERT_EQ(replay->calls, (Calls{"status 5"}));
    EXPECT_EQ(Status(0).holdingID, 124);
    // The removed object shows up in holdingID alone while cInfo stays at its default, so
    // ExpectUsual would fail on this record.
    EXPECT_EQ(Status(0).cInfo, ContainedInfo{});
    // A worn container keeps its emptied slot as 0, where a container on the ground drops it from
    // the text.
    EXPECT_EQ(Status(0).clothings[5].ToString(), "198,33,0");

    replay->Clear();
    ObjectController* coatOnGround = clothing->GetWearable(1);
    producer.TakeOffClothing(self, coatOnGround);
    EXPECT_EQ(Status(0).holdingID, 712);
    EXPECT_EQ(Status(0).clothings[1], ContainedInfo{});
    // The 124 is back in the pack, because the earlier removal never applied and this record is
    // built again from the clothes actually worn.
    EXPECT_EQ(Status(0).clothings[5].ToString(), "198,33,124");
}

TEST_F(ChangeProducerTest, CraftingAndTheCarriedContainer) {
    ObjectController* straw = Put(227, {1, 1});
    ObjectController* bundle = Put(124, {6, 6});
    replay->Clear();
    auto made = producer.CraftObjectAsync(self, bundle, straw, G::Basket);
    // The first status takes the bundle into the hand, the second uses it up on the straw, and the
    // tile puts the result on the straw's cell. The hand needs no preparation for this.
    ASSERT_EQ(replay->calls, (Calls{"status 5", "status 5", "tile"}));
    EXPECT_FALSE(Status(0).actionAttempt);
    EXPECT_EQ(Status(0).holdingID, 124);
    EXPECT_FALSE(Status(0).heldOriginValid);
    EXPECT_EQ(Vec2Int(Status(0).heldOriginX, Status(0).heldOriginY), Vec2Int(-3, 0));
    EXPECT_EQ(Vec2Int(Status(1).actionTargetX, Status(1).actionTargetY), Vec2Int(1, 1));
    EXPECT_EQ(Status(1).holdingID, 0);
    // Names the object the hand held before it emptied, so the second record can be tied to the
    // first.
    EXPECT_EQ(Status(1).heldTransitionSourceID, 124);
    ExpectTile(Tile(2), {1, 1}, "292", -5);
    for (int i = 0; i < 4 && !made->resolved(); ++i) Step();
    ASSERT_TRUE(made->resolved());
    EXPECT_EQ(made->value()->id(), 292);

    replay->Clear();
    // The carried container becomes its empty form 292 in the hand, and the filling 1101 lands on
    // the given cell. The same 1101 is the transition source of the status record, and the final
    // true becomes facingOverride 1.
    auto emptied = producer.EmptyCarriedContainerAsync(self, nullptr, G::Basket, G::FertileSoilPile, {2, -1}, true);
    ASSERT_EQ(replay->calls, (Calls{"status 5", "tile"}));
    EXPECT_EQ(Status(0).facingOverride, 1);
    EXPECT_EQ(Status(0).holdingID, 292);
    EXPECT_EQ(Status(0).heldTransitionSourceID, 1101);
    ExpectTile(Tile(1), {2, -1}, "1101", -5);
    for (int i = 0; i < 4 && !emptied->resolved(); ++i) Step();
    EXPECT_TRUE(emptied->resolved());
}

TEST_F(ChangeProducerTest, AnimalsMoveWithTheirOldCellAndSpeed) {
    ObjectController* sheep = Put(575, {2, 3});
    replay->Clear();
    producer.MoveAnimal(sheep, {3, 3});
    // One record covers both cells: it is addressed to the new one and names the old one, so no
    // separate tile clears {2, 3}. ExpectTile does not fit, since it wants old position {0, 0} and
    // speed 0.
    ASSERT_EQ(replay->calls, (Calls{"tile"}));
    const auto& t = Tile(0);
    EXPECT_EQ(Vec2Int(t.wdPosX, t.wdPosY), Vec2Int(3, 3));
    EXPECT_EQ(t.content, "575");
    EXPECT_EQ(t.responsibleId, -1);
    EXPECT_EQ(Vec2Int(t.oldPosX, t.oldPosY), Vec2Int(2, 3));
    EXPECT_FLOAT_EQ(t.speed, 2);
}

}  // namespace

namespace {

TEST_F(ChangeProducerTest, TheAnimalWanderStepsToAFreeNeighbourAndEndsWithTheAnimal) {
    ObjectController* sheep = Put(575, {2, 3});
    replay->Clear();
    replay->AddAnimal(sheep);
    for (int i = 0; i < 50; ++i) eng().Frame(0.03f);  // 1.5 s: the first step after one second
    ASSERT_FALSE(replay->calls.empty());
    EXPECT_EQ(replay->calls.front(), "tile");
    const auto& t = Tile(0);
    EXPECT_EQ(t.content, "575");
    EXPECT_EQ(Vec2Int(t.oldPosX, t.oldPosY), Vec2Int(2, 3));
    // The distances along both axes add up to 1 for a straight step, for example 1 + 0 at {3, 3};
    // a diagonal step would give 2.
    EXPECT_EQ(std::abs(t.wdPosX - 2) + std::abs(t.wdPosY - 3), 1) << "one unit step";
    EXPECT_FLOAT_EQ(t.speed, 2);

    // Once the animal has gone, the wander schedules nothing more.
    auto step = replay->RandomlyMoveAnimal(nullptr);
    // Running a step for no animal must do nothing harmful, the state a scheduled step meets after
    // its animal is destroyed.
    step();
    map->RmvObject(sheep);
    engine::GameObject::Destroy(sheep->gameObjectPtr());
    // These 4.5 seconds let steps that were already scheduled run out. Only the second stretch,
    // after the Clear, is judged, and it is well beyond the one second before a first step.
    for (int i = 0; i < 150; ++i) eng().Frame(0.03f);
    replay->Clear();
    for (int i = 0; i < 150; ++i) eng().Frame(0.03f);
    EXPECT_TRUE(replay->calls.empty());
}

TEST_F(ChangeProducerTest, PlayerWaitsResolveOnceThePlayerStandsThere) {
    auto spawned = producer.SpawnPlayerAsync(1, {5, 0}, HumanGender::Female, SkinTone::Asian, 50, false);
    // Away from the position, the wait holds; the spawn's status record puts the player there.
    Step(1);
    // Moves the player off its target before the status record applies in frame 2. The wait must
    // therefore compare positions and cannot be satisfied by the player merely existing.
    if (auto* p = players->GetRealPlayer(1); p && !spawned->resolved()) p->SetStillPosition(9, 9);
    EXPECT_FALSE(spawned->resolved()) << "not before the player stands on the position";
    Step(4);
    ASSERT_TRUE(spawned->resolved());
    EXPECT_EQ(tutorial_players::GridPos(*players->GetRealPlayer(1)), Vec2Int(5, 0));
    EXPECT_EQ(spawned->value().get(), players->GetRealPlayer(1));

    replay->Clear();
    auto walked = producer.MoveToTileAsync(self, {-3, 1}, true);
    EXPECT_TRUE(replay->calls.empty()) << "a walk sends no record";
    // A walk takes many frames and its length is not fixed here; the bound only stops a walk that
    // does not arrive.
    for (int i = 0; i < 300 && !walked->resolved(); ++i) Step();
    EXPECT_TRUE(walked->resolved());
    EXPECT_EQ(tutorial_players::GridPos(*self), Vec2Int(-3, 1));
}

}  // namespace
