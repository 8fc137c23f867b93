// A scripted stream of map chunks and tile changes against the real object catalogue: the objects, floors and
// change logs it leaves, and the events of each change in their order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <functional>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CultureManager.h"
#include "core/FrameCounter.h"
#include "core/PreUpdateManager.h"
#include "world/MapRecords.h"
#include "engine/Log.h"
#include "support/GameFixture.h"
#include "world/ContainerController.h"
#include "world/GridPathFinder.h"
#include "world/MapCellToken.h"
#include "world/ObjectController.h"
#include "world/ObjectEnums.h"
#include "world/ObjectManager.h"
#include "world/IPlayerLookup.h"
#include "world/SortingOrderController.h"
#include "world/TransitionManager.h"
#include "world/WorldMap.h"

using namespace game;
using engine::Vec2Int;

namespace {

constexpr int kBush = 30, kBerry = 31, kStone = 33, kBasket = 292;

class WorldMapStreamTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
        catalogue = engine::GameObject::Create("ObjectManager")->AddComponent<ObjectManager>();
        map = engine::GameObject::Create("WorldMap")->AddComponent<WorldMap>();
        Step();
        ASSERT_TRUE(catalogue->EnsureLoaded());
        // Every instance the catalogue hands out reports its events into the trace.
        created = catalogue->objectCreatedEvent.Subscribe([this](ObjectController* o, bool) { Watch(o); });
        floorId = FindId([](const ObjectRawData& d) { return d.floor; });
        blockingId = FindId([](const ObjectRawData& d) { return d.blocksWalking && !d.wide && !d.floor; });
        ASSERT_GT(floorId, 0) << "the data set has a floor";
        ASSERT_GT(blockingId, 0) << "the data set has a blocking object";
    }
    int FindId(const std::function<bool(const ObjectRawData&)>& pred) {
        const ObjectFactoryInfo* fi = catalogue->factoryInfo();
        for (int id = 1; fi && id <= fi->originalMaxId; ++id)
            if (catalogue->GetTemplate(id))
                if (const ObjectRawData* d = catalogue->GetPrototypeRawData(id); d && pred(*d)) return id;
        return 0;
    }
    void Watch(ObjectController* o) {
        const std::string name = std::to_string(o->id());
        subs.push_back(o->aboutToDecayEvent().Subscribe([=, this](ObjectController*, Vec2Int c) {
            trace.push_back("decay " + name + " " + c.ToString());
        }));
        subs.push_back(o->justCreatedEvent().Subscribe([=, this](ObjectController*, Vec2Int c) {
            trace.push_back("created " + name + " " + c.ToString());
        }));
        subs.push_back(o->justUsedEvent().Subscribe([=, this](ObjectController*, Vec2Int c) {
            trace.push_back("used " + name + " " + c.ToString());
        }));
        subs.push_back(o->aboutToRecycleEvent().Subscribe([=, this](ObjectController* r) {
            trace.push_back("recycle " + name);
            recycled.insert(r);
        }));
    }
    void Chunk(int x, int y, int w, int h, const std::string& text) {
        auto c = std::make_shared<MapChunkUpdate>();
        c->wdPosX = x;
        c->wdPosY = y;
        c->chunkWidth = w;
        c->chunkHeight = h;
        c->chunkData = text;
        map->Commit(c);
    }
    // One "MX" line's record, applied after the next frame mark.
    void Tile(int x, int y, int floor, const std::string& content, int responsible, int action, int target,
              int newTarget, int oldX = 0, int oldY = 0, float speed = 0) {
        auto t = std::make_shared<MapTileUpdate>();
        t->wdPosX = x;
        t->wdPosY = y;
        t->floorId = floor;
        t->content = content;
        t->responsibleId = responsible;
        t->actionType = action;
        t->target = target;
        t->newTarget = newTarget;
        t->oldPosX = oldX;
        t->oldPosY = oldY;
        t->speed = speed;
        map->Commit(t);
        FrameCounter::Tick();
        Step();
    }
    int IdAt(int x, int y) {
        ObjectController* o = map->GetObject(x, y);
        return o ? o->id() : 0;
    }
    int FloorAt(int x, int y) {
        ObjectController* o = map->GetFloor(x, y);
        return o ? o->id() : 0;
    }
    // Objects and floors of the lists, and the map's children: the same set (no orphan is left drawn).
    void ExpectNoOrphans() {
        std::set<const engine::GameObject*> listed;
        for (auto& r : map->objects().list())
            if (auto* o = r.get()) listed.insert(o->gameObjectPtr());
        for (auto& r : map->floorObjs().list())
            if (auto* o = r.get()) listed.insert(o->gameObjectPtr());
        std::set<const engine::GameObject*> children;
        for (auto& c : map->gameObject().children())
            if (c->activeSelf()) children.insert(c.get());
        EXPECT_EQ(listed, children);
    }
    std::vector<std::string> Take() {
        auto t = trace;
        trace.clear();
        return t;
    }

    ObjectManager* catalogue = nullptr;
    WorldMap* map = nullptr;
    engine::Subscription created;
    std::vector<engine::Subscription> subs;
    std::vector<std::string> trace;
    std::set<ObjectController*> recycled;
    int floorId = 0, blockingId = 0;
};

