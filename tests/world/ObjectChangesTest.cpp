/*
 * Feeds text messages to ObjectChange::Deserialize and checks the typed object that comes back, or
 * the error text when reading fails. A message starts with a tag and carries its fields as
 * blank-separated tokens, either on the tag's own line or, for OBJECT_UPDATE, on one line per
 * object below it. The tests go from single-line messages to full updates and then to malformed
 * input, where a helper turns the thrown exception into a string to compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "world/ObjectChanges.h"

using namespace game;

namespace {

template <typename T>
std::string ErrorOf(const std::string& text) {
    // An empty result means that nothing was thrown, so an input that is wrongly accepted shows up
    // as a mismatch in the table of errors. Exceptions of unrelated types pass through to the
    // test.
    try {
        ObjectChange::Deserialize<T>(text);
    } catch (const ObjectDeserializationException& e) {
        return e.what();
    }
    return "";
}

TEST(ObjectChangesTest, LinesOfTheCompanionMessages) {
    auto end = ObjectChange::Deserialize<ObjectMoveEnd>("MOVE_END 7 10 20");
    EXPECT_EQ(end->InstanceId, 7);
    EXPECT_EQ(end->Position, (std::pair<int, int>{10, 20}));

    auto sat = ObjectChange::Deserialize<ObjectSatiety>("SATIETY 7 3 10");
    EXPECT_EQ(sat->Value, 3);
    EXPECT_EQ(sat->Capacity, 10);

    // With no tokens after the id the list is absent, not empty, and the active ability is -1. In
    // "1;4 4" the semicolons split the list and the last token is the active one.
    auto none = ObjectChange::Deserialize<ObjectAbilities>("ABILITIES 7");
    EXPECT_FALSE(none->Abilities.has_value());
    EXPECT_EQ(none->ActiveAbility, -1);
    auto some = ObjectChange::Deserialize<ObjectAbilities>("ABILITIES 7 1;4 4");
    EXPECT_EQ(some->Abilities, (std::vector<int>{1, 4}));
    EXPECT_EQ(some->ActiveAbility, 4);

    // The 0 is the number of path cells, so the three times and speed values follow it at once.
    auto move = ObjectChange::Deserialize<ObjectMoveBegin>("MOVE_BEGIN 7 0 1.5 0.5 2");
    EXPECT_TRUE(move->Path.empty());
    EXPECT_FLOAT_EQ(move->TotalTime, 1.5f);
    EXPECT_FLOAT_EQ(move->ElapsedTime, 0.5f);
    EXPECT_FLOAT_EQ(move->Speed, 2.f);

    auto spawned = ObjectChange::Deserialize<ObjectSpawned>("SPAWNED 7 1 2 3 575 \"RG9n\"");
    EXPECT_EQ(spawned->OwnerId, 3);
    EXPECT_EQ(spawned->DisplayId, 575);
    EXPECT_EQ(spawned->Name, "Dog");

    auto despawned = ObjectChange::Deserialize<ObjectDespawned>("DESPAWNED 7 1  2 4");
    EXPECT_EQ(despawned->Reason, 4) << "runs of blanks count as one";
}

TEST(ObjectChangesTest, FullUpdates) {
    // In the second line, 2 announces the cells 10 20 and 1 0, then come total time 4, elapsed
    // time 1, speed 2, abilities 1;2, active ability 1 and food 5 of 10. In the first line the
    // count 0 is followed directly by -1 for no abilities: an empty path has no time or speed
    // tokens here, unlike in MOVE_BEGIN.
    auto u = ObjectChange::Deserialize<ObjectUpdate>(
        "OBJECT_UPDATE\n7 10 20 3 575 RG9n 0 -1 0 5 10\n7 10 20 3 575 RG9n 2 10 20 1 0 4 1 2 1;2 1 5 10\n");
    ASSERT_EQ(u->changes.size(), 2u);
    const auto& a = *u->changes[0];
    EXPECT_EQ(a.InstanceId, 7);
    EXPECT_EQ(a.Position, (std::pair<int, int>{10, 20}));
    EXPECT_EQ(a.OwnerId, 3);
    EXPECT_EQ(a.DisplayId, 575);
    EXPECT_EQ(a.Name, "Dog");
    EXPECT_FALSE(a.Path.has_value());
    EXPECT_EQ(a.TotalTime, 0.f);
    EXPECT_FALSE(a.Abilities.has_value());
    EXPECT_EQ(a.ActiveAbility, -1);
    EXPECT_EQ(a.Food, 5);
    EXPECT_EQ(a.MaxFood, 10);
    const auto& b = *u->changes[1];
    EXPECT_EQ(b.Path, (CellPath{{10, 20}, {1, 0}}));
    EXPECT_FLOAT_EQ(b.TotalTime, 4);
    EXPECT_FLOAT_EQ(b.ElapsedTime, 1);
    EXPECT_FLOAT_EQ(b.Speed, 2);
    EXPECT_EQ(b.Abilities, (std::vector<int>{1, 2}));
    EXPECT_EQ(b.ActiveAbility, 1);

    EXPECT_TRUE(ObjectChange::Deserialize<ObjectUpdate>("OBJECT_UPDATE\n")->changes.empty());

    // Blanks before, between and after the tokens of each line read as none, in every line.
    auto padded = ObjectChange::Deserialize<ObjectUpdate>(
        "OBJECT_UPDATE\n7 10 20 3 575 RG9n 0 -1 0 5 10   \n\n  7  10 20 3 575 RG9n 2 10 20 1 0 4 1 2 1;2 1 5 10 \n");
    ASSERT_EQ(padded->changes.size(), 2u);
    EXPECT_EQ(padded->changes[0]->Food, 5);
    EXPECT_EQ(padded->changes[0]->MaxFood, 10);
    EXPECT_EQ(padded->changes[1]->Path, b.Path);
    EXPECT_EQ(padded->changes[1]->MaxFood, 10);
    auto spaced = ObjectChange::Deserialize<ObjectAbilities>("ABILITIES  7   1;4  4");
    EXPECT_EQ(spaced->Abilities, (std::vector<int>{1, 4}));
    EXPECT_EQ(spaced->ActiveAbility, 4);
}

TEST(ObjectChangesTest, ReadingErrors) {
    struct Case {
        std::string error, expected;
    };
    // The huge path count must end in missing data once the tokens run out. Line breaks in the
    // quoted message appear as a backslash and an n.
    const Case cases[] = {
        {ErrorOf<ObjectMoveEnd>("MOVE_END 7 10"), "Missing data, MOVE_END 7 10"},
        {ErrorOf<ObjectNamed>("NAME 7 !!notbase64"), "Malformed message, NAME 7 !!notbase64"},
        {ErrorOf<ObjectSatiety>("SATIETY 7 x 10"), "Malformed message, SATIETY 7 x 10"},
        {ErrorOf<ObjectTransition>("TRANSITION"), "Malformed message TRANSITION"},
        {ErrorOf<ObjectTransition>("TRANSITION 1 2\nTRANSITION 1 3"), "Expected a single content line, got 2"},
        {ErrorOf<ObjectMoveBegin>("MOVE_BEGIN 7 2147483647 1 2"), "Missing data, MOVE_BEGIN 7 2147483647 1 2"},
        {ErrorOf<ObjectUpdate>("OBJECT_UPDATE\n7 10 20 3 575 RG9n 0 -1"), "Missing data, OBJECT_UPDATE\\n7 10 20 3 575 RG9n 0 -1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error, c.expected);
    // A negative path count is expected as std::out_of_range, so it is checked apart from the
    // table of message texts.
    EXPECT_THROW(ObjectChange::Deserialize<ObjectMoveBegin>("MOVE_BEGIN 7 -1 1 2 3"), std::out_of_range);
}

}  // namespace
