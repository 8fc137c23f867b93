#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ComponentCast.h"
#include "engine/Engine.h"
#include "world/ContainerController.h"
#include "world/GridCells.h"
#include "world/ObjectPartController.h"
#include "world/ObjectTemplate.h"
#include "world/ObjectsFixture.h"
#include "world/SortingOrderController.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

class InstanceTest : public ObjectsScene {
protected:
    // Steps the frame clock by about the given seconds.
    void Run(float seconds) { Step(static_cast<int>(seconds * 60.f + 0.5f)); }
};

TEST_F(InstanceTest, StackedAnimationsPlayLastPushedFirstThenReturn) {
    ObjectController* o = board->Place(33, {0, 0});
    std::vector<EAnimType> seen;
    auto sub = o->animEvent().Subscribe([&](EAnimType t) { seen.push_back(t); });
    o->StackAnimation(EAnimType::eating, 1);
    o->StackAnimation(EAnimType::doing, 2);
    Run(0.1f);
    EXPECT_EQ(o->currentAnimType(), EAnimType::doing);
    Run(1.8f);
    EXPECT_EQ(o->currentAnimType(), EAnimType::doing);
    Run(0.3f);
    EXPECT_EQ(o->currentAnimType(), EAnimType::eating);
    Run(1.2f);
    EXPECT_EQ(o->currentAnimType(), EAnimType::ground);
    EXPECT_EQ(seen, (std::vector<EAnimType>{EAnimType::doing, EAnimType::eating, EAnimType::ground}));
    EXPECT_TRUE(o->animStack().empty());
    // Another type from elsewhere abandons the stack.
    o->StackAnimation(EAnimType::eating, 5);
    Step();
    o->SetAnimationType(EAnimType::held);
    EXPECT_TRUE(o->animStack().empty());
}

TEST_F(InstanceTest, SnapRaisesMovingThenGroundAndSlidesAtThreeCellsASecond) {
    ObjectController* o = board->Place(33, {0, 0});
    std::vector<EAnimType> seen;
    auto sub = o->animEvent().Subscribe([&](EAnimType t) { seen.push_back(t); });
    o->SnapToGridPosition(3, 0);
    EXPECT_EQ(seen, (std::vector<EAnimType>{EAnimType::moving, EAnimType::ground}));
    EXPECT_FLOAT_EQ(o->moveSpeed(), 3);
    Run(0.5f);
    EXPECT_NEAR(o->gameObject().localPosition().x, 1.5f, 0.06f);
    Run(0.6f);
    EXPECT_FLOAT_EQ(o->gameObject().localPosition().x, 3);
    EXPECT_FLOAT_EQ(o->moveSpeed(), 0);
}

TEST_F(InstanceTest, AnObjectAtRestTakesUpEveryChangeThatNeedsItsUpdate) {
    struct Case {
        const char* what;
        std::function<void(ObjectController*)> change;
        std::function<bool(ObjectController*)> done;  // after a second
    };
    const std::vector<Case> cases = {
        {"a snap slides", [](ObjectController* o) { o->SnapToGridPosition(2, 0); },
         [](ObjectController* o) { return o->gameObject().localPosition().x == 2 && o->moveSpeed() == 0; }},
        {"a slide from an old cell", [](ObjectController* o) { o->SetGridPosition(-1, 0, 0, 0), o->SetMoveSpeed(3); },
         [](ObjectController* o) { return o->posOffset().x == 0 && o->moveSpeed() == 0; }},
        {"a stacked animation plays and returns",
         [](ObjectController* o) { o->StackAnimation(EAnimType::eating, 0.5f); },
         [](ObjectController* o) { return o->currentAnimType() == EAnimType::ground && o->animStack().empty(); }},
    };
    for (const auto& c : cases) {
        ObjectController* o = board->Place(33, {0, 0});  // a stone: nothing reads its clocks
        Run(0.5f);
        c.change(o);
        Run(1);
        EXPECT_TRUE(c.done(o)) << c.what;
        board->Remove(o);
        engine::GameObject::Destroy(&o->gameObject());
        Step();
    }
}

TEST_F(InstanceTest, ClocksRunOnWhereAPartReadsThemAndAreBroughtForwardWhereNothingDoes) {
    ObjectController* bush = board->Place(30, {0, 0});   // its bush part rocks from the clocks
    ObjectController* stone = board->Place(33, {2, 0});  // nothing reads its clocks
    ObjectController* copy = board->Place(30, {4, 0});
    Step(2);
    const float dt = engine::Engine::Current().time().deltaTime();
    const float bush0 = bush->currAnimTime();
    float stoneRun = 2 * dt;  // as if its clocks had run each frame since it was placed
    copy->SyncStateFrom(*stone);
    EXPECT_NEAR(copy->currAnimTime(), stoneRun, 1e-4f);
    float bushRun = bush0;
    for (int i = 0; i < 40; ++i) {
        Step();
        bushRun += dt;
        stoneRun += dt;
    }
    EXPECT_EQ(bush->currAnimTime(), bushRun) << "every frame's step, as before";
    copy->SyncStateFrom(*stone);
    EXPECT_NEAR(copy->currAnimTime(), stoneRun, 1e-4f) << "brought forward by the time passed";
    stone->SetAnimPaused(true);
    Step(20);
    copy->SyncStateFrom(*stone);
    EXPECT_NEAR(copy->currAnimTime(), stoneRun, 1e-4f) << "paused";
    stone->SetAnimPaused(false);
    stone->SetAnimScaler(2);
    Step(20);
    stoneRun += 40 * dt;
    copy->SyncStateFrom(*stone);
    EXPECT_NEAR(copy->currAnimTime(), stoneRun, 1e-4f) << "twice as fast";
    stone->SetAnimationType(EAnimType::moving);  // a new type starts the clock from where it stands
    EXPECT_NEAR(stone->prevAnimTime(), stoneRun, 1e-4f);
}