TEST_F(WorldMapStreamTest, ChunkPlacesObjectsFloorsContentsAndLogs) {
    const std::string f = std::to_string(floorId);
    Chunk(0, 0, 4, 1, "1:0:33 1:" + f + ":0 1:0:292:5:2:31:292,31,31 2:0:0");
    EXPECT_EQ(IdAt(0, 0), kStone);
    EXPECT_EQ(map->GetObject(0, 0)->gameObject().parent(), map->gameObjectPtr());
    EXPECT_EQ(map->GetObject(0, 0)->gridWdPos(), (engine::Vec2{0, 0}));
    EXPECT_EQ(FloorAt(1, 0), floorId);
    EXPECT_EQ(IdAt(1, 0), 0);
    ASSERT_EQ(IdAt(2, 0), kBasket);
    ContainerController* basket = map->GetObject(2, 0)->container();
    ASSERT_NE(basket, nullptr);
    EXPECT_EQ(basket->containCount(), 2);
    EXPECT_EQ(map->GetBiome(3, 0), 2);
    ASSERT_NE(map->GetTileChange(2, 0), nullptr);
    EXPECT_EQ(map->GetTileChange(2, 0)->playerId, 5);
    EXPECT_FALSE(map->GetTileChange(2, 0)->target.empty()) << "named after the object";
    ExpectNoOrphans();

    // The same chunk again re-creates nothing.
    ObjectController* stone = map->GetObject(0, 0);
    Take();
    Chunk(0, 0, 4, 1, "1:0:33 1:" + f + ":0 1:0:292,31,31 2:0:0");
    EXPECT_EQ(map->GetObject(0, 0), stone);
    EXPECT_TRUE(Take().empty());
    // A changed cell replaces its object; the displaced one is recycled at the end of the chunk.
    Chunk(0, 0, 1, 1, "1:0:30");
    EXPECT_EQ(IdAt(0, 0), kBush);
    EXPECT_EQ(Take(), (std::vector<std::string>{"recycle 33"}));
    ExpectNoOrphans();
}

TEST_F(WorldMapStreamTest, AChunkThatMovesTheWindowReordersTheObjectsAtRest) {
    Chunk(0, 0, 2, 1, "1:0:33 1:0:33");
    Step(3);
    ObjectController* stone = map->GetObject(0, 0);
    ASSERT_NE(stone, nullptr);
    SortingOrderController* sort = stone->sortController();
    const int before = sort->order();
    Chunk(-5, 3, 1, 1, "1:0:0");  // the window's centre moves; the stone keeps its cell
    ASSERT_EQ(map->GetObject(0, 0), stone);
    Step();
    const int after = sort->order();
    EXPECT_NE(after, before);
    sort->Recompute();
    EXPECT_EQ(sort->order(), after) << "the order a recompute gives";
}

TEST_F(WorldMapStreamTest, AMapThatFindsNoObjectManagerSaysSoAndPlacesNothing) {
    engine::GameObject::DestroyImmediate(&catalogue->gameObject());
    engine::LogCapture log;
    Chunk(0, 0, 2, 1, "1:0:33 2:0:0");
    EXPECT_EQ(map->GetObject(0, 0), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "WorldMap found no ObjectManager: object 33 is not made."));
}

