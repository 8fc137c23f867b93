/*
 * Tests how an object manager turns ids into kinds, states and instances. Ids past the original
 * ones are handed out in blocks, one for the used states of each multi-use kind and one for the
 * variants of each variant kind. One fixture writes a small id space into its own folder, where
 * the expected ids can be worked out by hand; the other runs on a fuller data set. Tests create
 * objects for a board, recycle them and create again, checking prototypes, pooling, map
 * membership, listeners and the order of recycling. The files must be written before the manager
 * that reads them is created.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "engine/Log.h"
#include "world/ObjectPartController.h"
#include "world/ContainerController.h"
#include "world/PoolManager.h"
#include "world/ObjectsFixture.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

// The worked example of the id space: originalMaxId 100, nextObjectId 101, used (30, 4), (45, 2), variants (50, 3),
// on a resource folder of its own.
class IdSpaceExample : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Blocks start at nextObjectId. Kind 30 with 4 uses takes 4 - 1 = 3 ids, 101 to 103,
        // because its full state keeps the id 30. Kind 45 with 2 uses takes 104, and the 3
        // variants of kind 50 take 105 to 107. Changing any number here shifts the ids expected in
        // the tests below.
        Write("Index/ObjectFactoryInfo.json",
              R"({"originalMaxId": 100, "nextObjectId": 101, "useableObjIds": [[30, 4], [45, 2]],
                  "variableObjIds": [[50, 3]], "naturalObjIds": [30]})");
        // Kind 30: three vanishing berries and two appearing twigs.
        Write("ObjectPrefabs/30.json", R"({"definition": {"id": 30, "description": "Bush#four uses", "numUses": 4},
            "parts": [{"name": "bush", "part": true},
                      {"name": "b1", "part": true, "vanishAfterUse": true}, {"name": "b2", "part": true, "vanishAfterUse": true},
                      {"name": "b3", "part": true, "vanishAfterUse": true},
                      {"name": "t1", "part": true, "appearAfterUse": true}, {"name": "t2", "part": true, "appearAfterUse": true}]})");
        Write("ObjectPrefabs/45.json", R"({"definition": {"id": 45, "description": "Pie", "numUses": 2}})");
        // Placed in a subfolder, so variants of kind 50 can be created only if the template lookup
        // also reaches below ObjectPrefabs.
        Write("ObjectPrefabs/Extra/50.json", R"({"definition": {"id": 50, "description": "Flower"}})");
        // The root is set before the manager is created, so the manager works from the files
        // written above.
        eng().resources().SetRoot(m_dir.path());
        NewScene("ids");
        mgr = engine::GameObject::Create("Catalogue")->AddComponent<ObjectManager>();
        board = engine::GameObject::Create("Board")->AddComponent<ObjectBoard>();
        Step();
    }
    // Creates the parent folders first, since an output stream does not make them. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk when the call
    // returns. Writing to an existing path replaces the content, which the gap test uses to swap
    // the index.
    void Write(const std::string& rel, const std::string& text) {
        auto path = std::filesystem::path(m_dir.path()) / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // The test framework builds a new fixture object for each test, so a template or index written
    // by one test is not seen by another.
    testsupport::TempDir m_dir;
    ObjectManager* mgr = nullptr;
    ObjectBoard* board = nullptr;
};

TEST_F(IdSpaceExample, EveryIdOfTheBlocksMapsToItsKindAndState) {
    struct Case {
        int id, original, usesLeft, variant;
    };
    // The used ids of a block rise with the uses left: 101 has 1 left and 103 has 3, while 30
    // itself has all 4. A value of -1 means the question does not apply, as with the uses left of
    // a variant. Variant numbers count from 1, so 105 is variant 1.
    const Case cases[] = {{30, 30, 4, -1},  {101, 30, 1, -1}, {102, 30, 2, -1}, {103, 30, 3, -1},
                          {104, 45, 1, -1}, {105, 50, -1, 1}, {106, 50, -1, 2}, {107, 50, -1, 3}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(mgr->GetOriginalObjectId(c.id), c.original);
        EXPECT_EQ(mgr->GetUsesLeft(c.id), c.usesLeft);
        EXPECT_EQ(mgr->GetVariantNumber(c.id), c.variant);
    }
    EXPECT_EQ(mgr->GetLastUseDummyId(30), 101);
    EXPECT_EQ(mgr->GetFullUseDummyId(30), 103);
    // Two uses leave a single used state, so the first and last id of the block are both 104.
    EXPECT_EQ(mgr->GetLastUseDummyId(45), 104);
    EXPECT_EQ(mgr->GetFullUseDummyId(45), 104);
    EXPECT_EQ(mgr->GetLastUseDummyId(50), -1);
}

TEST_F(IdSpaceExample, AnIdBeyondTheSpaceNamesNothingAndNeverThrows) {
    engine::LogCapture log;
    // 108 is the first id after the last block, which ends at 107, so it catches a bound that is
    // off by one.
    EXPECT_EQ(mgr->GetOriginalObjectId(108), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cannot find original object id of an variant object: 108"));
    EXPECT_EQ(mgr->CreateNewObject(108, board, true), nullptr);
    EXPECT_EQ(mgr->CreateNewObject(999999, board, false), nullptr);
}

TEST_F(IdSpaceExample, PrototypesAreNamedAndBuiltOnce) {
    ObjectController* used = mgr->CreateNewObject(101, board, true);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->id(), 101);
    EXPECT_TRUE(used->isUsedOrVarObject());
    // The instance reports the id it was made for, 101, while its raw data is still that of the
    // kind, 30.
    EXPECT_EQ(used->rawData().id, 30);
    // Asserted rather than expected, because at() below would throw if the entry were absent.
    ASSERT_EQ(mgr->usedPrototypes().count(101), 1u);
    EXPECT_EQ(mgr->usedPrototypes().at(101).data->name(), "Bush#four uses use 1");
    auto* proto = mgr->usedPrototypes().at(101).prototype.get();
    ASSERT_NE(proto, nullptr);
    // The prototype hangs under the factory root and is inactive there, so the object that copies
    // are made from does not take part in the scene.
    EXPECT_TRUE(proto->gameObject().IsChildOf(mgr->factoryRoot()));
    EXPECT_FALSE(proto->gameObject().activeInHierarchy());

    ObjectController* variant = mgr->CreateNewObject(106, board, true);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(mgr->variantPrototypes().at(106).data->name(), "Flower var 2");
    // The address is compared before and after a second creation: the same pointer shows that the
    // data was kept and not built again.
    auto* first = mgr->variantPrototypes().at(106).data.get();
    mgr->CreateNewObject(106, board, true);
    EXPECT_EQ(mgr->variantPrototypes().at(106).data.get(), first);
}

TEST_F(IdSpaceExample, UsedStatesShowTheirBerriesAndTwigs) {
    // u uses left of 4: u = 1 keeps berry 1 and shows both twigs; u = 2 keeps two berries and the first twig;
    // u = 3 keeps all three and the first twig; the original kind shows every berry and no twig.
    struct Case {
        int id;
        std::vector<std::string> shown;
    };
    // Names are listed in the order of the template's parts, because the vectors are compared
    // element by element.
    const Case cases[] = {{101, {"bush", "b1", "t1", "t2"}},
                          {102, {"bush", "b1", "b2", "t1"}},
                          {103, {"bush", "b1", "b2", "b3", "t1"}},
                          {30, {"bush", "b1", "b2", "b3"}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        ObjectController* o = board->Place(c.id, {0, 0});
        ASSERT_NE(o, nullptr);
        Step();
        std::vector<std::string> shown;
        for (auto* p : o->parts())
            if (p->gameObject().activeInHierarchy()) shown.push_back(p->gameObject().name());
        EXPECT_EQ(shown, c.shown);
        // The object leaves the board before it is recycled, so the next case can be placed on the
        // same cell.
        board->Remove(o);
        mgr->RecycleObject(o);
    }
}

TEST_F(IdSpaceExample, AMissingTemplateIsSearchedOnce) {
    // Only the difference is checked, so lookups made earlier do not matter. The second request
    // for 77 must be answered from the remembered failure.
    const int before = mgr->templateLookups();
    EXPECT_EQ(mgr->CreateNewObject(77, board, true), nullptr);
    EXPECT_EQ(mgr->CreateNewObject(77, board, true), nullptr);
    EXPECT_EQ(mgr->templateLookups(), before + 1);
}

TEST_F(IdSpaceExample, ATemplateWithTwoRootEntriesOfOneTypeIsRefused) {
    // Written after the manager has started, which works because a template is read when its id is
    // first requested.
    Write("ObjectPrefabs/60.json", R"({"definition": {"id": 60, "description": "Twice"},
        "rootAnims": [{"type": "moving"}, {"type": "moving", "randomStartPhase": true}]})");
    engine::LogCapture log;
    EXPECT_EQ(mgr->CreateNewObject(60, board, true), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "two root animation entries of one type"));
}

TEST_F(IdSpaceExample, AGapIdBetweenTheOriginalsAndTheFirstDummyIdNamesNothing) {
    Write("Index/ObjectFactoryInfo.json", R"({"originalMaxId": 100, "nextObjectId": 106, "useableObjIds": [[30, 4]]})");
    // The manager from SetUp was built on the earlier index, so a new scene and a new manager are
    // needed for the replaced one. Here the block of kind 30 runs from 106 to 108, and 101 to 105
    // belong to nothing.
    NewScene("gap");
    auto* m = engine::GameObject::Create("Catalogue")->AddComponent<ObjectManager>();
    Step();
    EXPECT_EQ(m->GetOriginalObjectId(103), -1);  // between 100 and 105
    EXPECT_EQ(m->GetOriginalObjectId(106), 30);  // 1 use left
    EXPECT_EQ(m->GetUsesLeft(106), 1);
}

TEST_F(ObjectsScene, TheDataSetHasPrototypesForTheMultiUseKindAndItsVariants) {
    const int full = manager->GetFullUseDummyId(30), last = manager->GetLastUseDummyId(30);
    ASSERT_GT(full, 0);
    EXPECT_EQ(full - last, 2);  // four uses: three used ids
    for (int id = last; id <= full; ++id) {
        ObjectController* o = manager->CreateNewObject(id, board, true);
        ASSERT_NE(o, nullptr) << id;
        EXPECT_EQ(o->id(), id);
        EXPECT_EQ(manager->GetOriginalObjectId(id), 30);
        EXPECT_EQ(manager->usedPrototypes().count(id), 1u);
    }
    const auto* info = manager->factoryInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_FALSE(info->variableObjIds.empty());
    // The bound is the last id of the first variant block, so the loop counts down from it. A
    // block of 105 to 107 would have the bound 107 and be visited as 107, 106, 105.
    const int kind = info->variableObjIds[0].x, bound = manager->variantObjIds()[0];
    for (int v = 0; v < info->variableObjIds[0].y; ++v) {
        ObjectController* o = manager->CreateNewObject(bound - v, board, true);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(manager->GetOriginalObjectId(bound - v), kind);
        EXPECT_EQ(manager->variantPrototypes().count(bound - v), 1u);
    }
    EXPECT_EQ(manager->GetOriginalObjectId(bound + 1), -1);
    EXPECT_EQ(manager->CreateNewObject(bound + 1, board, true), nullptr);
}

TEST_F(ObjectsScene, EveryIdTheFirstLessonNamesHasATemplate) {
    const int ids[] = {30,  31,  32,  33,  34,  36,  39,  40,  121, 122,  123,  124,  198,  213,   227,  235,
                       292, 336, 382, 395, 396, 399, 400, 402, 404, 575,  712,  761,  763,  768,   804,  805,
                       806, 807, 808, 1101, 1645, 1649, 1660, 1662, 1927, 2142, 2143, 19,  347,   351,  354, 1628,
                       1629, 10045, 10046};
    for (int id : ids) {
        ObjectController* o = manager->CreateNewObject(id, board, true);
        ASSERT_NE(o, nullptr) << id;
        EXPECT_EQ(o->id(), id);
        EXPECT_FALSE(ObjectManager::TrimComments(o->rawData().description).empty());
    }
    // The loop has already asserted that each of these ids can be created, so the raw data
    // pointers are used without a null check.
    EXPECT_EQ(manager->GetPrototypeRawData(712)->clothing, EClothing::Tunic);
    EXPECT_EQ(manager->GetPrototypeRawData(198)->clothing, EClothing::Backpack);
    EXPECT_GT(manager->GetPrototypeRawData(198)->numSlots, 0);
    EXPECT_EQ(manager->GetPrototypeRawData(292)->numSlots, 3);
    EXPECT_GT(manager->GetPrototypeRawData(31)->foodValue, 0);
    EXPECT_TRUE(manager->GetPrototypeRawData(347)->male);
    EXPECT_FALSE(manager->GetPrototypeRawData(10046)->male);
}

TEST_F(ObjectsScene, RecyclingABasketHoldingABasketRecyclesInnerThingsFirst) {
    ObjectController* outer = manager->CreateNewObject(292, board, true);
    ObjectController* inner = manager->CreateNewObject(292, board, true);
    ObjectController* berry = manager->CreateNewObject(31, board, true);
    ObjectController* stone = manager->CreateNewObject(33, board, true);
    ASSERT_TRUE(inner->container()->PushBack(berry));
    ASSERT_TRUE(inner->container()->PushBack(stone));
    ASSERT_TRUE(outer->container()->PushBack(inner));
    std::vector<int> order;
    // Each object records its id times 10, plus 1 if it is a container: stone 330, berry 310, a
    // basket 2921. Both baskets give the same number, so the expected order shows contents before
    // baskets, and the last item pushed in going first.
    for (auto* o : {outer, inner, berry, stone})
        o->aboutToRecycleEvent().AddListener([&order](ObjectController* x) { order.push_back(x->id() * 10 + (x->isContainer() ? 1 : 0)); });
    manager->RecycleObject(outer);
    EXPECT_EQ(order, (std::vector<int>{330, 310, 2921, 2921}));
    EXPECT_EQ(outer->container()->containCount(), 0);
    EXPECT_EQ(inner->container()->containCount(), 0);
}

TEST_F(ObjectsScene, AReusedObjectJoinsEachMapItIsMadeForAndReadsNoneOnceThatMapIsGone) {
    auto* other = engine::GameObject::Create("Other")->AddComponent<ObjectBoard>();
    ObjectController* a = manager->CreateNewObject(33, board, true);
    ObjectController* b = manager->CreateNewObject(33, other, true);
    EXPECT_EQ(a->worldMap(), board);
    EXPECT_EQ(b->worldMap(), other);
    // Covers reuse for the same map, for a different one and for the first one again. Object a is
    // never recycled, so b is the only free instance and must come back each time. The count of 1
    // rules out a second entry when b rejoins a map.
    for (IObjectMap* map : {static_cast<IObjectMap*>(other), static_cast<IObjectMap*>(board), static_cast<IObjectMap*>(other)}) {
        manager->RecycleObject(b);
        ASSERT_EQ(manager->CreateNewObject(33, map, true), b);
        EXPECT_EQ(b->worldMap(), map);
        const auto& list = map->objectsOfMap();
        EXPECT_EQ(std::count(list.begin(), list.end(), b), 1);
    }
    // The loop ended with b on this map, so b outlives the map it belongs to. Recycling it
    // afterwards must cope with an empty map handle.
    engine::GameObject::DestroyImmediate(&other->gameObject());
    EXPECT_EQ(b->worldMap(), nullptr) << "the map's handle reads empty once the map is destroyed";
    EXPECT_EQ(a->worldMap(), board);
    manager->RecycleObject(b);
    ASSERT_EQ(manager->CreateNewObject(33, board, true), b);
    EXPECT_EQ(b->worldMap(), board);
}

TEST_F(ObjectsScene, ReuseDropsThePerUseListenersAndRaisesCreation) {
    std::vector<bool> made;
    auto sub = manager->objectCreatedEvent.Subscribe([&](ObjectController*, bool instantiated) { made.push_back(instantiated); });
    ObjectController* a = manager->CreateNewObject(33, board, true);
    int used = 0;
    a->justUsedEvent().AddListener([&](ObjectController*, engine::Vec2Int) { ++used; });
    manager->RecycleObject(a);
    ObjectController* b = manager->CreateNewObject(33, board, true);
    EXPECT_EQ(a, b);
    // True stands for a newly built instance and false for one taken from the pool. This is
    // checked before the later creations, which would add more entries.
    EXPECT_EQ(made, (std::vector<bool>{true, false}));
    EXPECT_EQ(b->worldMap(), board);
    b->JustUsed({0, 0});
    EXPECT_EQ(used, 0);
    // A reused person keeps its parts' own aging listeners: its heads still take turns.
    ObjectController* person = manager->CreateNewObject(347, board, true);
    Step();
    manager->RecycleObject(person);
    ObjectController* again = manager->CreateNewObject(347, board, true);
    ASSERT_EQ(again, person);
    // Two ages are set in turn, since a head that merely stayed as it was could satisfy one check
    // but not both.
    again->SetCurrentAge(30);
    EXPECT_EQ(again->currentHead()->gameObject().name(), "head_adult");
    again->SetCurrentAge(1);
    EXPECT_EQ(again->currentHead()->gameObject().name(), "head_baby");
    // Without pooling the instance never returns to a pool: recycling destroys it.
    ObjectController* loose = manager->CreateNewObject(33, board, false);
    // The handle is taken before recycling, because the plain pointer may not be used once the
    // object is destroyed. It reads empty after the destruction, which is checked only after a
    // step.
    engine::Ref<engine::GameObject> looseRef(&loose->gameObject());
    manager->RecycleObject(loose);
    Step();
    EXPECT_FALSE(looseRef);
}

}  // namespace