TEST_F(InstanceTest, ASlideFromTheRightMirrorsUnlessThePieceIsFixed) {
    ObjectController* stone = board->Place(33, {0, 0});
    stone->SetGridPosition(1, 0, 0, 0);
    EXPECT_TRUE(stone->visualFlipped());
    EXPECT_FLOAT_EQ(stone->posOffset().x, 1);
    ObjectController* wall = board->Place(620, {4, 0});
    wall->SetGridPosition(5, 0, 4, 0);
    EXPECT_FALSE(wall->visualFlipped());
    ObjectController* fence = board->Place(622, {6, 0});  // permanent with a part behind players
    fence->SetVisualFlipped(true);
    EXPECT_FALSE(fence->visualFlipped());
}

TEST_F(InstanceTest, AMoveSpeedWithoutAnOffsetKeepsMoving) {
    ObjectController* o = board->Place(33, {0, 0});
    o->SetMoveSpeed(2);
    Step(10);
    EXPECT_FLOAT_EQ(o->moveSpeed(), 2);
    EXPECT_EQ(o->currentAnimType(), EAnimType::moving);
    o->SetMoveSpeed(0);
    EXPECT_EQ(o->currentAnimType(), EAnimType::ground);
}

TEST_F(InstanceTest, APutIntoAMirroredBasketFoldsTheMirrorAndUnmirrors) {
    // Both layouts: parts under a "Parts" node, and parts on the root (which is then the visual root).
    for (bool keepNode : {true, false}) {
        SCOPED_TRACE(keepNode ? "parts under a node" : "parts on the root");
        for (int id : {292, 33}) manager->GetTemplate(id)->keepVisualNode = keepNode;
        ObjectController* basket = manager->CreateNewObject(292, board, false);
        ObjectController* stone = manager->CreateNewObject(33, board, false);
        for (int id : {292, 33}) manager->GetTemplate(id)->keepVisualNode = false;
        board->Put(basket, {0, 0});
        basket->SetVisualFlipped(true);
        ASSERT_TRUE(basket->visualFlipped());
        board->Put(stone, {1, 0});
        ASSERT_EQ(stone->visualOnRoot(), !keepNode);
        stone->SetVisualFlipped(true);
        board->Remove(stone);
        ASSERT_TRUE(basket->container()->PushBack(stone));
        EXPECT_FALSE(stone->visualFlipped());
        EXPECT_FLOAT_EQ(stone->gameObject().localScale().x, 1);
        EXPECT_LT(stone->gameObject().lossyScale().x, 0);  // it shows mirrored with its basket
        ObjectController* out = basket->container()->PopBack();
        ASSERT_EQ(out, stone);
        EXPECT_TRUE(stone->visualFlipped());  // the basket's mirror moved into its visual root
        EXPECT_LT(stone->visualRoot()->lossyScale().x, 0);
        if (keepNode) {
            EXPECT_GT(stone->gameObject().localScale().x, 0);
        }
        board->Remove(basket);
        engine::GameObject::DestroyImmediate(&basket->gameObject());
        engine::GameObject::DestroyImmediate(&stone->gameObject());
    }
}

TEST_F(InstanceTest, EventsRaiseAsTheyShould) {
    ObjectController* o = board->Place(33, {2, 3});
    int aging = 0, collidable = 0, frozen = 0;
    auto a = o->agingEvent().Subscribe([&](float, float) { ++aging; });
    auto c = o->collidableEvent().Subscribe([&](bool) { ++collidable; });
    auto f = o->armsFrozenEvent().Subscribe([&](bool) { ++frozen; });
    o->SetCurrentAge(o->currentAge());
    o->SetCollidable(o->collidable());
    o->SetArmsFrozen(false);
    EXPECT_EQ(aging, 1);
    EXPECT_EQ(collidable, 1);
    EXPECT_EQ(frozen, 0);
    engine::Vec2Int usedAt{-1, -1};
    o->justUsedEvent().AddListener([&](ObjectController*, engine::Vec2Int cell) { usedAt = cell; });
    o->gameObject().SetLocalPosition({2.5f, 3.5f, 0});  // halves go to the even cell
    o->JustUsed();
    EXPECT_EQ(usedAt, (engine::Vec2Int{2, 4}));
}

TEST_F(InstanceTest, AHighlightMovesThePartsToTheirLayer) {
    ObjectController* o = board->Place(30, {0, 0});
    Step();
    auto* part = o->parts().front();
    o->SetHighlighted(7);
    EXPECT_EQ(part->gameObject().layer(), engine::Layers::NameToLayer("Highlighted"));
    EXPECT_FLOAT_EQ(part->renderer()->properties().GetFloat("_HighlightId"), 7);
    o->SetHighlighted(-1);
    EXPECT_EQ(part->gameObject().layer(), engine::Layers::NameToLayer("Preview"));
    EXPECT_EQ(part->renderer()->maskInteraction, engine::SpriteMaskInteraction::VisibleOutsideMask);
    EXPECT_FALSE(part->renderer()->properties().HasFloat("_HighlightId"));
    o->SetHighlighted(-2, "Preview2");
    EXPECT_EQ(part->gameObject().layer(), engine::Layers::NameToLayer("Preview2"));
    EXPECT_EQ(part->renderer()->maskInteraction, engine::SpriteMaskInteraction::VisibleInsideMask);
    o->SetHighlighted(0);
    EXPECT_EQ(part->gameObject().layer(), engine::Layers::NameToLayer("Objects"));
}