TEST_F(WorldMapStreamTest, ChangeLogNamesUsedAndVariantIdsAfterTheirKind) {
    const auto kindName = [&](int kind) {
        return Tr::objects(ObjectManager::TrimComments(catalogue->GetPrototypeRawData(kind)->description));
    };
    ASSERT_FALSE(catalogue->variantObjIds().empty()) << "the data set has a variant kind";
    const int variantId = catalogue->variantObjIds().front();
    const int variantKind = catalogue->GetOriginalObjectId(variantId);
    const int pickedBush = catalogue->GetLastUseDummyId(kBush);
    ASSERT_GT(pickedBush, catalogue->factoryInfo()->originalMaxId) << "a used id of the bush";
    ASSERT_GT(variantKind, 0);
    struct Case {
        const char* name;
        int target, newTarget;
        std::string targetName, newTargetName;
    } cases[] = {
        {"original ids", kStone, kBush, kindName(kStone), kindName(kBush)},
        {"a picked bush (used id)", pickedBush, kBerry, kindName(kBush), kindName(kBerry)},
        {"a variant id", kStone, variantId, kindName(kStone), kindName(variantKind)},
        {"none", 0, pickedBush, "", kindName(kBush)},
    };
    for (const auto& c : cases) {
        Chunk(0, 0, 1, 1, "1:0:0:5:3:" + std::to_string(c.target) + ":" + std::to_string(c.newTarget));
        const TileChangeLog* log = map->GetTileChange(0, 0);
        ASSERT_NE(log, nullptr) << c.name;
        EXPECT_EQ(log->target, c.targetName) << c.name;
        EXPECT_EQ(log->newTarget, c.newTargetName) << c.name;
    }
    EXPECT_FALSE(kindName(kBush).empty());
}

TEST_F(WorldMapStreamTest, TileChangesFireTheirEventsInOrder) {
    const std::string f = std::to_string(floorId);
    Chunk(0, 0, 6, 1, "1:0:33 1:0:0 1:0:292,31 1:0:0 1:0:0 1:0:0");
    Take();

    // Decay: no responsible player, the object goes; no creation follows.
    Tile(0, 0, 0, "0", -1, 0, 0, 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"decay 33 (0, 0)", "recycle 33"}));
    EXPECT_EQ(IdAt(0, 0), 0);

    // Creation by a player, with a new floor: the object's creation, then the floor's.
    Tile(1, 0, floorId, "31", 7, 2, 0, 31);
    EXPECT_EQ(Take(), (std::vector<std::string>{"created 31 (1, 0)", "created " + f + " (1, 0)"}));
    EXPECT_EQ(IdAt(1, 0), kBerry);
    EXPECT_EQ(FloorAt(1, 0), floorId);
    ASSERT_NE(map->GetTileChange(1, 0), nullptr);
    EXPECT_EQ(map->GetTileChange(1, 0)->actionType, TileChangeLog::ADD);
    EXPECT_TRUE(map->GetTileChange(1, 0)->target.empty());
    EXPECT_FALSE(map->GetTileChange(1, 0)->newTarget.empty());

    // A change of one kind into another by a player: the old one goes, the new one is created.
    Tile(1, 0, floorId, "33", 7, 3, 31, 33);
    EXPECT_EQ(Take(), (std::vector<std::string>{"recycle 31", "created 33 (1, 0)"}));

    // A container's contents change in place: the container stays, no creation.
    ObjectController* basket = map->GetObject(2, 0);
    Tile(2, 0, 0, "292,31,31", 7, 2, 292, 31);
    EXPECT_EQ(map->GetObject(2, 0), basket);
    EXPECT_EQ(basket->container()->containCount(), 2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"recycle 31"})) << "the old contents are recycled";

    // A slide into an empty cell moves the same instance; its old cell empties.
    Tile(4, 0, 0, "292,31,31", 7, 0, 0, 0, 2, 0, 2.5f);
    EXPECT_EQ(map->GetObject(4, 0), basket);
    EXPECT_EQ(map->GetObject(2, 0), nullptr);
    EXPECT_EQ(basket->gridWdPos(), (engine::Vec2{4, 0}));
    EXPECT_FLOAT_EQ(basket->moveSpeed(), 2.5f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"created 292 (4, 0)"}));
    ExpectNoOrphans();

    // The floor goes: recycled, no event of creation.
    Tile(1, 0, 0, "33", 7, 0, 0, 0);
    EXPECT_EQ(FloorAt(1, 0), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"recycle " + f}));
}

