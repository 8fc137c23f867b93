// One highlight at a time, timed or locked; the viewer's groups and cell border follow it.
#include <gtest/gtest.h>

#include "engine/Graphics.h"
#include "support/GameFixture.h"
#include "world/HighlightController.h"
#include "world/ObjectController.h"
#include "world/WorldViewer.h"

using namespace game;
using engine::Color;
using engine::Vec2Int;

namespace {

// Sets up a viewer on a camera, a controller that reports to it, and two bare objects a and b to
// highlight. The tests read the result from both ends: the highlight id on the object, and the
// groups, colour and cell border of the viewer.
class HighlightControllerTest : public testsupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The scene comes first, so that the objects created below have one to go into.
        NewScene();
        auto* camObj = engine::GameObject::Create("Main Camera");
        camObj->AddComponent<engine::Camera>();
        viewer = camObj->AddComponent<WorldViewer>();
        ctrl = engine::GameObject::Create("Interaction")->AddComponent<HighlightController>();
        ctrl->SetViewer(viewer);
        a = MakeObject("A");
        b = MakeObject("B");
        Step();
    }
    ObjectController* MakeObject(const char* name) {
        return engine::GameObject::Create(name)->AddComponent<ObjectController>();
    }
    // Advances the engine's running time to t seconds (frames of 0.25 s).
    void RunUntil(double t) {
        while (engine::GetTime().realtimeSinceStartup() + 1e-9 < t) eng().Frame(0.25f);
    }
    bool BorderOn() const { return viewer->cellBorder()->activeSelf(); }
    WorldViewer* viewer = nullptr;
    HighlightController* ctrl = nullptr;
    ObjectController* a = nullptr;
    ObjectController* b = nullptr;
};

TEST_F(HighlightControllerTest, RenewingTheSameObjectExtendsItsTimeWithoutFlicker) {
    // The clock has already run during SetUp, so the times below are counted from here and not
    // from zero.
    const double t0 = engine::GetTime().realtimeSinceStartup();
    ctrl->MarkSingleHighlight(a, 2);
    const int id = a->highlightId();
    EXPECT_GT(id, 0);
    int changes = 0;
    // Subscribed after the first mark, so that the count holds changes made by the renewal alone.
    auto sub = a->highlightedEvent().Subscribe([&](int, const std::string&) { ++changes; });
    RunUntil(t0 + 1.5);
    // Renewed at 1.5 s for another 2 s, the highlight should end at 3.5 s and not at 2 s. The
    // checks at 3.25 s and 3.75 s lie one frame of 0.25 s on either side of that.
    ctrl->MarkSingleHighlight(a, 2);
    EXPECT_EQ(changes, 0) << "no off and on in between";
    RunUntil(t0 + 3.25);
    EXPECT_EQ(a->highlightId(), id) << "still highlighted before 3.5 s";
    RunUntil(t0 + 3.75);
    EXPECT_EQ(a->highlightId(), 0);
    EXPECT_EQ(ctrl->highlighted(), nullptr);
    EXPECT_TRUE(viewer->highlightGroups().empty());
}

TEST_F(HighlightControllerTest, CellThenCellThenObject) {
    ctrl->MarkSingleHighlight(Vec2Int{3, 4}, 0);
    EXPECT_TRUE(BorderOn());
    EXPECT_EQ(viewer->cellBorder()->position(), (engine::Vec3{3, 4, 0}));
    const std::string name = viewer->cellBorder()->name();
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix. The number after it is not 0 while the border is in use and goes back to 0 when an
    // object takes over.
    EXPECT_EQ(name.rfind("CellBorder_", 0), 0u);
    EXPECT_NE(name, "CellBorder_0");
    ctrl->MarkSingleHighlight(Vec2Int{-2, 7}, 0);
    EXPECT_TRUE(BorderOn());
    EXPECT_EQ(viewer->cellBorder()->position(), (engine::Vec3{-2, 7, 0})) << "the single border moves";
    // Still one group after the second cell: a new target replaces the old one in the viewer and
    // does not add to it.
    EXPECT_EQ(viewer->highlightGroups().size(), 1u);
    ctrl->MarkSingleHighlight(a, 0);
    EXPECT_FALSE(BorderOn());
    EXPECT_EQ(viewer->cellBorder()->name(), "CellBorder_0");
    EXPECT_GT(a->highlightId(), 0);
    EXPECT_EQ(viewer->highlightGroups().size(), 1u);
    ctrl->MarkSingleHighlight(b, 0);
    EXPECT_EQ(a->highlightId(), 0);
    EXPECT_GT(b->highlightId(), 0);
}