// A part keeps no way to its object once the object's controller is gone: it reads none, and what it is told
// or does afterwards reaches no object (a highlight, a move of the lowest part, its own end).
TEST_F(InstanceTest, APartReadsNoObjectOnceItsObjectsControllerIsGone) {
    for (int kind : {33, 30}) {
        ObjectController* o = board->Place(kind, {0, 0});
        Step();
        std::vector<ObjectPartController*> parts(o->parts().begin(), o->parts().end());
        ASSERT_FALSE(parts.empty()) << kind;
        for (auto* p : parts) EXPECT_EQ(p->mainObj(), o) << kind;
        engine::GameObject& root = o->gameObject();
        engine::GameObject::DestroyComponent(o);
        Step();
        for (auto* p : parts) {
            EXPECT_EQ(p->mainObj(), nullptr) << kind;
            p->SetLocalPosOffset({0.25f, -0.5f});
            p->ResetInstance();
        }
        Step();
        engine::GameObject::Destroy(&root);
        Step();
    }
}

// A part whose renderer stood with properties of its own when it woke gets them back after each highlight, and
// its object's other parts (with none) get none.
TEST_F(InstanceTest, APartsFirstPropertiesComeBackAfterItsHighlights) {
    ObjectController* o = board->Place(30, {0, 0});
    Step();
    auto* plain = o->parts().front();
    auto* node = engine::GameObject::Create("tinted", plain->gameObject().parent());
    auto* r = node->AddComponent<engine::SpriteRenderer>();
    r->editProperties().SetFloat("_Tint", 0.25f);
    auto* tinted = node->AddComponent<ObjectPartController>();
    Step();
    ASSERT_EQ(tinted->mainObj(), o);
    for (int id : {7, -1, 0, -2, 7, 0}) {
        o->SetHighlighted(id, id == -2 ? "Preview2" : "");
        if (id > 0) {
            EXPECT_FLOAT_EQ(r->properties().GetFloat("_HighlightId"), static_cast<float>(id));
            continue;
        }
        EXPECT_FALSE(r->properties().HasFloat("_HighlightId")) << id;
        EXPECT_TRUE(r->properties().HasFloat("_Tint")) << id;
        EXPECT_FLOAT_EQ(r->properties().GetFloat("_Tint"), 0.25f) << id;
        EXPECT_TRUE(plain->renderer()->properties().empty()) << id;
    }
}

// The parts follow their object's collidable state and their own renderer's view, also when one of them goes
// (a gone part is told nothing more) and when a renderer beside a part's own one changes its view.
TEST_F(InstanceTest, PartsFollowTheirObjectAndTheirOwnRendererWhilePartsGo) {
    ObjectController* o = board->Place(30, {0, 0});
    Step();
    std::vector<ObjectPartController*> parts;
    for (auto* p : o->parts())
        if (p->collider() && p->gameObject().activeInHierarchy()) parts.push_back(p);
    ASSERT_GE(parts.size(), 2u);
    auto colliding = [&] {
        std::vector<bool> out;
        for (auto* p : parts) out.push_back(p->collider()->enabled());
        return out;
    };
    EXPECT_EQ(colliding(), std::vector<bool>(parts.size(), true));
    o->SetCollidable(false);
    EXPECT_EQ(colliding(), std::vector<bool>(parts.size(), false));

    // A second renderer on a part's node that leaves every view leaves the part as it is.
    auto* extra = parts[0]->gameObject().AddComponent<engine::SpriteRenderer>();
    extra->sprite = parts[0]->renderer()->sprite.shared();
    o->SetCollidable(true);
    Step();
    ASSERT_TRUE(extra->isVisible());
    engine::GameObject::DestroyComponent(extra);
    Step();
    EXPECT_TRUE(parts[0]->partEnabled());
    EXPECT_EQ(colliding(), std::vector<bool>(parts.size(), true));

    // Out of every view the parts cannot be hit, whatever the object says; back in view they can.
    auto* cam = engine::Engine::Current().FindObjectOfType<engine::Camera>();
    cam->gameObject().SetPosition({500, 500, 0});
    Step();
    o->SetCollidable(true);
    EXPECT_FALSE(parts[0]->partEnabled());
    EXPECT_EQ(colliding(), std::vector<bool>(parts.size(), false));
    cam->gameObject().SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(colliding(), std::vector<bool>(parts.size(), true));

    // A part that goes is no longer told; the others still are.
    ObjectPartController* gone = parts.back();
    parts.pop_back();
    engine::GameObject::DestroyComponent(gone);
    Step();
    o->SetCollidable(false);
    o->SetHighlighted(3);
    EXPECT_EQ(colliding(), std::vector<bool>(parts.size(), false));
    EXPECT_EQ(parts[0]->gameObject().layer(), engine::Layers::NameToLayer("Highlighted"));
}