TEST_F(WorldMapStreamTest, SlidesWithinOneCellNeverTouchARecycledObject) {
    Chunk(0, 0, 3, 1, "1:0:33 1:0:292 1:0:0");
    ObjectController* stone = map->GetObject(0, 0);
    Take();
    // Same kind: the object stays itself and is not recycled.
    Tile(0, 0, 0, "33", 7, 0, 0, 0, 0, 0, 1.5f);
    EXPECT_EQ(map->GetObject(0, 0), stone);
    EXPECT_EQ(recycled.count(stone), 0u);
    EXPECT_TRUE(Take().empty());
    // Another kind: a new instance takes over, the old one is recycled once.
    Tile(0, 0, 0, "30", 7, 0, 0, 0, 0, 0, 1.5f);
    ASSERT_NE(map->GetObject(0, 0), nullptr);
    EXPECT_EQ(IdAt(0, 0), kBush);
    EXPECT_NE(map->GetObject(0, 0), stone);
    EXPECT_EQ(Take(), (std::vector<std::string>{"recycle 33", "created 30 (0, 0)"}));
    ExpectNoOrphans();
    // From a cell outside the window: a new instance slides in.
    Tile(2, 0, 0, "31", 7, 0, 0, 0, 500, 0, 1);
    ASSERT_EQ(IdAt(2, 0), kBerry);
    EXPECT_EQ(map->GetObject(2, 0)->gridWdPos(), (engine::Vec2{2, 0}));
    ExpectNoOrphans();
}

// Slides from another cell: what is recycled, what is created, in which order, and where everything ends.
TEST_F(WorldMapStreamTest, SlidesFromAnotherCell) {
    struct Case {
        const char* name;
        int x, responsible;
        const char* content;
        int oldX;
        std::vector<std::string> trace;
        int idAt;           // at the cell afterwards
        bool sameInstance;  // the object of the old cell itself moved
    };
    // Cells 0..5 along y = 0: stone, basket, nothing, bush, nothing, nothing.
    const Case cases[] = {
        {"onto an occupied cell, same kind", 3, 7, "33", 0, {"recycle 30", "created 33 (3, 0)"}, kStone, true},
        {"changing kind on the way", 2, 7, "30", 0, {"recycle 33", "created 30 (2, 0)"}, kBush, false},
        {"decay of what stood there comes first", 3, -1, "33", 0,
         {"decay 30 (3, 0)", "recycle 30", "created 33 (3, 0)"}, kStone, true},
        {"from an empty cell inside the window", 4, 7, "31", 5, {"created 31 (4, 0)"}, kBerry, false},
        {"into nothing", 2, 7, "0", 0, {"recycle 33"}, 0, false},
    };
    for (const auto& c : cases) {
        map->Reset();
        Chunk(0, 0, 6, 1, "1:0:33 1:0:292 1:0:0 1:0:30 1:0:0 1:0:0");
        ObjectController* moving = map->GetObject(c.oldX, 0);
        Take();
        Tile(c.x, 0, 0, c.content, c.responsible, 0, 0, 0, c.oldX, 0, 2.f);
        EXPECT_EQ(Take(), c.trace) << c.name;
        EXPECT_EQ(IdAt(c.x, 0), c.idAt) << c.name;
        EXPECT_EQ(map->GetObject(c.oldX, 0), nullptr) << c.name << ": the old cell is empty";
        if (c.sameInstance) {
            EXPECT_EQ(map->GetObject(c.x, 0), moving) << c.name;
        }
        if (ObjectController* o = map->GetObject(c.x, 0)) {
            EXPECT_EQ(o->gridWdPos(), (engine::Vec2{static_cast<float>(c.x), 0})) << c.name;
            EXPECT_NEAR(o->gameObject().localPosition().x, static_cast<float>(c.oldX), 0.5f)
                << c.name << ": slides in from the old cell";
            EXPECT_FLOAT_EQ(o->moveSpeed(), 2.f) << c.name;
        }
        ExpectNoOrphans();
    }
}

TEST_F(WorldMapStreamTest, AChunkFailingPartWayLeavesNoOrphan) {
    std::string text;
    for (int i = 0; i < 32; ++i) text += (i ? " " : "") + std::string("1:0:33");
    Chunk(-32, 0, 32, 1, text);  // centre (-16, 0): x from -48 to 15
    Take();
    // The next chunk moves the centre to (40, 0); the stones left of x = 8 leave the window, and a bad token
    // stops the chunk part-way.
    EXPECT_THROW(Chunk(39, 0, 3, 1, "1:0:31 1:0:x 1:0:31"), MapFormatError);
    ExpectNoOrphans();
    int recycledStones = 0;
    for (auto& line : Take()) recycledStones += line == "recycle 33";
    EXPECT_EQ(recycledStones, 32);
    EXPECT_EQ(IdAt(39, 0), kBerry) << "cells before the bad token stay applied";
    EXPECT_EQ(IdAt(41, 0), 0);
}

