// The local simulation's records as the players apply them: ages, food, names, holding and walking.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Base64.h"
#include "tutorial/TutorialFixture.h"
#include "tutorial/engine/TutorialPlayers.h"

using namespace game;
using engine::Vec2Int;

namespace {

// Starts each test with a twelve-year-old self player, id 5, at (-3, 0). The producer makes the
// records, and the tests step a few frames before checking so that the players have applied them.
class AppliedRecords : public testsupport::TutorialScene {
protected:
    void SetUp() override {
        testsupport::TutorialScene::SetUp();
        FreeMap();
        self = producer.SpawnPlayer(5, {-3, 0}, HumanGender::Female, SkinTone::Asian, 12, false);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use self
        // without a check.
        ASSERT_NE(self, nullptr);
        Step(3);
    }
    PlayerController* self = nullptr;
};

TEST_F(AppliedRecords, TheSpawnedSelfPlayerStandsAtTwelveWithFullFood) {
    EXPECT_EQ(players->selfPlayer(), self);
    EXPECT_NEAR(self->age(), 12, 0.01);
    EXPECT_EQ(self->foodStore(), 18);
    EXPECT_EQ(self->foodCapacity(), 18);
    EXPECT_FLOAT_EQ(self->heat(), 0.07f);
    EXPECT_FLOAT_EQ(self->ageRate(), 1.f / 600);
    EXPECT_EQ(self->gridPos(), Vec2Int(-3, 0));
}

// The food values trace one store: 4, refilled to 18, set to 10, then 10 + 5 = 15 after a berry,
// and 16 + 5 = 21 after another.
TEST_F(AppliedRecords, AgeOnlyRisesFoodIsTheSelfPlayersAndUnlimited) {
    producer.SetHunger(self, 4, 18);
    Step(3);
    EXPECT_EQ(self->foodStore(), 4);
    auto* mother = producer.SpawnPlayer(1, {5, 0}, HumanGender::Female, SkinTone::Asian, 50, false);
    Step(3);
    EXPECT_EQ(self->foodStore(), 18) << "spawning the mother refills the self player";
    EXPECT_NEAR(mother->age(), 50, 0.01);

    // The hunger is set on the mother, yet the self player's store becomes 10: food records name
    // no player.
    producer.SetHunger(mother, 10, 18);
    Step(3);
    EXPECT_EQ(self->foodStore(), 10);
    ObjectController* berry = Put(31, {6, 6});
    producer.EatFood(self, berry);
    Step(3);
    EXPECT_EQ(self->foodStore(), 15);
    EXPECT_NEAR(self->age(), 14, 0.01) << "a fixed-age action raises a twelve-year-old to 14";
    producer.SetHunger(self, 16, 18);
    Step(3);
    producer.EatFood(self, berry);
    Step(3);
    EXPECT_EQ(self->foodStore(), 21) << "above the capacity";
    EXPECT_EQ(self->foodCapacity(), 18);

    // A lower age is ignored, 13 against 14 here and 14 against the mother's 50 below, while 22 is
    // taken.
    producer.SetAge(self, 13);
    Step(3);
    EXPECT_NEAR(self->age(), 14, 0.01);
    producer.SetAge(self, 22);
    Step(3);
    EXPECT_NEAR(self->age(), 22, 0.01);
    producer.SetAge(mother, 14);
    Step(3);
    EXPECT_NEAR(mother->age(), 50, 0.01);
}

// NameChild is given the name in Base64 and SetName gets it plain; of "Eve Maria" only the first
// word is the given name.
TEST_F(AppliedRecords, TheNamedBabyIsCalledByItsName) {
    auto* baby = producer.SpawnPlayer(4, {-2, 0}, HumanGender::Female, SkinTone::Asian, 0, false);
    Step(3);
    producer.NameChild(baby, engine::Base64Encode("Anna"), "");
    Step(3);
    EXPECT_EQ(baby->givenName(), "Anna");
    producer.SetName(baby, "Eve Maria");
    Step(3);
    EXPECT_EQ(baby->givenName(), "Eve") << "a plain name stays as written";
}

// Picking up splits object 123: 124 goes to the hand and 122 stays in the cell.
TEST_F(AppliedRecords, WhatIsPickedUpArrivesInTheHand) {
    ObjectController* reeds = Put(123, {-2, 0});
    producer.PickUpObject(self, reeds, false);
    Step(3);
    EXPECT_EQ(self->holdingId(), 124);
    EXPECT_EQ(CellText({-2, 0}), "122");
}

TEST_F(AppliedRecords, AWalkResolvesHalfACellBeforeItsEnd) {
    auto walked = producer.MoveToTileAsync(self, {-3, 4}, false);
    // The bound of 600 frames turns a walk that never resolves into a failure instead of a hang.
    for (int i = 0; i < 600 && !walked->resolved(); ++i) Step();
    ASSERT_TRUE(walked->resolved());
    // Measured on the frame that resolved the walk: at y = 3.6, for example, 0.4 of a cell would
    // be left.
    const float dy = 4 - tutorial_players::Position(*self).y;
    EXPECT_GT(dy, 0.f) << "still walking";
    EXPECT_LE(dy, 0.5f);
}

}  // namespace