TEST_F(InstanceTest, APartDrawnBehindPlayersDrawsThroughAProxyAtTheCell) {
    ObjectController* fence = board->Place(622, {0, 0});
    Step();
    engine::GameObject* proxies = fence->behindPlayerProxies();
    ASSERT_NE(proxies, nullptr);
    ASSERT_NE(proxies->FindChild("Proxy_rails"), nullptr);
    auto* own = fence->gameObject().FindDescendant("rails")->GetComponent<engine::SpriteRenderer>();
    EXPECT_FALSE(own->enabled());
    auto* sort = proxies->GetComponent<SortingOrderController>();
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(sort->behindPlayer());
    // Off the map the proxies' order is fixed at 0.
    board->Remove(fence);
    Step();
    EXPECT_TRUE(sort->overriden());
    EXPECT_EQ(sort->order(), 0);
}

TEST_F(InstanceTest, TheProxiesArePlacedInTheControllersPlaceWhichWaitsInNoWalkOfLateUpdate) {
    // An object controller joins the walk of Update alone: placing the behind-player proxies after the frame's
    // updates is the work of a component on the proxies' node, made with them.
    const size_t base = engine::Engine::Current().frameWalkEntries();
    engine::GameObject::Create("bare")->AddComponent<ObjectController>();
    EXPECT_EQ(engine::Engine::Current().frameWalkEntries(), base + 1);

    ObjectController* fence = board->Place(622, {0, 0});
    Step();
    engine::GameObject* proxies = fence->behindPlayerProxies();
    ASSERT_NE(proxies, nullptr);
    // The placer stands just before the controller in the engine's order (the serial kept for it), so that
    // the LateUpdates run in the order they ran when the controller placed the proxies itself.
    engine::Component* placer = nullptr;
    for (auto& c : proxies->components())
        if (!engine::ComponentCast::To<SortingOrderController>(c.get())) placer = c.get();
    ASSERT_NE(placer, nullptr);
    const auto all = engine::Engine::Current().FindObjectsOfType<engine::Component>(true);
    const auto at = [&](const engine::Component* c) { return std::find(all.begin(), all.end(), c) - all.begin(); };
    EXPECT_EQ(at(placer) + 1, at(fence));
    // Both groups find their object: the proxies' group above its node, the object's own group on it.
    auto* proxiesSort = proxies->GetComponent<SortingOrderController>();
    ASSERT_NE(proxiesSort, nullptr);
    EXPECT_EQ(proxiesSort->worldMap(), fence->worldMap());
    EXPECT_EQ(fence->sortController()->worldMap(), fence->worldMap());
    EXPECT_NE(fence->worldMap(), nullptr);

    // Through a slide the proxies are drawn at the cell: each frame where their part is, less the slide's
    // offset left.
    engine::GameObject* rails = fence->gameObject().FindDescendant("rails");
    engine::GameObject* proxy = proxies->FindChild("Proxy_rails");
    ASSERT_NE(proxy, nullptr);
    fence->SnapToGridPosition(2, 1);
    for (int frame = 0; frame < 50; ++frame) {
        Step();
        const engine::Vec3 part = rails->position();
        const engine::Vec2 left = fence->posOffset();
        EXPECT_NEAR(proxy->position().x, part.x - left.x, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(proxy->position().y, part.y - left.y, 1e-5f) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(fence->gameObject().localPosition().x, 2);
}

// An object's sorting order on its own node is the node's first one, whatever other sorting groups stand on
// the node, whichever type the node last answered a look-up for, and after one of them is destroyed.
TEST_F(InstanceTest, AnObjectsSortingOrderOnItsNodeIsItsFirstThroughEveryChange) {
    struct Case {
        const char* what;
        bool plainGroupFirst;  // a sorting group that is not a sorting order ahead of the orders
        int orders;            // sorting orders on the node
        int destroyFirst;      // of the orders, destroyed before the look-up
        int askedBefore;       // 0: nothing asked; 1: the node asked for its sorting group; 2: for its controller
    };
    const std::vector<Case> cases = {
        {"one order", false, 1, 0, 0},
        {"one order, its group asked for", false, 1, 0, 1},
        {"one order, the controller asked for", false, 1, 0, 2},
        {"a plain group ahead", true, 1, 0, 1},
        {"a plain group ahead, nothing asked", true, 1, 0, 0},
        {"two orders", false, 2, 0, 1},
        {"two orders, the first destroyed", false, 2, 1, 1},
        {"the only order destroyed", false, 1, 1, 1},
        {"a plain group ahead, the only order destroyed", true, 1, 1, 1},
        {"a plain group ahead of two, the first destroyed", true, 2, 1, 0},
    };
    for (const Case& c : cases) {
        engine::GameObject* node = engine::GameObject::Create(c.what);
        if (c.plainGroupFirst) node->AddComponent<engine::SortingGroup>();
        std::vector<SortingOrderController*> orders;
        for (int i = 0; i < c.orders; ++i) orders.push_back(node->AddComponent<SortingOrderController>());
        auto* obj = node->AddComponent<ObjectController>();
        Step();
        EXPECT_EQ(obj->sortController(), orders.front()) << c.what;
        for (int i = 0; i < c.destroyFirst; ++i) engine::GameObject::DestroyComponent(orders[i]);
        if (c.askedBefore == 1) (void)node->GetComponentMemo<engine::SortingGroup>();
        if (c.askedBefore == 2) (void)node->GetComponentMemo<ObjectController>();
        // Within the frame of the destruction, and after it.
        for (int step = 0; step < 2; ++step) {
            SortingOrderController* expected = nullptr;
            for (auto& comp : node->components())
                if (!comp->destroyed())
                    if (auto* o = engine::ComponentCast::To<SortingOrderController>(comp.get())) {
                        expected = o;
                        break;
                    }
            EXPECT_EQ(obj->sortController(), expected) << c.what << ", step " << step;
            if (step == 1) {
                EXPECT_EQ(expected, c.destroyFirst < c.orders ? orders[c.destroyFirst] : nullptr) << c.what;
            }
            Step();
            if (c.askedBefore == 1) (void)node->GetComponentMemo<engine::SortingGroup>();
        }
        engine::GameObject::Destroy(node);
        Step();
    }
}

TEST(SortingOrderTest, TheWorkedExample) {
    struct Map : IObjectMap {
        engine::GameObject* mapNode() const override { return nullptr; }
        int dimension() const override { return 64; }
        int ToLocalX(int x) const override { return x + 32; }
        int ToLocalY(int y) const override { return y + 32; }
        ObjectController* GetObject(int, int) const override { return nullptr; }
        ObjectController* GetFloor(int, int) const override { return nullptr; }
        ObjectController* CreateNewObject(int) override { return nullptr; }
    } map;
    EXPECT_EQ(SortingOrderController::ComputeOrder(map, 10.0f, 5.3f, 0), 1445);
    EXPECT_EQ(SortingOrderController::ComputeOrder(map, 10.0f, 5.3f, -32), 1413);
    EXPECT_EQ(SortingOrderController::ComputeOrder(map, 10.0f, 5.3f, 4), 1449);
    EXPECT_EQ(SortingOrderController::ComputeOrder(map, 10.4f, 5.3f, 0), 1432);
}

// A server may put an object at any cell the grid holds, or at a position no cell holds: far out the order is
// only defined (the same for every position beyond the range), and near the window it is as before.
TEST(SortingOrderTest, PositionsFarOutOrNoNumberHaveADefinedOrder) {
    struct Map : IObjectMap {
        engine::Vec2Int centre{-1073741823, 1073741823};
        engine::GameObject* mapNode() const override { return nullptr; }
        int dimension() const override { return 64; }
        int ToLocalX(int x) const override { return LocalCoordinate(int64_t{x} + 32 - centre.x); }
        int ToLocalY(int y) const override { return LocalCoordinate(int64_t{y} + 32 - centre.y); }
        ObjectController* GetObject(int, int) const override { return nullptr; }
        ObjectController* GetFloor(int, int) const override { return nullptr; }
        ObjectController* CreateNewObject(int) override { return nullptr; }
    } map;
    const float edge = 1073741823.f, beyond = 1e30f, nan = std::numeric_limits<float>::quiet_NaN();
    auto order = [&](float y, float x, int bonus = 0) { return SortingOrderController::ComputeOrder(map, y, x, bonus); };
    EXPECT_EQ(order(beyond, beyond), order(edge, edge));
    EXPECT_EQ(order(-beyond, -beyond), order(-edge, -edge));
    EXPECT_EQ(order(nan, nan), order(-beyond, -beyond));
    EXPECT_EQ(order(edge, edge, std::numeric_limits<int>::max()),
              static_cast<int16_t>(static_cast<uint16_t>(order(edge, edge) - 1)));
    map.centre = {0, 0};
    EXPECT_EQ(order(10.0f, 5.3f), 1445);
}

TEST_F(InstanceTest, BonusesOfYoungChildrenBehindPlayerObjectsAndFloors) {
    ObjectController* adult = board->Place(347, {0, 0});
    ObjectController* baby = board->Place(347, {2, 0});
    ObjectController* grass = board->Place(623, {4, 0});
    ObjectController* stone = board->Place(33, {6, 0});
    ObjectController* floor = board->Place(610, {8, 0});
    Step();
    adult->SetCurrentAge(30);
    baby->SetCurrentAge(1);
    Step();
    auto order = [&](ObjectController* o, float dx) {
        return SortingOrderController::ComputeOrder(*board, o->lowestWdPosY(), o->gameObject().position().x + dx, 0);
    };
    EXPECT_EQ(adult->sortController()->order(), order(adult, 0));
    EXPECT_EQ(baby->sortController()->order(), order(baby, 0) + 4);
    EXPECT_EQ(grass->sortController()->order(), order(grass, 0) - 32);
    EXPECT_EQ(stone->sortController()->order(), order(stone, 0));
    EXPECT_EQ(floor->sortController()->group()->sortingLayer, "Floor");
    EXPECT_EQ(stone->sortController()->group()->sortingLayer, "Objects");
    // A row lower draws over.
    ObjectController* lower = board->Place(33, {6, -1});
    Step();
    EXPECT_GT(lower->sortController()->order(), stone->sortController()->order());
}

TEST_F(InstanceTest, AChildsBonusFollowsItsAgeAndAnAgeBelowZeroIsANewborns) {
    ObjectController* child = board->Place(347, {2, 0});
    Step();
    const struct {
        float age;
        int bonus;
    } cases[] = {{0, 5}, {0.5f, 5}, {1, 4}, {4.99f, 1}, {5, 0}, {30, 0}, {-3, 5}, {-1.07e10f, 5}, {-3.4e38f, 5}};
    for (const auto& c : cases) {
        child->SetCurrentAge(c.age);
        Step();
        EXPECT_EQ(child->sortController()->order(),
                  SortingOrderController::ComputeOrder(*board, child->lowestWdPosY(), child->gameObject().position().x,
                                                       c.bonus))
            << "age " << c.age;
    }
}

// The draw orders of an object at rest (recomputed only after an input changed) against a recompute.
class DrawOrderAtRestTest : public InstanceTest {
protected:
    // The order each sorting order controller of the object holds equals what a recompute gives.
    static void ExpectRecomputed(ObjectController* o, const std::string& what) {
        std::vector<SortingOrderController*> sorts{o->sortController()};
        if (auto* proxies = o->behindPlayerProxies()) sorts.push_back(proxies->GetComponent<SortingOrderController>());
        for (auto* sort : sorts) {
            ASSERT_NE(sort, nullptr) << what;
            if (sort->overriden()) continue;  // a fixed order stands
            const int held = sort->order();
            sort->Recompute();
            EXPECT_EQ(held, sort->order()) << what << " (" << sort->gameObject().name() << ")";
        }
    }
    static ObjectPartController* LowestPart(ObjectController* o) {
        ObjectPartController* low = nullptr;
        for (auto* p : o->parts())
            if (!low || p->gameObject().position().y < low->gameObject().position().y) low = p;
        return low;
    }
};

TEST_F(DrawOrderAtRestTest, EveryInputThatChangesBringsARecomputeBack) {
    struct Case {
        const char* what;
        int id;
        std::function<void(ObjectController*)> prepare;  // before the object rests
        std::function<void(ObjectController*)> change;
    };
    const auto none = [](ObjectController*) {};
    const std::vector<Case> cases = {
        {"moved", 33, none, [](ObjectController* o) { o->SetGridPosition(3, -2); }},
        {"parent moved", 33, none, [&](ObjectController*) { board->gameObject().Translate({0.5f, -1.3f, 0}); }},
        {"lowest part moved", 33, none,
         [](ObjectController* o) { LowestPart(o)->gameObject().Translate({0, -0.6f, 0}); }},
        {"window moved", 33, none, [&](ObjectController*) { board->SetWindow(64, {5, -3}); }},
        {"window resized", 33, none, [&](ObjectController*) { board->SetWindow(32, {0, 0}); }},
        {"age crossed", 347, [](ObjectController* o) { o->SetCurrentAge(30); },
         [](ObjectController* o) { o->SetCurrentAge(2.5f); }},
        {"age on under five", 347, [](ObjectController* o) { o->SetCurrentAge(1.2f); },
         [](ObjectController* o) { o->SetCurrentAge(3.1f); }},
        {"behind players", 33, none, [](ObjectController* o) { o->sortController()->SetBehindPlayer(true); }},
        {"fixed order taken off", 33, [](ObjectController* o) { o->sortController()->SetOrderOverride(true, 7); },
         [](ObjectController* o) { o->sortController()->SetOrderOverride(false, 0); }},
        {"moved after a fixed order came and went", 33,
         [](ObjectController* o) {
             o->sortController()->SetOrderOverride(true, 7);
             o->sortController()->SetOrderOverride(false, 0);
         },
         [](ObjectController* o) { o->SetGridPosition(-4, 2); }},
        {"lowest part moved after a fixed order came and went", 33,
         [](ObjectController* o) {
             o->sortController()->SetOrderOverride(true, 7);
             o->sortController()->SetOrderOverride(false, 0);
         },
         [](ObjectController* o) { LowestPart(o)->gameObject().Translate({0, -0.6f, 0}); }},
        {"fence moved (its proxies sort on their own)", 622, none,
         [](ObjectController* o) { o->SetGridPosition(2, 4); }},
        // The lowest part's renderer waits to be placed again from its first move until the next look-up of
        // the cameras: the moves after the first still reach the object.
        {"lowest part moved in two frames in turn", 33, none,
         [&](ObjectController* o) {
             LowestPart(o)->gameObject().Translate({0, -0.3f, 0});
             Step();
             LowestPart(o)->gameObject().Translate({0, -0.3f, 0});
         }},
        {"lowest part turned off, moved and turned on", 33, none,
         [&](ObjectController* o) {
             LowestPart(o)->gameObject().SetActive(false);
             Step();
             LowestPart(o)->gameObject().Translate({0, -0.6f, 0});
             Step();
             LowestPart(o)->gameObject().SetActive(true);
         }},
        {"lowest part's renderer switched off, moved and switched on", 33, none,
         [&](ObjectController* o) {
             auto* r = LowestPart(o)->GetComponent<engine::SpriteRenderer>();
             r->SetEnabled(false);
             Step();
             LowestPart(o)->gameObject().Translate({0, -0.6f, 0});
             Step();
             r->SetEnabled(true);
         }},
        {"lowest part moved while turned off", 33, none,
         [&](ObjectController* o) {
             LowestPart(o)->gameObject().SetActive(false);
             Step();
             LowestPart(o)->gameObject().Translate({0, -0.6f, 0});
         }},
    };
    for (const auto& c : cases) {
        ObjectController* o = board->Place(c.id, {1, 1});
        ASSERT_NE(o, nullptr) << c.what;
        c.prepare(o);
        Step(3);
        ExpectRecomputed(o, std::string(c.what) + ", at rest");
        const int before = o->sortController()->order();
        c.change(o);
        Step();
        EXPECT_NE(o->sortController()->order(), before) << c.what << ": the change moves the order";
        ExpectRecomputed(o, c.what);
        Step(2);
        ExpectRecomputed(o, std::string(c.what) + ", later");
        board->SetWindow(64, {0, 0});
        board->gameObject().SetLocalPosition({0, 0, 0});
        board->Remove(o);
        manager->RecycleObject(o);
        Step();
    }
}

TEST_F(DrawOrderAtRestTest, OrdersFollowASlideAndAPooledInstanceStartsFromItsNewCell) {
    ObjectController* o = board->Place(33, {0, 0});
    Step(3);
    o->SetGridPosition(0, 3, 0, 0);  // slides down from three cells up
    o->SetMoveSpeed(3);
    int last = o->sortController()->order();
    int changes = 0;
    for (int i = 0; i < 70; ++i) {
        Step();
        ExpectRecomputed(o, "frame " + std::to_string(i) + " of the slide");
        changes += o->sortController()->order() != last;
        last = o->sortController()->order();
    }
    EXPECT_GT(changes, 2);
    const int atRest = o->sortController()->order();
    board->Remove(o);
    manager->RecycleObject(o);
    Step();
    ObjectController* again = board->Place(33, {-6, 9});
    Step();
    ExpectRecomputed(again, "pooled instance at a new cell");
    EXPECT_NE(again->sortController()->order(), atRest);
}

// Every authored flag of a part reaches that part alone, in its template's description and in each instance's
// part controller (the flags share their bytes), beside its age range, place, number and sprite number.
TEST_F(InstanceTest, EveryAuthoredFlagOfAPartReachesThatPartAlone) {
    struct Flag {
        const char* key;
        nlohmann::json value;
        bool (*read)(const PartFields&);
    };
    const std::vector<Flag> flags = {
        {"invisibleWhenHolding", true, [](const PartFields& f) { return f.invisibleWhenHolding; }},
        {"invisibleWhenWorn", true, [](const PartFields& f) { return f.invisibleWhenWorn; }},
        {"behindSlots", true, [](const PartFields& f) { return f.behindSlots; }},
        {"role", "head", [](const PartFields& f) { return f.isHead; }},
        {"role", "body", [](const PartFields& f) { return f.isBody; }},
        {"role", "backFoot", [](const PartFields& f) { return f.isBackFoot; }},
        {"role", "frontFoot", [](const PartFields& f) { return f.isFrontFoot; }},
        {"role", "backHand", [](const PartFields& f) { return f.isBackHand; }},
        {"arm", true, [](const PartFields& f) { return f.isPartOfArm; }},
        {"vanishAfterUse", true, [](const PartFields& f) { return f.vanishAfterUse; }},
        {"appearAfterUse", true, [](const PartFields& f) { return f.appearAfterUse; }},
        {"behindPlayer", true, [](const PartFields& f) { return f.spriteBehindPlayer; }},
        {"additive", true, [](const PartFields& f) { return f.spriteAdditiveBlend; }},
    };
    // One part for each flag, then one with none; a flag given as something other than true or false is
    // passed over.
    nlohmann::json parts = nlohmann::json::array();
    for (size_t i = 0; i <= flags.size(); ++i) {
        nlohmann::json part = {{"name", "p" + std::to_string(i)}, {"sprite", "ObjectSprites/gooseberry_bush"}, {"pos", {0.25 * i, 1.0 + i}},
                               {"ageStart", i}, {"ageEnd", 100 + i}, {"index", 40 - i}, {"spriteId", 7 * i},
                               {"behindSlots", "yes"}};
        if (i < flags.size()) part[flags[i].key] = flags[i].value;
        parts.push_back(part);
    }
    std::string error;
    auto tmpl = ObjectTemplate::FromJson({{"definition", {{"id", 90001}}}, {"parts", parts}}, error);
    ASSERT_TRUE(tmpl) << error;
    std::vector<const PartDesc*> descs;
    tmpl->ForEachPart([&](const PartDesc& d) { descs.push_back(&d); });
    ASSERT_EQ(descs.size(), flags.size() + 1);
    engine::GameObject* root = tmpl->Instantiate(nullptr);
    ASSERT_NE(root, nullptr);
    const auto made = root->GetComponentsInChildren<ObjectPartController>(true);
    ASSERT_EQ(made.size(), descs.size());
    for (size_t i = 0; i < descs.size(); ++i) {
        const PartDesc& d = *descs[i];
        const PartFields& own = *made[i];
        for (size_t k = 0; k < flags.size(); ++k) {
            EXPECT_EQ(flags[k].read(d), k == i) << "part " << i << ", " << flags[k].key << " " << flags[k].value;
            EXPECT_EQ(flags[k].read(own), k == i) << "instance part " << i << ", " << flags[k].key;
        }
        for (const PartFields* f : {static_cast<const PartFields*>(&d), &own}) {
            EXPECT_FLOAT_EQ(f->ageStart, static_cast<float>(i)) << i;
            EXPECT_FLOAT_EQ(f->ageEnd, static_cast<float>(100 + i)) << i;
        }
        // An instance's part stands at its authored place (the description's pos).
        EXPECT_FLOAT_EQ(own.originalPos.x, 0.25f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(own.originalPos.y, 1.0f + static_cast<float>(i)) << i;
        EXPECT_EQ(own.originalPos, d.pos) << i;
        EXPECT_EQ(d.originalIndex, 40 - static_cast<int>(i));
        EXPECT_EQ(d.spriteId, 7 * static_cast<int>(i));
    }
    engine::GameObject::Destroy(root);
    Step();
}

// The worn and premium looks an object switches are those of its active parts, found as it wakes: a look under
// an inactive part is left as it stands, and the premium look shows only while worn with the premium setting.
TEST_F(InstanceTest, WearSwitchesTheLooksOfTheActivePartsAlone) {
    const std::string sprite = "ObjectSprites/gooseberry_bush";
    auto coat = [&](const std::string& tag) {
        return nlohmann::json{{"name", "coat" + tag},
                              {"switchClothing", {{"worn", "worn" + tag}, {"default", "plain" + tag}}},
                              {"children",
                               {{{"name", "worn" + tag}, {"sprite", sprite}}, {{"name", "plain" + tag}, {"sprite", sprite}}}}};
    };
    const nlohmann::json parts = {
        coat("A"),
        {{"name", "gold"}, {"premium", true}, {"children", {{{"name", "shine"}, {"sprite", sprite}}}}},
        {{"name", "hidden"}, {"active", false}, {"children", {coat("B"), {{"name", "hiddenGold"}, {"premium", true}}}}},
        {{"name", "outer"}, {"children", {coat("C")}}}};
    std::string error;
    auto tmpl = ObjectTemplate::FromJson({{"definition", {{"id", 90003}}}, {"parts", parts}}, error);
    ASSERT_TRUE(tmpl) << error;
    engine::GameObject* root = tmpl->Instantiate(nullptr);
    ASSERT_NE(root, nullptr);
    Step();
    auto* o = root->GetComponent<ObjectController>();
    ASSERT_NE(o, nullptr);
    auto shown = [&](const char* name) {
        const engine::GameObject* node = root->FindDescendant(name);
        const auto* r = node ? node->GetComponent<engine::SpriteRenderer>() : nullptr;
        return r && r->enabled();
    };
    auto active = [&](const char* name) {
        const engine::GameObject* node = root->FindDescendant(name);
        return node && node->activeSelf();
    };
    struct Turn {
        bool wear, premium;
        bool wornShown, plainShown, goldActive;
    };
    const Turn turns[] = {{true, false, true, false, false}, {true, true, true, false, true},
                          {false, true, false, true, false}, {true, true, true, false, true}};
    EXPECT_FALSE(active("gold")) << "the premium look starts hidden";
    for (const Turn& st : turns) {
        SCOPED_TRACE(std::to_string(st.wear) + " " + std::to_string(st.premium));
        o->SetPremiumLook(st.premium);
        o->WearMode(st.wear);
        EXPECT_EQ(shown("wornA"), st.wornShown);
        EXPECT_EQ(shown("plainA"), st.plainShown);
        EXPECT_EQ(shown("wornC"), st.wornShown) << "a look below a plain node";
        EXPECT_EQ(shown("plainC"), st.plainShown);
        EXPECT_EQ(active("gold"), st.goldActive);
        // Below the inactive part nothing woke: its looks stand as made.
        EXPECT_TRUE(shown("wornB"));
        EXPECT_TRUE(shown("plainB"));
        EXPECT_TRUE(active("hiddenGold"));
    }
    engine::GameObject::Destroy(root);
    Step();
}

// Each scene object of a part carries the part's name, "Part" when it has none, as the one interned text of that
// name: for parts read from the record at every depth, and for parts a copy of the template was given in code.
TEST_F(InstanceTest, APartsObjectCarriesItsNameOrPart) {
    const nlohmann::json parts = {
        {{"name", "stem"},
         {"children", {{{"children", {{{"name", "leaf"}, {"sprite", "ObjectSprites/gooseberry_bush"}}}}}}}},
        {{"sprite", "ObjectSprites/gooseberry_bush"}},
        {{"name", "Part"}}};
    std::string error;
    auto tmpl = ObjectTemplate::FromJson({{"definition", {{"id", 90002}}}, {"parts", parts}}, error);
    ASSERT_TRUE(tmpl) << error;
    auto copy = std::make_shared<ObjectTemplate>(*tmpl);
    PartDesc added, unnamed;
    added.name = "added";
    copy->parts.push_back(added);
    copy->parts.push_back(unnamed);
    copy->parts[0].children.push_back(added);
    struct Case {
        const ObjectTemplate* from;
        std::vector<std::string> names;  // the part tree's objects, depth first
    };
    const Case cases[] = {
        {tmpl.get(), {"stem", "Part", "leaf", "Part", "Part"}},
        {copy.get(), {"stem", "Part", "leaf", "added", "Part", "Part", "added", "Part"}},
    };
    for (const Case& c : cases) {
        engine::GameObject* root = c.from->Instantiate(nullptr);
        ASSERT_NE(root, nullptr);
        std::vector<const engine::GameObject*> made;
        std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
            for (const auto& child : o.children()) {
                made.push_back(child.get());
                walk(*child);
            }
        };
        walk(*root);
        std::vector<std::string> names;
        for (const auto* o : made) {
            names.push_back(o->name());
            EXPECT_EQ(&o->name(), &engine::InternedName(o->name()).str()) << o->name();
        }
        EXPECT_EQ(names, c.names);
        engine::GameObject::Destroy(root);
        Step();
    }
}

}  // namespace
