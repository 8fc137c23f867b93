// The lesson machine and its guided steps on the tutorial's world: the order of a state change, the hint and
// the hand before and while a step waits, wrong gestures ignored, the walk next to a far target, the pause
// before the step resolves, and the drop box.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GridMath.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "players/hud/GameUIController.h"
#include "tutorial/TutorialFixture.h"
#include "tutorial/engine/GestureEvents.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/TouchIndicator.h"
#include "tutorial/lessons/LessonStateMachine.h"

using namespace game;
using engine::Vec2;
using engine::Vec2Int;
using G = GameItem;

namespace {

class Machine : public LessonStateMachine {};

// A state that writes down its calls and lets the test call its steps.
class Probe : public LessonState {
public:
    explicit Probe(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void OnStateEnter() override { m_log->push_back("enter " + m_name + (m_lessonFSM ? " (wired)" : "")); }
    void OnStateExit() override { m_log->push_back("exit " + m_name); }
    void OnStateUpdate() override { ++updates; }
    int updates = 0;

    using LessonState::DropObject;
    using LessonState::EatFoodWithButton;
    using LessonState::MoveToTile;
    using LessonState::PickupObject;
    using LessonState::RemoveClothes;
    using LessonState::UseTool;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class LessonSteps : public testsupport::TutorialScene {
protected:
    void BuildMore() override {
        canvas = LocalTutorialCanvas::Create();
        indicator = TouchIndicator::Create();
    }
    void SetUp() override {
        testsupport::TutorialScene::SetUp();
        FreeMap();
        machine = engine::GameObject::Create("Lesson")->AddComponent<Machine>();
        machine->Initialize(&producer, replay, indicator, canvas);
        events = replay->gestureEvents();
    }
    PlayerController* SpawnSelfAt(Vec2Int cell) {
        auto* p = producer.SpawnPlayer(5, {float(cell.x), float(cell.y)}, HumanGender::Female, SkinTone::Asian, 12,
                                       false);
        Step(2);
        p->gameObject().SetPosition({float(cell.x), float(cell.y), 0});
        return p;
    }
    Probe& Enter() {
        auto probe = std::make_shared<Probe>("probe", &log);
        machine->ChangeState(probe);
        return *probe;
    }
    bool HintShown() const { return canvas->gameObject().activeSelf(); }
    bool HandShown() const { return indicator->gameObject().activeSelf(); }
    // Frames until the promise resolves (at most a minute of frame time).
    int FramesUntil(const std::shared_ptr<Promise>& p) {
        int n = 0;
        while (!p->resolved() && n < 3600) {
            Step();
            ++n;
        }
        return n;
    }

    LocalTutorialCanvas* canvas = nullptr;
    TouchIndicator* indicator = nullptr;
    Machine* machine = nullptr;
    GestureEvents* events = nullptr;
    std::vector<std::string> log;
};

TEST_F(LessonSteps, StateChangesRunExitInitAndEnterInOrderAndUpdatesEveryFrame) {
    // Nothing shows before the first step, and a machine that starts no lesson has no state.
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(HandShown());
    machine->StartLesson();
    EXPECT_EQ(machine->currentState(), nullptr);

    auto first = std::make_shared<Probe>("first", &log);
    auto second = std::make_shared<Probe>("second", &log);
    machine->ChangeState(first);
    Step(3);
    EXPECT_EQ(first->updates, 3);
    machine->ChangeState(second);
    Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"enter first (wired)", "exit first", "enter second (wired)"}));
    EXPECT_EQ(first->updates, 3);
    EXPECT_EQ(second->updates, 2);
    EXPECT_EQ(machine->currentState(), second.get());
}