// After a far first chunk the anchor is far too; a tile change at the other end of the number range does not
// wrap around into the window: it is refused (logged by the pump), and a slide from there changes nothing.
TEST_F(WorldMapStreamTest, TileChangesBeyondTheMapsRangeAreRefused) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    Chunk(kMin, kMin, 3, 1, "1:0:0 1:0:0 1:0:0");
    ASSERT_EQ(map->anchor(), (Vec2Int{kMin, kMin}));
    engine::LogCapture log;
    Tile(kMax, kMax, 0, "33", -1, 0, 0, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "beyond the map's range"));
    EXPECT_EQ(IdAt(-1, -1), 0) << "INT_MAX - INT_MIN wraps to -1 in 32 bits";
    log.Clear();
    Tile(kMin + 1, kMin, floorId, "33", 5, TileChangeLog::ADD, 0, kStone, kMax, kMax, 2.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "beyond the map's range"));
    EXPECT_EQ(IdAt(1, 0), 0);
    EXPECT_EQ(FloorAt(1, 0), 0) << "nothing of a refused change is applied";
    EXPECT_EQ(map->GetTileChange(1, 0), nullptr);
}

TEST_F(WorldMapStreamTest, TakingAnObjectOffTheMap) {
    Chunk(0, 0, 2, 1, "1:0:33 1:0:31");
    ObjectController* stone = map->GetObject(0, 0);
    ASSERT_NE(stone, nullptr);
    stone->gameObject().SetLocalPosition({0.25f, 0.5f, 0});
    map->gameObject().SetPosition({1, 1, 0});
    const engine::Vec3 before = stone->gameObject().position();
    EXPECT_TRUE(map->OwnObject(stone));
    EXPECT_TRUE(map->RmvObject(stone));
    EXPECT_EQ(map->GetObject(0, 0), nullptr);
    EXPECT_FALSE(map->OwnObject(stone));
    EXPECT_EQ(stone->gameObject().position(), before) << "it keeps its world position";
    EXPECT_FALSE(map->RmvObject(stone)) << "the map no longer holds it";
    EXPECT_FALSE(map->RmvObject(nullptr));
    EXPECT_EQ(map->CreateNewObject(0), nullptr);
    EXPECT_EQ(map->CreateNewObject(999999), nullptr) << "an id without a template";
    ObjectController* made = map->CreateNewObject(kStone);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(map->OwnObject(made)) << "made, not yet placed";
}

TEST_F(WorldMapStreamTest, ResetRecyclesEverything) {
    Chunk(0, 0, 2, 1, "1:" + std::to_string(floorId) + ":33 1:0:31");
    map->Reset();
    EXPECT_EQ(map->GetObject(0, 0), nullptr);
    EXPECT_EQ(map->GetFloor(0, 0), nullptr);
    ExpectNoOrphans();
    EXPECT_FALSE(map->gotAnyUpdate());
}

// ---- changes made by a shown player

// A shown player as the world map sees it, and the registry that finds it.
class FakeMapPlayer : public engine::Component, public IMapPlayer {
public:
    engine::Vec2Int GetGridPos(bool) const override {
        const engine::Vec3 p = gameObject().position();
        return {static_cast<int>(std::nearbyint(p.x)), static_cast<int>(std::nearbyint(p.y))};
    }
    int holdingId() const override { return holding; }
    ObjectController* personObject() const override { return person; }
    LastDrop lastDrop() const override { return {dropped ? &*dropped : nullptr, droppedPos, droppedFlip}; }

    int id = 0;
    int holding = 0;
    ObjectController* person = nullptr;
    std::optional<ContainedInfo> dropped;
    engine::Vec3 droppedPos{};
    bool droppedFlip = false;
};

class FakeLookup : public IPlayerLookup {
public:
    IMapPlayer* FindMapPlayer(int id) const override {
        return player && (id == player->id || -id == player->id) ? player : nullptr;
    }
    FakeMapPlayer* player = nullptr;
};

