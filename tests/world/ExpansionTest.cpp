/*
 * Checks how pieces that join up with their neighbours choose their look. Placing or removing a
 * ditch on the board updates the neighbour mask of the ditches beside it, and the side and corner
 * switches below each ditch pick a visual from that mask. The last test builds a side switch by
 * hand and feeds it masks directly, without a board.
 */
#include <gtest/gtest.h>

#include "world/ExpansionSwitches.h"
#include "world/ObjectExpansionController.h"
#include "world/ObjectsFixture.h"

using namespace game;
using testsupport::ObjectsScene;

namespace {

class DitchTest : public ObjectsScene {
protected:
    ObjectExpansionController* Ditch(engine::Vec2Int cell) {
        ObjectController* o = board->Place(630, cell);
        return o ? o->GetComponent<ObjectExpansionController>() : nullptr;
    }
};

TEST_F(DitchTest, NeighboursJoinAndPartWhenOneGoes) {
    auto* a = Ditch({0, 0});
    auto* b = Ditch({1, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // a was placed while it stood alone, so its East bit can only come from an update when b
    // arrived.
    EXPECT_EQ(a->neighbours(), ENeighbourGrid::East);
    EXPECT_EQ(b->neighbours(), ENeighbourGrid::West);
    auto* side = b->gameObject().FindDescendant("edge_west")->GetComponent<ObjectSwitchSideController>();
    EXPECT_EQ(side->current()->name(), "w_ext");
    ObjectController* bObj = b->GetComponent<ObjectController>();
    board->Remove(bObj);
    manager->RecycleObject(bObj);
    EXPECT_EQ(a->neighbours(), ENeighbourGrid::None);
    // A stone beside a ditch adds nothing.
    board->Place(33, {-1, 0});
    Step();
    EXPECT_EQ(a->neighbours(), ENeighbourGrid::None);
}

TEST_F(DitchTest, CornerLooksFollowTheThreeNeighboursOfTheCorner) {
    auto* centre = Ditch({0, 0});
    auto* corner = centre->gameObject().FindDescendant("corner_north_east")->GetComponent<ObjectSwitchCornerController>();
    // The north-east corner depends on the cells north, east and north-east: none gives small,
    // north alone gives pole, north and east give corner, and the diagonal cell added to both
    // gives full.
    EXPECT_EQ(corner->current()->name(), "q_small_north_east");
    Ditch({0, 1});
    EXPECT_EQ(corner->current()->name(), "q_pole_north_east");
    Ditch({1, 0});
    EXPECT_EQ(corner->current()->name(), "q_corner_north_east");
    Ditch({1, 1});
    EXPECT_EQ(corner->current()->name(), "q_full_north_east");
}

TEST(SwitchTest, SideAndCornerRules) {
    engine::Engine eng;
    engine::Scene scene("s");
    auto* root = engine::GameObject::CreateInScene("piece", scene);
    auto* small = engine::GameObject::Create("small", root);
    auto* ext = engine::GameObject::Create("ext", root);
    auto* side = root->AddComponent<ObjectSwitchSideController>();
    side->smallVisual = engine::Ref<engine::GameObject>(small);
    side->extendedVisual = engine::Ref<engine::GameObject>(ext);
    side->west = true;
    side->UpdateVisual(ENeighbourGrid::East);
    EXPECT_EQ(side->current(), small);
    // The extra North bit must not matter: a west side looks for West in the mask and does not
    // compare the whole mask.
    side->UpdateVisual(ENeighbourGrid::West | ENeighbourGrid::North);
    EXPECT_EQ(side->current(), ext);
    EXPECT_FALSE(small->activeSelf());
}

}  // namespace
