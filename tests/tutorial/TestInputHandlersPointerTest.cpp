// The developer's direct handlers installed on the interaction manager of a tutorial world, driven by mouse
// presses on the drawn world as a person makes them: a tap picks a stone up, a swipe down drops it onto an
// empty cell, a tap on an empty cell walks there.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/Graphics.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "support/GameFixture.h"
#include "tutorial/engine/ChangeProducer.h"
#include "tutorial/engine/TestInputHandlers.h"
#include "tutorial/engine/TutorialWorld.h"
#include "world/ObjectController.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;

namespace {

// Each test here goes through injected mouse events and the drawn world, so camera placement and
// hit testing count as much as the handlers. SetUp therefore fixes the player at the origin, lets
// the viewer follow it and steps ten more frames before the first press.
class TestHandlersByPointer : public testsupport::GameTest {
protected:
    engine::EngineConfig Config() override {
        auto c = engine::EngineConfig::Test();
        c.width = 960;
        c.height = 540;
        return c;
    }
    void SetUp() override {
        testsupport::GameTest::SetUp();
        NewScene("localTutorial");
        auto* holder = engine::GameObject::Create("Interaction");
        holder->AddComponent<InputController>();
        interaction = holder->AddComponent<InteractionManager>();
        world = BuildTutorialWorld(producer);
        Step();
        producer.SpawnTutorialMap("tutorialMap");
        self = producer.SpawnPlayer(1, {0, 0}, HumanGender::Female, SkinTone::Medium, 20, false);
        ASSERT_NE(self, nullptr);
        Step(3);
        self->gameObject().SetPosition({0, 0, 0});
        world.viewer->SetTrackTarget(&self->gameObject(), false);
        interaction->SetGestureHandler(&gestures);
        interaction->SetCommandHandler(&commands);
        Step(10);
    }
    Vec2 ScreenOf(Vec2 w) const { return world.viewer->camera()->WorldToScreen(w, engine::ui::Canvas::ScreenSize()); }
    // One press from a to b in world units, taking five frames: button down, three in between,
    // button up. Both ends are turned into screen points before the button goes down, so a camera
    // move during the press does not bend the path.
    void Press(Vec2 a, Vec2 b) {
        using engine::InputEvent;
        auto& input = engine::Input::Get();
        const Vec2 sa = ScreenOf(a), sb = ScreenOf(b);
        input.Inject(InputEvent::MouseDown(sa));
        Step();
        for (int i = 1; i <= 3; ++i) {
            // A swipe moves to 1/3, 2/3 and the whole of the way. For a tap both points are equal
            // and no move event is sent.
            if (!(sa == sb)) input.Inject(InputEvent::MouseMove(sa + (sb - sa) * (float(i) / 3.f)));
            Step();
        }
        input.Inject(InputEvent::MouseUp(sb));
        Step();
    }

    InteractionManager* interaction = nullptr;
    ChangeProducer producer;
    TutorialWorld world;
    PlayerController* self = nullptr;
    TestGestureHandler gestures;
    TestCommandHandler commands;
};

TEST_F(TestHandlersByPointer, TapPicksUpSwipeDownDropsTapOnACellWalks) {
    auto stone = producer.SpawnObjectAsync(GameItem::Stone, {2, 0});
    // The spawn resolves later, so the test steps until the stone exists before pressing on it.
    ASSERT_TRUE(eng().StepUntil([&] { return stone->resolved(); }, 60));
    Step(5);
    Press({2, 0.f}, {2, 0.f});  // the stone lies low on its cell
    Step(30);
    EXPECT_EQ(self->holdingId(), 33) << "the tap took the stone";
    EXPECT_EQ(world.map->GetObject(2, 0), nullptr);

    // The swipe starts at height 1.4, over the cell above, and ends at -0.2. The stone is expected
    // in cell (-1, 0), where the swipe ends.
    Press({-1, 1.4f}, {-1, -0.2f});
    Step(60);
    EXPECT_EQ(self->holdingId(), 0) << "the swipe down let it go";
    bool onCell = false;
    for (auto* o : eng().FindObjectsOfType<ObjectController>(false))
        onCell = onCell || (o->id() == 33 && o->gridWdPos() == Vec2(-1, 0));
    EXPECT_TRUE(onCell) << "a stone slides to the cell";

    Press({3, 2}, {3, 2});
    // Both conditions are needed: the grid position alone would accept a player that is still
    // moving.
    ASSERT_TRUE(eng().StepUntil([&] { return self->gridPos() == Vec2Int(3, 2) && !self->isLocalMoving(); }, 600));
}

}  // namespace