class WorldMapPlayerTest : public WorldMapStreamTest {
protected:
    void SetUp() override {
        WorldMapStreamTest::SetUp();
        player = engine::GameObject::Create("player7")->AddComponent<FakeMapPlayer>();
        player->id = 7;
        lookup().player = player;
        IPlayerLookup::SetFinder([]() -> IPlayerLookup* { return &lookup(); });
        engine::GameObject::Create("TransitionManager")->AddComponent<TransitionManager>();
        person = catalogue->CreateNewObject(kStone, nullptr);  // stands for the player's person object
        ASSERT_NE(person, nullptr);
        player->person = person;
        Step();
    }
    void TearDown() override {
        lookup().player = nullptr;
        IPlayerLookup::SetFinder(nullptr);
        WorldMapStreamTest::TearDown();
    }
    static FakeLookup& lookup() {
        static FakeLookup s;
        return s;
    }
    FakeMapPlayer* player = nullptr;
    ObjectController* person = nullptr;
};

TEST_F(WorldMapPlayerTest, ADroppedObjectAppearsWhereThePlayerLetItGo) {
    Chunk(0, 0, 4, 1, "1:0:0 1:0:0 1:0:0 1:0:0");
    player->dropped = ContainedInfo{kBerry, {}};
    player->droppedPos = {3.4f, 0.6f, 0};
    player->droppedFlip = true;
    Take();
    Tile(3, 0, 0, "31", 7, 2, 0, 31);
    ObjectController* berry = map->GetObject(3, 0);
    ASSERT_NE(berry, nullptr);
    EXPECT_EQ(berry->id(), kBerry);
    EXPECT_EQ(berry->gridWdPos(), (engine::Vec2{3, 0})) << "settles into its cell";
    // It starts where it was let go and glides into its cell (one frame of the glide has passed).
    EXPECT_GT(berry->gameObject().position().x, 3.3f);
    EXPECT_GT(berry->gameObject().position().y, 0.5f);
    EXPECT_TRUE(berry->visualFlipped());
    EXPECT_EQ(Take(), (std::vector<std::string>{"used 33 (0, 0)", "created 31 (3, 0)"}))
        << "the dropper's person is used first, then the object is created";

    // Another object than the one dropped: no dropper, it appears in its cell.
    Tile(2, 0, 0, "33", 7, 2, 0, 33);
    EXPECT_EQ(map->GetObject(2, 0)->gameObject().position(), (engine::Vec3{2, 0, 0}));
    EXPECT_EQ(Take(), (std::vector<std::string>{"created 33 (2, 0)"}));
}

TEST_F(WorldMapPlayerTest, AnEmptyHandedPlayerUsingAContainer) {
    Chunk(0, 0, 3, 1, "1:0:0 1:0:0 1:0:292,31");
    ObjectController* basket = map->GetObject(2, 0);
    Take();
    Tile(2, 0, 0, "292,31,31", 7, 2, 292, 31);
    EXPECT_EQ(map->GetObject(2, 0), basket);
    EXPECT_EQ(Take(), (std::vector<std::string>{"used 292 (2, 0)", "used 33 (2, 0)", "recycle 31"}));
    EXPECT_EQ(basket->container()->containCount(), 2);
    // A player with something in hand: no use events, only the new contents.
    player->holding = kStone;
    Tile(2, 0, 0, "292,31", 7, 1, 292, 31);
    EXPECT_EQ(Take(), (std::vector<std::string>{"recycle 31", "recycle 31"}));
    EXPECT_EQ(basket->container()->containCount(), 1);
}

TEST_F(WorldMapPlayerTest, ACellChangedByAHeldPlayerIsCreatedFromTheRuleOfWhatItHolds) {
    // The rule "clay bowl on bowl of water gives bowl of water in hand and clay bowl on the ground": a clay bowl
    // appearing next to a held player who now holds a bowl of water came from a clay bowl, so it is not new.
    constexpr int kClayBowl = 235, kBowlOfWater = 382;
    ASSERT_NE(TransitionManager::singleton()->GetTransFromProduct(kBowlOfWater, kClayBowl), nullptr);
    Chunk(0, 0, 2, 1, "1:0:0 1:0:0");
    Take();
    player->holding = kBowlOfWater;
    Tile(0, 0, 0, "235", -7, 2, 0, kClayBowl);
    EXPECT_EQ(IdAt(0, 0), kClayBowl);
    EXPECT_TRUE(Take().empty()) << "no creation";
    // Holding nothing, the same change is a creation.
    player->holding = 0;
    Tile(1, 0, 0, "235", -7, 2, 0, kClayBowl);
    EXPECT_EQ(Take(), (std::vector<std::string>{"created 235 (1, 0)"}));
    ASSERT_NE(map->GetTileChange(1, 0), nullptr);
    EXPECT_EQ(map->GetTileChange(1, 0)->playerId, 7) << "a held player's id is kept positive";
}

