// Companion creatures against the real catalogue and world map: the records of the server's creature lines
// applied through the creature's stream or at once, walking between updates, and the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/FrameCounter.h"
#include "world/MapRecords.h"
#include "engine/Log.h"
#include "support/GameFixture.h"
#include "world/ControlledObjectController.h"
#include "world/GridCells.h"
#include "world/ObjectChanges.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/PathLoops.h"
#include "world/WorldMap.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;

namespace {

constexpr int kSheep = 575, kPuppy = 1645, kGooseberry = 31, kStone = 33;

template <typename T>
std::shared_ptr<T> Line(const std::string& text) {
    return ObjectChange::Deserialize<T>(text);
}

class CompanionCreatureTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        catalogue = engine::GameObject::Create("ObjectManager")->AddComponent<ObjectManager>();
        map = engine::GameObject::Create("WorldMap")->AddComponent<WorldMap>();
        registry = engine::GameObject::Create("Creatures")->AddComponent<ControlledObjectManager>();
        Step();
        ASSERT_TRUE(catalogue->EnsureLoaded());
        ASSERT_EQ(ControlledObjectManager::singleton(), registry);
    }
    ControlledObjectController* Make(int id = 7) { return registry->CreateControlledObject(id, kSheep, "Dog", map); }
    // Commits a record and lets its server frame pass, as "FM" and the next pre-update do.
    template <typename T>
    void Apply(ControlledObjectController* c, std::shared_ptr<T> record) {
        c->Commit(record);
        FrameCounter::Tick();
        c->PreUpdate();
    }
    void Walking(ControlledObjectController* c, const std::string& pathTokens, float speed) {
        Apply(c, Line<ObjectMoveBegin>("MOVE_BEGIN 7 " + pathTokens + " 10 0 " + std::to_string(speed)));
    }

    ObjectManager* catalogue = nullptr;
    WorldMap* map = nullptr;
    ControlledObjectManager* registry = nullptr;
};

TEST(PathLoopsTest, AWalkerOffThePathCountsAsOnItsNearestCell) {
    const std::vector<Vec2Int> path = {{0, 0}, {1, 0}, {2, 0}, {2, 2}};
    struct Case {
        Vec2Int cell, expected;
    } cases[] = {
        {{1, 0}, {1, 0}},   // on the path
        {{1, 1}, {1, 0}},   // the nearest path cell
        {{2, 1}, {2, 2}},   // a tie between (2, 0) and (2, 2): the later one
        {{-5, 0}, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(NearestPathCell(path, c.cell), c.expected) << c.cell.x << "," << c.cell.y;
    EXPECT_EQ(NearestPathCell({}, Vec2Int{7, 7}), (Vec2Int{7, 7}));
}

TEST(PathLoopsTest, TheWidestLoopGoesAndALoneCellGetsALead) {
    struct Case {
        std::vector<Vec2Int> in;
        Vec2 pos;
        std::vector<Vec2Int> out;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 1}}, {0, 0}, {{0, 0}, {1, 0}, {1, 1}}},
        {{{3, 3}, {4, 3}, {3, 3}}, {5, 3}, {{4, 3}, {3, 3}}},
        {{{3, 3}, {4, 3}, {3, 3}}, {3.05f, 3}, {{4, 3}, {3, 3}}},  // the position on the cell: lead to +x
        {{{3, 3}, {4, 3}, {3, 3}}, {3, 1}, {{3, 2}, {3, 3}}},
        // the widest loop leaves one cell, which gets a lead toward +x (the position is on it)
        {{{0, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 0}}, {0, 0}, {{1, 0}, {0, 0}}},
        // two loops of the same span: the earlier one goes
        {{{0, 0}, {1, 0}, {0, 0}, {1, 0}}, {0, 0}, {{0, 0}, {1, 0}}},
        {{{0, 0}, {1, 0}, {2, 0}}, {9, 9}, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        auto p = c.in;
        RemoveDoubleBacks(p, c.pos);
        EXPECT_EQ(p, c.out);
    }
}

