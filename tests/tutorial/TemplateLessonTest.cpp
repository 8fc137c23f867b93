// The template lesson: its machine starts the walking state, which sends the map on entry and again every frame
// and walks the player to every tapped cell; the chain of the other states played from its first state to
// "Tutorial complete" by an autopilot that gives each guided step the gesture it waits for; and the tutorial
// scene, which carries the intro lesson on the object named after the template.
#include <gtest/gtest.h>

#include <functional>

#include "tutorial/TutorialFixture.h"
#include "tutorial/TutorialScene.h"
#include "tutorial/engine/GestureEvents.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/TouchIndicator.h"
#include "tutorial/lessons/IntroTutorialLesson.h"
#include "tutorial/lessons/TemplateLesson.h"
#include "engine/ui/Text.h"
#include "world/ClothingController.h"

using namespace game;
using namespace game::TemplateLesson;
using engine::Vec2Int;

namespace {

// Runs the template's machine on the tutorial world. The tests raise gesture events by hand on the
// replay's event object and find out what a step wants from two places: the listener counts, which
// show that it is waiting, and the public fields of the current state, which hold its targets.
class TemplateLessonTest : public testsupport::TutorialScene {
protected:
    void BuildMore() override {
        canvas = LocalTutorialCanvas::Create();
        indicator = TouchIndicator::Create();
    }
    void SetUp() override {
        // The scene has to be built first, because Initialize below hands the machine the
        // producer, the replay controller, the indicator and the canvas.
        testsupport::TutorialScene::SetUp();
        machine = engine::GameObject::Create("TemplateLessonFSM")->AddComponent<FSM>();
        machine->Initialize(&producer, replay, indicator, canvas);
        events = replay->gestureEvents();
    }
    // Counts the "chunk" entries over the whole call log, so a result is a running total and not
    // the number since the last check.
    size_t Chunks() const {
        size_t n = 0;
        for (const auto& c : replay->calls) n += c == "chunk";
        return n;
    }
public:
    // Public, as is State, because the target lambdas in the chain test reach them through a
    // TemplateLessonTest reference. Protected members are not accessible that way, even from a
    // test derived from this class.
    PlayerController* Self() const { return players->selfPlayer(); }
    template <typename S>
    S* State() const {
        // Gives null both when the machine has no state and when its state is of another type, so
        // callers use it as a type test as well as an accessor.
        return dynamic_cast<S*>(machine->currentState());
    }
protected:
    std::string Hint() const { return canvas->title ? canvas->title->text : ""; }