TEST_F(WorldMapPlayerTest, PathStartsAtThePlayersCell) {
    Chunk(0, 0, 1, 1, "1:0:0");
    player->gameObject().SetPosition({2, 1, 0});
    person->gameObject().SetPosition({2.2f, 0.9f, 0});
    auto path = map->CalculatePath(*player, {4, 1}, ENeighbourGrid::None);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (std::vector<Vec2Int>{{2, 1}, {3, 1}, {4, 1}}));
}

// ---- paths, around objects of the data set

class WorldMapPathTest : public WorldMapStreamTest {
protected:
    // Draws the cells around (0, 0), top row first: '#' a blocking object, '.' nothing. Row r of n has y
    // = (n - 1 - r) - n / 2, column c has x = c - width / 2.
    void Draw(const std::vector<std::string>& rows) {
        const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
        std::string text;
        for (int r = h - 1; r >= 0; --r)
            for (int c = 0; c < w; ++c) {
                if (!text.empty()) text += ' ';
                text += rows[r][c] == '#' ? "1:0:" + std::to_string(blockingId) : "1:0:0";
            }
        x0 = -w / 2;
        y0 = -h / 2;
        Chunk(x0, y0, w, h, text);
    }
    int x0 = 0, y0 = 0;
};

TEST_F(WorldMapPathTest, StraightAroundAWallUnreachableAndBeyond) {
    Draw({".........",
          "....#....",
          "....#....",
          "....#....",
          "....#....",
          "....#....",
          "........."});
    // Straight along the free bottom row.
    auto straight = map->CalculatePath({-4, -3}, {-4, -3}, {-1, -3}, ENeighbourGrid::None);
    ASSERT_TRUE(straight);
    EXPECT_EQ(*straight, (std::vector<Vec2Int>{{-4, -3}, {-3, -3}, {-2, -3}, {-1, -3}}));
    // Around the wall at x = 0.
    auto around = map->CalculatePath({-2, 0}, {-2, 0}, {2, 0}, ENeighbourGrid::None);
    ASSERT_TRUE(around);
    EXPECT_EQ(around->front(), (Vec2Int{-2, 0}));
    EXPECT_EQ(around->back(), (Vec2Int{2, 0}));
    for (auto c : *around) EXPECT_FALSE(c.x == 0 && c.y >= -2 && c.y <= 2) << "through the wall at " << c.ToString();
    // Onto the wall itself: unreachable, so the walk goes to the nearest reachable cell and ends there.
    auto blocked = map->CalculatePath({-3, 0}, {-3, 0}, {0, 0}, ENeighbourGrid::None);
    ASSERT_TRUE(blocked);
    EXPECT_EQ(*blocked, (std::vector<Vec2Int>{{-3, 0}, {-2, 0}, {-1, 0}})) << "a whole walk, not the cell alone";
    // Own cell: the player's cell twice.
    EXPECT_EQ(*map->CalculatePath({1, 1}, {1, 1}, {1, 1}, ENeighbourGrid::None),
              (std::vector<Vec2Int>{{1, 1}, {1, 1}}));
    // Beside a target: the shortest of the sides asked for; one already beside gives its own cell twice.
    auto beside = map->CalculatePath({-3, 0}, {-3, 0}, {0, 0}, ENeighbourGrid::All);
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->back(), (Vec2Int{-1, 0})) << "the west side is nearest";
    EXPECT_EQ(*map->CalculatePath({-1, 0}, {-1, 0}, {0, 0}, ENeighbourGrid::West),
              (std::vector<Vec2Int>{{-1, 0}, {-1, 0}}));
    // Diagonal flags are never acted on: alone they name no side, so there is no way.
    EXPECT_FALSE(map->CalculatePath({-3, 0}, {-3, 0}, {-3, 3}, ENeighbourGrid::NorthWest));
    auto withDiagonal = map->CalculatePath({-3, 0}, {-3, 0}, {-3, 3}, ENeighbourGrid::NorthWest | ENeighbourGrid::South);
    ASSERT_TRUE(withDiagonal);
    EXPECT_EQ(withDiagonal->back(), (Vec2Int{-3, 2}));
    // Beyond the 32 x 32 search grid: no path, and a logged error.
    engine::LogCapture log;
    EXPECT_FALSE(map->CalculatePath({0, 0}, {0, 0}, {16, 0}, ENeighbourGrid::None));
    EXPECT_FALSE(map->CalculatePath({0, 0}, {0, 0}, {15, 0}, ENeighbourGrid::East));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "[IndexOutOfRangeException Caught]\n  Player Obj Pos: 0, 0;\n  Player Path Pos: 0, 0;\n  "
                             "Dest Pos: 16, 0\n  isNeighbor: None"));
    EXPECT_TRUE(log.Contains("isNeighbor: East"));
}