TEST_F(LessonSteps, PickupIgnoresWrongTapsAndWalksOnlyToAFarObject) {
    struct Case {
        Vec2Int player, object;
        bool walks;
        Vec2Int standsAfter;
        float pause;
    };
    const Case cases[] = {
        {{-3, 0}, {-2, 0}, false, {-3, 0}, 1.0f},  // exactly one cell: no walk, then 1 s
        {{-3, 0}, {1, 0}, true, {0, 0}, 0.33f},    // four to the left: the cell left of it, then 0.33 s
        {{4, 1}, {1, 1}, true, {2, 1}, 0.33f},     // from the right: the cell right of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player.x << "," << c.player.y);
        SetUp();  // a fresh engine and world per case
        PlayerController* self = SpawnSelfAt(c.player);
        ObjectController* stone = Put(ToId(G::Stone), c.object);
        ObjectController* rock = Put(ToId(G::BigHardRock), {c.object.x, c.object.y + 2});
        Probe& state = Enter();
        auto done = state.PickupObject(self, stone, "", false);
        EXPECT_TRUE(HintShown()) << "an empty hint still shows the canvas";
        EXPECT_EQ(canvas->title->text, "");
        Step(2);
        EXPECT_TRUE(HandShown());

        // The wrong object and a neighbouring cell change nothing.
        events->TapOn(rock, *replay->commandEvents());
        events->TapOn(Vec2Int{c.object.x, c.object.y - 1}, *replay->commandEvents());
        Step(5);
        EXPECT_TRUE(HintShown());
        EXPECT_EQ(events->OnTapObject.listenerCount(), 1u);
        EXPECT_EQ(self->holdingId(), 0);

        // A tap on the object's cell counts as a tap on the object.
        events->TapOn(c.object, *replay->commandEvents());
        EXPECT_FALSE(HintShown());
        EXPECT_FALSE(HandShown());
        EXPECT_EQ(events->OnTapObject.listenerCount(), 0u);
        EXPECT_EQ(events->OnTapGrid.listenerCount(), 0u);
        if (c.walks) {
            // The pick-up is issued on arrival; its records apply a frame or two later.
            ASSERT_TRUE(eng().StepUntil([&] { return self->holdingId() == ToId(G::Stone); }, 600));
        }
        const int frames = FramesUntil(done);
        ASSERT_TRUE(done->resolved());
        EXPECT_EQ(self->holdingId(), ToId(G::Stone));
        EXPECT_EQ(Utilities::Vector::From3To2Int(self->gameObject().position()), c.standsAfter);
        EXPECT_NEAR(frames / 60.f, c.pause, 0.06f);
    }
}

TEST_F(LessonSteps, DropAcceptsAReleaseInTheBoxBelowTheTargetAndDropsOnTheTarget) {
    struct Case {
        Vec2Int release;
        bool accepted;
    };
    const Case cases[] = {{{4, 1}, true}, {{6, 3}, true}, {{5, 2}, true},
                          {{5, 4}, false}, {{7, 3}, false}, {{5, 0}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "release " << c.release.x << "," << c.release.y);
        SetUp();  // a fresh engine and world per case
        PlayerController* self = SpawnSelfAt({5, 4});
        self->SetHeldObject(map->CreateNewObject(ToId(G::SharpStone)), false);
        Probe& state = Enter();
        auto dropped = state.DropObject(self, Vec2Int{5, 3}, "");
        events->DragDown(c.release, *replay->commandEvents());
        Step(120);
        EXPECT_EQ(dropped->resolved(), c.accepted);
        EXPECT_EQ(events->OnDragDown.listenerCount(), c.accepted ? 0u : 1u);
        if (c.accepted) {
            ASSERT_NE(dropped->value().get(), nullptr);
            EXPECT_EQ(Utilities::Vector::FromFloatToInt(dropped->value()->gridWdPos()), (Vec2Int{5, 3}));
            EXPECT_EQ(CellText({5, 3}), std::to_string(ToId(G::SharpStone)));
        }
    }
    // A world position is taken to its cell, halves to even.
    SetUp();
    PlayerController* self = SpawnSelfAt({2, 5});
    self->SetHeldObject(map->CreateNewObject(ToId(G::SharpStone)), false);
    auto dropped = Enter().DropObject(self, engine::Vec3{2.5f, 3.5f, 0.9f}, "");
    events->DragDown({2, 4}, *replay->commandEvents());
    ASSERT_TRUE(eng().StepUntil([&] { return dropped->resolved(); }, 200));
    EXPECT_EQ(CellText({2, 4}), std::to_string(ToId(G::SharpStone)));
}