TEST_F(CompanionCreatureTest, SatietyFeedsOnlyWhenItGrowsFromAKnownCapacity) {
    auto* c = Make();
    std::vector<std::pair<int, int>> sat;
    int ate = 0;
    auto s1 = c->satietyChanged.Subscribe([&](int v, int cap) { sat.emplace_back(v, cap); });
    auto s2 = c->Object()->justAteEvent().Subscribe([&](ObjectController*, Vec2Int) { ++ate; });

    c->Execute(*Line<ObjectSatiety>("SATIETY 7 3 10"));
    EXPECT_EQ(ate, 0) << "the first record on a capacity of 0 is no meal";
    EXPECT_TRUE(c->Hungry);
    c->Execute(*Line<ObjectSatiety>("SATIETY 7 5 10"));
    EXPECT_EQ(ate, 1);
    c->Execute(*Line<ObjectSatiety>("SATIETY 7 5 10"));
    EXPECT_EQ(ate, 1) << "unchanged satiety";
    c->Execute(*Line<ObjectSatiety>("SATIETY 7 10 10"));
    EXPECT_EQ(ate, 2);
    EXPECT_FALSE(c->Hungry) << "full";
    EXPECT_EQ(sat, (std::vector<std::pair<int, int>>{{3, 10}, {5, 10}, {5, 10}, {10, 10}}));

    // Only food while hungry.
    c->Execute(*Line<ObjectSatiety>("SATIETY 7 2 10"));
    auto* food = catalogue->CreateNewObject(kGooseberry, map);
    auto* stone = catalogue->CreateNewObject(kStone, map);
    ASSERT_TRUE(food && stone);
    EXPECT_TRUE(c->CanApply(food));
    EXPECT_FALSE(c->CanApply(stone));
    EXPECT_FALSE(c->CanApply(nullptr));
}

TEST_F(CompanionCreatureTest, AbilitiesRaiseOnlyWhenTheyChange) {
    auto* c = Make();
    std::vector<std::optional<std::vector<int>>> seen;
    auto sub = c->abilitiesChanged.Subscribe([&](const std::optional<std::vector<int>>& a) { seen.push_back(a); });
    c->Execute(*Line<ObjectAbilities>("ABILITIES 7 1;4 4"));
    c->Execute(*Line<ObjectAbilities>("ABILITIES 7 1;4 1"));
    EXPECT_EQ(c->ActiveAbility, 1);
    c->Execute(*Line<ObjectAbilities>("ABILITIES 7"));
    EXPECT_EQ(c->ActiveAbility, -1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<int>{1, 4}));
    EXPECT_FALSE(seen[1].has_value());
}

TEST_F(CompanionCreatureTest, FullUpdateConvertsCellsAndStartsWhereTheServerIs) {
    // Anchor (20000, 5) from a far first chunk, origin (300, -200): creature coordinate - origin - anchor = grid.
    auto chunk = std::make_shared<MapChunkUpdate>();
    chunk->wdPosX = 20000;
    chunk->wdPosY = 5;
    chunk->chunkWidth = chunk->chunkHeight = 1;
    chunk->chunkData = "0:0:0";
    map->Commit(chunk);
    auto origin = std::make_shared<MapOriginUpdate>();
    origin->origin = {300, -200};
    map->Commit(origin);
    ASSERT_EQ(map->anchor(), (Vec2Int{20000, 5}));

    auto* c = Make();
    std::vector<std::string> names;
    auto sub = c->nameChanged.Subscribe([&](const std::string& n) { names.push_back(n); });
    auto update = Line<ObjectUpdate>("OBJECT_UPDATE\n7 20302 -193 3 575 RG9n 5 20302 -193 1 0 2 0 3 0 4 0 4 1 2 1;2 1 5 10");
    Apply(c, update->changes[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"Dog"}));
    EXPECT_EQ(c->Position(), (Vec2{2, 2}));
    EXPECT_EQ(c->path(), (std::vector<Vec2Int>{{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}));
    EXPECT_EQ(c->currentPathIndex(), 1) << "min(floor(1 / 4 * 4), 3)";
    EXPECT_FLOAT_EQ(c->moveSpeed(), 2);
    EXPECT_FLOAT_EQ(c->Object()->moveSpeed(), 2);
    EXPECT_TRUE(c->IsLocalMoving());
    EXPECT_EQ(c->Abilites(), (std::vector<int>{1, 2}));
    EXPECT_EQ(c->Satiety, 5);
    EXPECT_EQ(c->FoodCapacity, 10);
    EXPECT_FALSE(c->Hungry) << "a full update leaves the hunger flag alone";
}

TEST_F(CompanionCreatureTest, RecordsOfAServerFrameWaitForItsFrameMark) {
    auto* c = Make();
    auto spawned = Line<ObjectSpawned>("SPAWNED 7 4 5 3 575 \"RG9n\"");
    int created = 0;
    auto sub = c->Object()->justCreatedEvent().Subscribe([&](ObjectController*, Vec2Int cell) {
        ++created;
        EXPECT_EQ(cell, (Vec2Int{4, 5}));
    });
    engine::LogCapture log;
    c->Commit(spawned);
    c->PreUpdate();
    EXPECT_EQ(created, 0) << "not in its own server frame";
    FrameCounter::Tick();
    c->PreUpdate();
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(log.Contains("OjbectSpawned.Execute"));
    EXPECT_TRUE(log.Contains("ObjectSpawned.IsReadyInFrame"));
    EXPECT_EQ(c->GetGridPos(false), (Vec2Int{4, 5}));
    EXPECT_TRUE(c->gameObject().activeSelf());

    Apply(c, Line<ObjectMoveEnd>("MOVE_END 7 4 5"));
    EXPECT_TRUE(log.Contains("[7] ObjectMoveEnd"));
    // The session's own records never reach a stream.
    EXPECT_THROW(Line<ObjectDespawned>("DESPAWNED 7 4 5 0")->Execute(*c), NotImplementedChange);
}