TEST_F(HighlightControllerTest, ALockHoldsUntilReleased) {
    ctrl->MarkLockedOnHighlight(a);
    EXPECT_TRUE(ctrl->hasLockedOn());
    EXPECT_EQ(viewer->highlightColor(), Color::Red());
    // These four calls must leave the lock as it is: another object, a cell, a release without
    // force, and a lock on another object. The checks below look at a, b, the border and the
    // colour, as each of them could have changed.
    ctrl->MarkSingleHighlight(b, 0);
    ctrl->MarkSingleHighlight(Vec2Int{1, 1}, 0);
    ctrl->NothingHighlighted(false);
    ctrl->MarkLockedOnHighlight(b);
    EXPECT_GT(a->highlightId(), 0);
    EXPECT_EQ(b->highlightId(), 0);
    EXPECT_FALSE(BorderOn());
    EXPECT_EQ(viewer->highlightColor(), Color::Red());
    RunUntil(engine::GetTime().realtimeSinceStartup() + 100);
    EXPECT_TRUE(ctrl->hasLockedOn()) << "a lock has no time limit";
    // Passing true is what releases a lock; the same call with false above left it in place.
    ctrl->NothingHighlighted(true);
    EXPECT_FALSE(ctrl->hasLockedOn());
    EXPECT_EQ(a->highlightId(), 0);
    EXPECT_EQ(viewer->highlightColor(), Color::Green());
    // Releasing with none works the same way.
    ctrl->MarkLockedOnHighlight(b);
    // Locking on to null is a second way to release, with the same result as a forced
    // NothingHighlighted.
    ctrl->MarkLockedOnHighlight(nullptr);
    EXPECT_EQ(b->highlightId(), 0);
    EXPECT_EQ(viewer->highlightColor(), Color::Green());
}

TEST_F(HighlightControllerTest, ARecycledLockedObjectLeavesTheHighlight) {
    ctrl->MarkLockedOnHighlight(a);
    ASSERT_EQ(viewer->highlightGroups().size(), 1u);
    // The event is raised by hand, without a pool, so the controller has to let go on the strength
    // of the event alone.
    a->aboutToRecycleEvent().Raise(a);
    EXPECT_FALSE(ctrl->hasLockedOn());
    EXPECT_EQ(viewer->highlightColor(), Color::Green());
    EXPECT_TRUE(viewer->highlightGroups().empty()) << "no group keeps the parked instance";
    EXPECT_EQ(a->highlightId(), 0);
    // A lock that was still held would refuse b, so this shows that the controller is free again
    // and not merely without a group.
    ctrl->MarkSingleHighlight(b, 0);
    EXPECT_GT(b->highlightId(), 0);
    EXPECT_EQ(viewer->highlightGroups().size(), 1u);
}

TEST_F(HighlightControllerTest, ADestroyedHighlightedObjectLeavesNoGroupBehind) {
    // Destroyed without being recycled (its scene goes, say): nothing tells the item, yet the viewer's group
    // must not keep the highlight pass running for it.
    ctrl->MarkSingleHighlight(a, 0);
    ASSERT_EQ(viewer->highlightGroups().size(), 1u);
    engine::GameObject::DestroyImmediate(a->gameObjectPtr());
    // The group of a destroyed object is looked for after a frame has passed, not straight after
    // the destruction. From here on a points to a destroyed object and must not be used.
    Step();
    EXPECT_TRUE(viewer->highlightGroups().empty());
    ctrl->MarkSingleHighlight(b, 0);
    EXPECT_GT(b->highlightId(), 0) << "the item takes the next object";
    EXPECT_EQ(viewer->highlightGroups().size(), 1u);
}