TEST_F(LessonSteps, UseToolWaitsForTheDragOntoItsTargetAndPausesAroundTheUseAfterAWalk) {
    PlayerController* self = SpawnSelfAt({-3, 0});
    self->SetHeldObject(map->CreateNewObject(ToId(G::Stone)), false);
    ObjectController* rock = Put(ToId(G::BigHardRock), {1, -2});
    ObjectController* bush = Put(ToId(G::GooseberryBush), {-2, 1});
    Probe& state = Enter();
    auto result = state.UseTool(self, rock, "");
    events->DragTo(bush, *replay->commandEvents());
    Step(30);
    EXPECT_EQ(events->OnDragToObject.listenerCount(), 1u);
    EXPECT_EQ(self->holdingId(), ToId(G::Stone));
    events->DragTo(rock, *replay->commandEvents());
    // Walk to the cell left of the rock, a third of a second, the use, another third.
    ASSERT_TRUE(eng().StepUntil([&] { return Utilities::Vector::PlayerIsAtTarget(*self, {0, -2}); }, 600));
    int frames = 0;
    while (self->holdingId() != ToId(G::SharpStone) && frames < 200) Step(), ++frames;
    EXPECT_GE(frames, 18) << "a pause between the arrival and the use";
    ASSERT_TRUE(eng().StepUntil([&] { return result->resolved(); }, 100));
    EXPECT_EQ(result->value().get(), map->GetObject(1, -2)) << "the rock stays and is reported";
}

TEST_F(LessonSteps, MoveToTheCellAlreadyStoodOnResolvesAtOnceAndTheEatButtonPulsesUntilUsed) {
    PlayerController* self = SpawnSelfAt({-3, 0});
    Probe& state = Enter();
    auto there = state.MoveToTile(self, {-3, 1}, "");
    events->TapOn(Vec2Int{-3, 0}, *replay->commandEvents());
    EXPECT_FALSE(there->resolved());
    events->TapOn(Vec2Int{-3, 1}, *replay->commandEvents());
    ASSERT_TRUE(eng().StepUntil([&] { return there->resolved(); }, 300));
    auto again = state.MoveToTile(self, {-3, 1}, "");
    events->TapOn(Vec2Int{-3, 1}, *replay->commandEvents());
    EXPECT_TRUE(again->resolved()) << "no walk, no pause";

    self->SetHeldObject(map->CreateNewObject(ToId(G::Gooseberry)), false);
    auto eaten = state.EatFoodWithButton(self);
    auto* bump = replay->gameUI()->objectInfo().eatButton->gameObject().GetComponent<engine::Animator>();
    ASSERT_NE(bump, nullptr);
    EXPECT_TRUE(bump->GetBool(kEatButtonBump));
    // The button pulses while the step waits: its animator is in its pulse and its size swings.
    engine::GameObject& button = replay->gameUI()->objectInfo().eatButton->gameObject();
    float smallest = 10, largest = 0;
    for (int i = 0; i < 40; ++i) {
        Step();
        smallest = std::min(smallest, button.localScale().x);
        largest = std::max(largest, button.localScale().x);
    }
    EXPECT_EQ(bump->currentState(), kBumpState);
    EXPECT_GT(largest - smallest, 0.05f) << "the eat button does not pulse";
    interaction->UseCurrentHoldingOnSelf();
    EXPECT_FALSE(bump->GetBool(kEatButtonBump));
    Step(2);
    EXPECT_EQ(bump->currentState(), kBumpIdleState);
    EXPECT_FLOAT_EQ(button.localScale().x, 1) << "back to its plain size";
    EXPECT_EQ(events->OnDragSelf.listenerCount(), 0u);
    ASSERT_TRUE(eng().StepUntil([&] { return eaten->resolved(); }, 60));
    EXPECT_EQ(self->holdingId(), 0);
}

TEST_F(LessonSteps, TakingOffAKindThatIsNotWornLogsAndGoesOn) {
    PlayerController* self = SpawnSelfAt({0, 0});
    Probe& state = Enter();
    auto off = state.RemoveClothes(self, G::SealskinCoat, "");
    engine::LogCapture cap;
    ObjectController* coat = map->CreateNewObject(ToId(G::SealskinCoat));
    ASSERT_NE(coat, nullptr);
    events->DragUp(coat, *replay->commandEvents());
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "wears no object"));
    EXPECT_GT(FramesUntil(off), 0);
    EXPECT_TRUE(off->resolved()) << "the lesson goes on";
}

}  // namespace