TEST_F(CompanionCreatureTest, WalkingAlongThePathBetweenUpdates) {
    auto* c = Make();
    Walking(c, "3 0 0 1 0 1 1", 2);
    ASSERT_EQ(c->path().size(), 3u);
    c->March(0.75f);
    EXPECT_NEAR(c->Position().x, 1, 1e-5);
    EXPECT_NEAR(c->Position().y, 0.5, 1e-5);
    c->March(0.25f);
    EXPECT_EQ(c->Position(), (Vec2{1, 1})) << "exactly 2 units: at the end, the path kept";
    EXPECT_EQ(c->path().size(), 3u);
    c->March(0.01f);
    EXPECT_EQ(c->Position(), (Vec2{1, 1}));
    EXPECT_TRUE(c->path().empty());
    EXPECT_EQ(c->moveSpeed(), 0);
    EXPECT_FALSE(c->IsLocalMoving());

    // Left flips the display object, straight up unflips it; the frame callback walks by the frame time.
    Walking(c, "2 1 1 -1 0", 4);
    c->March(0.1f);
    EXPECT_TRUE(c->Object()->visualFlipped());
    c->March(1);
    Walking(c, "2 0 1 0 1", 4);
    Step(3);
    EXPECT_FALSE(c->Object()->visualFlipped());
    EXPECT_GT(c->Position().y, 1.05f);
}