TEST_F(WorldMapPathTest, TheShortestOfTheSidesAskedForWins) {
    Draw({".........", ".........", ".........", ".........", ".........", ".........", "........."});
    struct Case {
        const char* name;
        Vec2Int from;
        ENeighbourGrid flags;
        Vec2Int end;
        size_t cells;
    } cases[] = {
        // To (0, 0) from (3, 0): north and south take 4 cells, west 5, east 3.
        {"a later side that is shorter", {3, 0}, ENeighbourGrid::All, {1, 0}, 3},
        {"only the sides asked for", {3, 0}, ENeighbourGrid::Pole, {0, 1}, 4},
        // From (0, 3) west and east are equally far: the earlier one wins.
        {"ties keep the earlier side", {0, 3}, ENeighbourGrid::Side, {-1, 0}, 4},
        {"north when it is nearest", {0, 3}, ENeighbourGrid::All, {0, 1}, 3},
    };
    for (const auto& c : cases) {
        auto path = map->CalculatePath(c.from, c.from, {0, 0}, c.flags);
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(path->front(), c.from) << c.name;
        EXPECT_EQ(path->back(), c.end) << c.name;
        EXPECT_EQ(path->size(), c.cells) << c.name;
    }
}

TEST_F(WorldMapPathTest, EverySideBlockedGivesNone) {
    Draw({".....",
          "..#..",
          ".#.#.",
          "..#..",
          "....."});
    EXPECT_FALSE(map->CalculatePath({-2, -2}, {-2, -2}, {0, 0}, ENeighbourGrid::All));
    // Asked for the cell itself, the walk ends at the nearest reachable cell.
    auto near = map->CalculatePath({-2, -2}, {-2, -2}, {0, 0}, ENeighbourGrid::None);
    ASSERT_TRUE(near);
    EXPECT_EQ(GridPathFinder::Distance(near->back(), {0, 0}), 14) << "a diagonal neighbour of the boxed cell";
}

TEST_F(WorldMapPathTest, AWideObjectBlocksItsRow) {
    const int wideId = FindId([](const ObjectRawData& d) {
        return d.wide && d.leftBlockingRadius == 1 && d.rightBlockingRadius == 1;
    });
    ASSERT_GT(wideId, 0) << "the data set has a wide object one cell to each side";
    // A wide object at (0, 0) blocks (-1, 0) to (1, 0); the walk from the left to the right goes around it.
    Chunk(-3, -2, 7, 5, "1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 "
                        "1:0:0 1:0:0 1:0:0 1:0:" + std::to_string(wideId) + " 1:0:0 1:0:0 1:0:0 "
                        "1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0 1:0:0");
    auto path = map->CalculatePath({-2, 0}, {-2, 0}, {2, 0}, ENeighbourGrid::None);
    ASSERT_TRUE(path);
    for (auto c : *path) EXPECT_FALSE(c.y == 0 && c.x >= -1 && c.x <= 1) << c.ToString();
    EXPECT_EQ(path->back(), (Vec2Int{2, 0}));
    // The cell beside the table on its row is blocked too: a walk there ends next to it.
    auto beside = map->CalculatePath({-2, 0}, {-2, 0}, {-1, 0}, ENeighbourGrid::None);
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->back(), (Vec2Int{-2, 0}));
}

TEST_F(WorldMapPathTest, CellsOutsideTheWindowAreNotWalkable) {
    Draw({"...", "...", "..."});  // centre (0, 0): the window's x runs from -32 to 31
    auto path = map->CalculatePath({-30, 0}, {-30, 0}, {-40, 0}, ENeighbourGrid::None);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->back(), (Vec2Int{-32, 0})) << "stops at the window's edge";
}

}  // namespace