    LocalTutorialCanvas* canvas = nullptr;
    TouchIndicator* indicator = nullptr;
    FSM* machine = nullptr;
    GestureEvents* events = nullptr;
};

TEST_F(TemplateLessonTest, TheWalkingStateResendsTheMapEveryFrameAndWalksToEveryTap) {
    machine->StartLesson();
    auto* baby = State<BabyState>();
    ASSERT_NE(baby, nullptr);
    EXPECT_EQ(Chunks(), 1u) << "sent on entry";
    Step(5);
    EXPECT_EQ(Chunks(), 6u) << "and once a frame";
    PlayerController* p = baby->m_playerController.get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(players->selfPlayer(), p);
    // The last cell repeats the first, so a tap on a cell visited earlier must start a walk too.
    for (Vec2Int cell : {Vec2Int{-1, 1}, Vec2Int{-4, -2}, Vec2Int{-1, 1}}) {
        events->OnTapGrid.Raise(cell, nullptr);
        // Reaching the cell is not enough: the player must also have stopped, so that the next tap
        // starts from rest.
        ASSERT_TRUE(eng().StepUntil([&] { return p->gridPos() == cell && !p->isLocalMoving(); }, 600)) << cell.x << "," << cell.y;
    }
    // Comparing the pointer shows that it is still the same state object, not a new one of the
    // same type.
    EXPECT_EQ(State<BabyState>(), baby) << "it never hands over";
    EXPECT_FALSE(canvas->gameObject().activeSelf()) << "no hint";
}

// What a guided step of the chain is given: the gesture's target object, or its cell.
struct Target {
    // A step fills in only the member its gesture needs. Calling an empty std::function throws, so
    // an entry has to match the event its step listens to.
    std::function<ObjectController*(TemplateLessonTest&)> object;
    std::function<Vec2Int(TemplateLessonTest&)> cell;
};

TEST_F(TemplateLessonTest, TheChainPlaysFromItsFirstStateToTutorialComplete) {
    // The chain is entered directly, because StartLesson would enter the walking state, which does
    // not lead on to these steps.
    machine->ChangeState(std::make_shared<MovePlayerState>());
    ASSERT_NE(State<MovePlayerState>(), nullptr);
    // Each waiting step: the hint it shows, and the gesture given to it (by the event that listens).
    const char* const hints[] = {
        "Press the stone to pick it up",
        "Drag down on an empty surface to drop the stone",
        "Press the carrot to pick it up",
        "Swipe to yourself to eat any food you are holding.",
        "Press the straw to pick it up.",
        "Swipe to the other straw to craft a basket",
        "Press the basket to pick it up",
        "Swipe to the soil to put it in the basket",
        "Swipe down on an empty surface to empty the soil from the basket",
        "Swipe down to drop the Basket",
        "Press the Sharp Stone to pick it up.",
        "Swipe to the basket to put the stone in it.",
        "Press the carrot to pick it up.",
        "Press the basket to swap the held item with the item in the basket.",
        "Swipe to the basket to put the stone in the basket along with the carrot.",
        "Swipe up from the basket to pick it up.",
        "Swipe down to drop the Basket",
        "Press the coat to pick it up.",
        "Swipe on to yourself to wear your held clothes.",
        "Swipe from the clothing piece and up to take the clothing piece off.",
        "Swipe down to drop held clothes.",
        "Press the backpack to pick it up.",
        "Swipe to yourself to pick put on the backpack.",
        "Press the carrot to pick it up.",
        "Press yourself to put the carrot in the backpack.",
        "Press yourself to get an item out of your backpack.",
    };
    // The target of each step, read from the state when the step waits.
    auto stone = [](TemplateLessonTest& t) -> ObjectController* {
        // Two states of the chain hold the stone: the first for step 1, the basket state for step
        // 11. In another state the result is null, and the assertion before the gesture stops the
        // test.
        if (auto* s = t.State<MovePlayerState>()) return s->m_sharpStone.get();
        if (auto* s = t.State<BasketUsageState>()) return s->m_sharpStone.get();
        return nullptr;
    };
    // Wraps a cell known in advance. Step 2 uses it for (3, -1), the cell that is checked to be
    // empty at the end.
    auto cell = [](Vec2Int c) { return [c](TemplateLessonTest&) { return c; }; };
    // For the steps at the player's own body (4, 19, 23, 25 and 26), whose events carry no target
    // object or ground cell.
    auto none = Target{};
    const Target targets[] = {
        {stone, {}},
        {{}, cell({3, -1})},
        {[](TemplateLessonTest& t) { return t.State<EatCarrotState>()->m_carrot.get(); }, {}},
        none,
        {[](TemplateLessonTest& t) { return t.State<CreateBasketState>()->m_strawOne.get(); }, {}},
        {[](TemplateLessonTest& t) { return t.State<CreateBasketState>()->m_strawTwo.get(); }, {}},
        {[](TemplateLessonTest& t) { return t.State<UseBasketState>()->m_basket.get(); }, {}},
        {[](TemplateLessonTest& t) { return t.State<UseBasketState>()->m_fertileSoilPile.get(); }, {}},
        {{}, [](TemplateLessonTest& t) { return t.State<BasketUsageState>()->m_dropSoilTarget; }},
        {{}, [](TemplateLessonTest& t) { return t.State<BasketUsageState>()->m_dropBasketTarget; }},
        {stone, {}},
        {[](TemplateLessonTest& t) { return t.State<BasketUsageState>()->m_basket.get(); }, {}},
        {[](TemplateLessonTest& t) { return t.State<BasketUsageState>()->m_carrot.get(); }, {}},
        {[](TemplateLessonTest& t) { return t.State<BasketUsageState>()->m_basket.get(); }, {}},
        {[](TemplateLessonTest& t) { return t.State<BasketUsageState>()->m_basket.get(); }, {}},
        {[](TemplateLessonTest& t) { return t.State<BasketUsageState>()->m_basket.get(); }, {}},
        {{}, [](TemplateLessonTest& t) { return t.State<BasketUsageState>()->m_dropBasketTarget; }},
        {[](TemplateLessonTest& t) { return t.State<UseClothesState>()->m_coat.get(); }, {}},
        none,
        {[](TemplateLessonTest& t) {
             // By this step the coat is worn, so it is looked up in the player's clothing slot.
             return t.Self()->clothing()->GetWearable(EClothing::Tunic, false);
         },
         {}},
        {{}, [](TemplateLessonTest& t) { return t.State<UseClothesState>()->m_dropTarget; }},
        {[](TemplateLessonTest& t) { return t.State<UseBackpackState>()->m_backpack.get(); }, {}},
        none,
        {[](TemplateLessonTest& t) { return t.State<UseBackpackState>()->m_carrot.get(); }, {}},
        none,
        none,
    };
    // The tables are paired by index. This catches a missing or extra row, but not two rows in the
    // wrong order.
    static_assert(std::size(hints) == std::size(targets));
    for (size_t i = 0; i < std::size(hints); ++i) {
        SCOPED_TRACE(hints[i]);
        // A step counts as waiting once one of these six events has a listener. Grid taps are left
        // out, so a listener there alone does not end the wait.
        auto listening = [&] {
            return events->OnTapObject.listenerCount() + events->OnDragToObject.listenerCount() +
                       events->OnDragUp.listenerCount() + events->OnDragDown.listenerCount() +
                       events->OnDragSelf.listenerCount() + events->OnTapSelf.listenerCount() >
                   0;
        };
        // Targets are read only after this wait, since the chain may have moved on to another
        // state and spawned its objects in the meantime.
        ASSERT_TRUE(eng().StepUntil(listening, 1200)) << "step " << i + 1 << " never waits";
        EXPECT_EQ(Hint(), hints[i]);
        EXPECT_TRUE(canvas->gameObject().activeSelf());
        const Target& t = targets[i];
        // The listening event picks the gesture, and the table supplies only its target. Step 2
        // listens for a drag down, for example, so the fourth branch runs and raises cell (3, -1).
        if (events->OnTapObject.listenerCount()) {
            ObjectController* o = t.object(*this);
            ASSERT_NE(o, nullptr);
            events->OnTapObject.Raise(o, nullptr);
        } else if (events->OnDragToObject.listenerCount()) {
            ObjectController* o = t.object(*this);
            ASSERT_NE(o, nullptr);
            events->OnDragToObject.Raise(o, nullptr);
        } else if (events->OnDragUp.listenerCount()) {
            ObjectController* o = t.object(*this);
            ASSERT_NE(o, nullptr);
            events->OnDragUp.Raise(o, nullptr);
        } else if (events->OnDragDown.listenerCount()) {
            events->OnDragDown.Raise(t.cell(*this), nullptr);
        } else if (events->OnDragSelf.listenerCount()) {
            events->OnDragSelf.Raise(nullptr);
        } else {
            // The wait above guarantees a listener and the five other events have none, so it must
            // be the tap on the player.
            events->OnTapSelf.Raise(nullptr, {0, 0});
        }
        // No frame passes between the gesture and this check, so the step must drop its listener
        // inside the event call. A listener left behind would end the next round's wait at once,
        // while the old step was still current.
        EXPECT_FALSE(listening()) << "the step took its gesture";
    }
    // The closing text is not in the table because it waits for no gesture, so it is awaited
    // separately.
    ASSERT_TRUE(eng().StepUntil([&] { return Hint() == "Tutorial complete"; }, 600));
    auto* last = State<UseBackpackState>();
    ASSERT_NE(last, nullptr);
    Step(2);
    EXPECT_TRUE(last->finished());
    // Step 25 put the carrot into the backpack and step 26 took it out, so the same id must be
    // back in the hand.
    EXPECT_EQ(Self()->holdingId(), 402) << "the carrot came back out of the backpack";
    ObjectController* backpack = Self()->clothing()->GetWearable(5);
    ASSERT_NE(backpack, nullptr);
    EXPECT_EQ(backpack->id(), 198) << "the backpack is worn";
    EXPECT_EQ(map->GetObject(3, -1), nullptr) << "the stone was picked up again from where it was dropped";
}

TEST_F(TemplateLessonTest, TheClothesStateSpawnsTheCoatBesideThePlayerAndWantsTheDropOnItsCell) {
    FreeMap();
    auto* p = producer.SpawnPlayer(1, {0, 0}, HumanGender::Male, SkinTone::Medium, 14, false);
    Step(2);
    // The coat's cell and the drop target are checked as fixed cells, so the player has to stand
    // exactly on the origin.
    p->gameObject().SetPosition({0, 0, 0});
    auto state = std::make_shared<UseClothesState>();
    // No earlier state ran to pass the player on, so it is set by hand, before ChangeState enters
    // the state.
    state->m_playerController = PlayerRef(p);
    machine->ChangeState(state);
    // Checked without stepping a frame, so the target must be set on entry: one cell right and one
    // down from the player at (0, 0).
    EXPECT_EQ(state->m_dropTarget, Vec2Int(1, -1));
    ASSERT_TRUE(eng().StepUntil([&] { return events->OnTapObject.listenerCount() > 0; }, 300));
    // The coat lies two cells to the right of the player, and must be on the map by the time the
    // step waits for the tap.
    ObjectController* coat = map->GetObject(2, 0);
    ASSERT_NE(coat, nullptr);
    EXPECT_EQ(coat->id(), 712);
    events->OnTapObject.Raise(coat, nullptr);
    ASSERT_TRUE(eng().StepUntil([&] { return events->OnDragSelf.listenerCount() > 0; }, 600));
    events->OnDragSelf.Raise(nullptr);
    ASSERT_TRUE(eng().StepUntil([&] { return events->OnDragUp.listenerCount() > 0; }, 600));
    events->OnDragUp.Raise(p->clothing()->GetWearable(EClothing::Tunic, false), nullptr);
    ASSERT_TRUE(eng().StepUntil([&] { return events->OnDragDown.listenerCount() > 0; }, 600));
    events->OnDragDown.Raise({3, -1}, nullptr);
    EXPECT_EQ(events->OnDragDown.listenerCount(), 1u) << "another cell is ignored";
    // The cell must match exactly: (3, -1) is in the same row but two columns off and left the
    // listener in place, while (1, -1) removes it.
    events->OnDragDown.Raise({1, -1}, nullptr);
    EXPECT_EQ(events->OnDragDown.listenerCount(), 0u);
    ASSERT_TRUE(eng().StepUntil([&] { return State<UseBackpackState>() != nullptr; }, 600));
    // The id matches the coat first found at (2, 0), now lying on the drop target after being worn
    // and taken off.
    ObjectController* dropped = map->GetObject(1, -1);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->id(), 712);
}

// Uses the general game fixture and not the tutorial one, because here the registered scene
// builder has to create the lesson's objects itself.
class TemplateLessonSceneTest : public testsupport::GameTest {};

TEST_F(TemplateLessonSceneTest, TheTutorialSceneCarriesTheIntroLessonOnTheTemplatesObject) {
    eng().scenes().Register(kLocalTutorialScene, BuildLocalTutorialScene);
    ASSERT_TRUE(eng().scenes().LoadSceneNow(kLocalTutorialScene));
    ASSERT_TRUE(eng().StepUntil([&] { return eng().FindObjectOfType<LessonStateMachine>(true) != nullptr; }, 60));
    auto* lesson = eng().FindObjectOfType<LessonStateMachine>(true);
    EXPECT_EQ(lesson->gameObject().name(), "TemplateLessonFSM");
    // The object's name does not tell which lesson it carries, so the machine's type is checked.
    // The lookup below then shows that no template machine exists beside it.
    EXPECT_NE(dynamic_cast<IntroTutorialLesson::FSM*>(lesson), nullptr);
    EXPECT_EQ(eng().FindObjectOfType<TemplateLesson::FSM>(true), nullptr);
}

}  // namespace