TEST_F(CompanionCreatureTest, MoveBeginJumpsOnlyWhenFarAndJoinsTheWalkItInterrupts) {
    auto* c = Make();
    struct Jump {
        int startX;
        Vec2 expected;
    };
    // The cell for the present moment is (10, 0): 6 units away jumps, 5 does not.
    for (const Jump& j : {Jump{4, {10, 0}}, Jump{5, {5, 0}}}) {
        c->SetPosition({float(j.startX), 0});
        Apply(c, Line<ObjectMoveBegin>("MOVE_BEGIN 7 2 10 0 1 0 1 0 1"));
        EXPECT_EQ(c->Position(), j.expected) << j.startX;
    }

    // Walking (0,0)->(4,0) at index 1; a new path through the current cell continues from there.
    c->SetPosition({0, 0});
    Walking(c, "5 0 0 1 0 2 0 3 0 4 0", 1);
    c->March(1.5f);
    ASSERT_EQ(c->currentPathIndex(), 1);
    Apply(c, Line<ObjectMoveBegin>("MOVE_BEGIN 7 3 0 0 1 0 1 1 2 0 1"));
    EXPECT_EQ(c->path(), (std::vector<Vec2Int>{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(c->currentPathIndex(), 1);

    // A new path that starts further along the current one gets the cells in between put in front.
    c->March(10);
    c->SetPosition({0, 0});
    Walking(c, "5 0 0 1 0 2 0 3 0 4 0", 1);
    c->March(0.5f);
    ASSERT_EQ(c->currentPathIndex(), 0);
    Apply(c, Line<ObjectMoveBegin>("MOVE_BEGIN 7 2 2 0 0 1 2 0 1"));
    EXPECT_EQ(c->path(), (std::vector<Vec2Int>{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(c->currentPathIndex(), 0);
}

TEST_F(CompanionCreatureTest, DegenerateServerMovesLeaveTheCreatureStanding) {
    auto* c = Make();
    c->SetPosition({1, 1});
    // No cells: only the speed.
    Apply(c, Line<ObjectMoveBegin>("MOVE_BEGIN 7 0 1.5 0.5 2"));
    EXPECT_TRUE(c->path().empty());
    // A total time of 0 starts at the beginning.
    Apply(c, Line<ObjectMoveBegin>("MOVE_BEGIN 7 3 1 1 1 0 2 0 0 0 2"));
    EXPECT_EQ(c->currentPathIndex(), 0);
    c->March(0.25f);
    EXPECT_FALSE(std::isnan(c->Position().x));
    // A full update with one cell: no walk, no index -1.
    auto one = Line<ObjectUpdate>("OBJECT_UPDATE\n7 3 3 3 575 RG9n 1 3 3 0 0 2 -1 0 5 10");
    Apply(c, one->changes[0]);
    EXPECT_TRUE(c->path().empty());
    EXPECT_EQ(c->currentPathIndex(), 0);
    EXPECT_FALSE(c->IsLocalMoving());
    c->March(1);
    EXPECT_EQ(c->Position(), (Vec2{3, 3}));
}

// A map origin, a creature cell or a path offset beyond the map's range is refused as malformed: logged, the
// record dropped, the creature where it was.
TEST_F(CompanionCreatureTest, CellsBeyondTheMapsRangeAreRefused) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    auto origin = std::make_shared<MapOriginUpdate>();
    origin->origin = {kMin, 0};
    EXPECT_THROW(map->Commit(origin), CellRangeError);
    EXPECT_EQ(map->origin(), (std::pair<int, int>{0, 0}));

    auto* c = Make();
    c->SetPosition({1, 1});
    for (const std::string line : {"MOVE_BEGIN 7 2 0 0 2147483647 0 1 0 1", "MOVE_BEGIN 7 2 0 0 1 -2147483648 1 0 1",
                                   "MOVE_BEGIN 7 2 1073741824 0 1 0 1 0 1"}) {
        c->Commit(Line<ObjectMoveBegin>(line));
        FrameCounter::Tick();
        EXPECT_THROW(c->PreUpdate(), CellRangeError) << line;
        EXPECT_EQ(c->Position(), (Vec2{1, 1})) << line;
        EXPECT_TRUE(c->path().empty()) << line;
    }
    auto far = Line<ObjectUpdate>("OBJECT_UPDATE\n7 " + std::to_string(kMax) + " 3 3 575 RG9n 1 3 3 0 0 2 -1 0 5 10");
    c->Commit(far->changes[0]);
    FrameCounter::Tick();
    EXPECT_THROW(c->PreUpdate(), CellRangeError);
    EXPECT_EQ(c->Position(), (Vec2{1, 1}));
}

TEST_F(CompanionCreatureTest, RegistryMakesReplacesAndRemovesCreatures) {
    auto* first = Make(7);
    ASSERT_NE(first->Object(), nullptr);
    EXPECT_EQ(first->gameObject().name(), "7");
    EXPECT_EQ(first->gameObject().parent(), &registry->gameObject());
    EXPECT_EQ(first->Object()->gameObject().parent(), &first->gameObject());
    EXPECT_EQ(first->Object()->parentController(), first);
    EXPECT_EQ(ControlledObjectManager::FindByInstanceId(7), first);
    EXPECT_EQ(first->Name, "Dog");

    // A transition shows another object; the old one goes back to its pool (the holder's other children are
    // destroyed), so that the pool does not make and count a new one for every change.
    ObjectController* oldDisplay = first->Object();
    engine::Ref<ObjectController> parked(oldDisplay);
    first->Object()->SetMoveSpeed(3);
    engine::LogCapture log;
    first->Execute(*Line<ObjectTransition>("TRANSITION 7 1645"));
    EXPECT_TRUE(log.Contains("[7] ObjectTransition to 1645"));
    ASSERT_NE(first->Object(), nullptr);
    EXPECT_NE(first->Object(), oldDisplay);
    EXPECT_EQ(first->Object()->id(), kPuppy);
    EXPECT_FLOAT_EQ(first->Object()->moveSpeed(), 3);
    Step();
    EXPECT_EQ(first->gameObject().childCount(), 1u);
    ASSERT_NE(parked.get(), nullptr) << "parked in its pool, not destroyed";
    EXPECT_FALSE(parked->gameObject().activeInHierarchy());

    // A second spawn under the same id replaces the creature and its holder goes; its sheep is the parked one.
    auto* second = Make(7);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Object(), parked.get());
    EXPECT_EQ(ControlledObjectManager::FindByInstanceId(7), second);
    Step();
    EXPECT_EQ(registry->gameObject().childCount(), 1u);

    // A despawn recycles the display object and removes the holder; unknown ids do nothing.
    ObjectController* display = second->Object();
    registry->DestroyControlledObject(7);
    registry->DestroyControlledObject(99);
    EXPECT_EQ(ControlledObjectManager::FindByInstanceId(7), nullptr);
    Step();
    EXPECT_EQ(registry->gameObject().childCount(), 0u);
    EXPECT_NE(display->gameObject().parent(), nullptr) << "parked in its pool, not destroyed";
    EXPECT_FALSE(display->gameObject().activeInHierarchy());

    // A display id without a template gives a creature without a display object.
    auto* bare = registry->CreateControlledObject(8, 999999, "", map);
    EXPECT_EQ(bare->Object(), nullptr);
    bare->Execute(*Line<ObjectSatiety>("SATIETY 8 3 10"));
    bare->Execute(*Line<ObjectSatiety>("SATIETY 8 4 10"));
}

}  // namespace