// Calls the viewer directly, without a controller. Id 0 with true asks for a new group and answers
// its id; false takes the group away and answers 0.
TEST(WorldViewerGroups, IdsOfLiveGroupsNeverRepeat) {
    engine::Engine eng;
    auto* camObj = engine::GameObject::Create("cam");
    camObj->AddComponent<engine::Camera>();
    auto* viewer = camObj->AddComponent<WorldViewer>();
    eng.Step();
    auto* x = engine::GameObject::Create("x");
    auto* y = engine::GameObject::Create("y");
    auto* z = engine::GameObject::Create("z");
    const int ix = viewer->SetHighlightedObject(x, 0, true);
    const int iy = viewer->SetHighlightedObject(y, 0, true);
    EXPECT_EQ(viewer->SetHighlightedObject(x, ix, false), 0);
    // With x gone one group is left. Ids made from the number of groups plus one would run 1, 2
    // and then 2 again, giving z the id that y still holds.
    const int iz = viewer->SetHighlightedObject(z, 0, true);
    EXPECT_NE(iz, iy);
    EXPECT_EQ(viewer->SetHighlightedObject(y, iy, true), iy) << "an existing group keeps its id";
    EXPECT_EQ(viewer->highlightGroups().size(), 2u);
}

}  // namespace

// ---- the highlight pass, drawn

#include "world/MapRecords.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"

namespace {

// Draws a real world with one stone and judges the highlight by the colours in the finished
// picture. It needs a configuration that renders, as the tests above look at state and never at
// pixels.
class HighlightDrawTest : public testsupport::GameTest {
protected:
    engine::EngineConfig Config() override { return testsupport::RenderConfig(320, 240); }
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        world = BuildWorldScene();
        ctrl = engine::GameObject::Create("Interaction")->AddComponent<HighlightController>();
        ctrl->SetViewer(world.viewer);
        Step();
        auto chunk = std::make_shared<MapChunkUpdate>();
        // A chunk of 3 by 3 cells starting at (-1,-1) has its fifth entry in the middle, so the
        // stone 33 lands on cell (0,0), where the test fetches it.
        chunk->chunkWidth = chunk->chunkHeight = 3;
        chunk->wdPosX = chunk->wdPosY = -1;
        chunk->chunkData = "-1:0:0 -1:0:0 -1:0:0 -1:0:0 -1:0:33 -1:0:0 -1:0:0 -1:0:0 -1:0:0";  // a stone on unknown ground
        world.map->Commit(chunk);
        // Puts the camera straight in front of cell (0,0), so that the stone is in the picture.
        world.viewer->gameObject().SetPosition({0, 0, -10});
    }
    // Pixels of the last frame close to a pure colour.
    int Count(engine::Color c) {
        engine::Image img;
        // A failed read answers -1 and not 0, so that the checks for no pixels fail too instead of
        // passing on a missing picture.
        if (!eng().renderer()->ReadPixels(img)) return -1;
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const engine::Color p = img.PixelAt(x, y);
                // Each channel may be off by less than 0.1, which lets slightly blended pixels
                // count while other shades of the colour stay out.
                if (std::abs(p.r - c.r) < 0.1f && std::abs(p.g - c.g) < 0.1f && std::abs(p.b - c.b) < 0.1f) ++n;
            }
        return n;
    }
    WorldSceneObjects world;
    HighlightController* ctrl = nullptr;
};

TEST_F(HighlightDrawTest, OutlineIsGreenAndRedWhileLocked) {
    Step();
    // Taken before anything is highlighted: the scene itself has no pure green, so green counted
    // later comes from the highlight.
    EXPECT_EQ(Count(Color::Green()), 0);
    ObjectController* stone = world.map->GetObject(0, 0);
    ASSERT_NE(stone, nullptr);
    ctrl->MarkSingleHighlight(stone, 0);
    // Count reads the last frame drawn, so each change of the highlight needs a Step before its
    // pixels can be counted.
    Step();
    const int green = Count(Color::Green());
    EXPECT_GT(green, 20) << "an outline around the stone";
    // Without a lock the release needs no force. It clears the green highlight first, so the red
    // one starts from nothing.
    ctrl->NothingHighlighted(false);
    ctrl->MarkLockedOnHighlight(stone);
    Step();
    EXPECT_EQ(Count(Color::Green()), 0);
    EXPECT_GT(Count(Color::Red()), 20);
    ctrl->NothingHighlighted(true);
    Step();
    EXPECT_EQ(Count(Color::Red()), 0);
    EXPECT_EQ(Count(Color::Green()), 0) << "no group, no pass";
    // A highlighted cell shows its border.
    ctrl->MarkSingleHighlight(engine::Vec2Int{1, 0}, 0);
    Step();
    EXPECT_GT(Count(Color::Green()), 20);
}

}  // namespace
