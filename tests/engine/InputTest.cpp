// Fingers with phases from mouse and touch events, and the over-UI test.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/App.h"
#include "engine/Input.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Each test starts in a new scene, but the input is the single Input object that Input::Get()
// hands out, so what one step injects carries on into the later steps of the same test.
class InputTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
    }
    Input& in() { return Input::Get(); }
    // Joins the fingers in the order touches() lists them, such as "1:moved 2:began", and gives an
    // empty string when there are none. The phase's number is the index into names, so that array
    // must keep the order of TouchPhase.
    std::string Phases() {
        std::string s;
        for (auto& t : in().touches()) {
            static const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
            if (!s.empty()) s += " ";
            s += std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)];
        }
        return s;
    }
};

TEST_F(InputTest, FingersGoThroughTheirPhasesFrameByFrame) {
    struct StepCase {
        std::vector<InputEvent> events;
        std::string phases;
    };
    // The rows build on one another, one frame each. Platform ids are mapped to small ones: 900
    // becomes 1, 77 becomes 2, and the mouse is 0. A lifted or canceled finger is still listed for
    // the frame of its lift and gone in the next, which is why 31 can take id 1.
    const StepCase steps[] = {
        {{InputEvent::FingerDown(900, {10, 10})}, "1:began"},
        {{}, "1:stationary"},
        {{InputEvent::FingerMove(900, {20, 10}), InputEvent::FingerDown(77, {50, 50})}, "1:moved 2:began"},
        {{InputEvent::MouseDown({5, 5})}, "1:stationary 2:stationary 0:began"},
        {{InputEvent::FingerUp(900, {25, 10}), InputEvent::FingerCancel(77)}, "1:ended 2:canceled 0:stationary"},
        {{InputEvent::FingerDown(31, {1, 1}), InputEvent::MouseMove({6, 6})}, "0:moved 1:began"},  // id 1 is free again
        {{InputEvent::MouseUp({6, 6})}, "0:ended 1:stationary"},
        {{}, "1:stationary"},
    };
    int i = 0;
    for (const StepCase& s : steps) {
        for (auto& e : s.events) in().Inject(e);
        Step();
        EXPECT_EQ(Phases(), s.phases) << "step " << i++;
    }
}

TEST_F(InputTest, MouseMovesAndButtonsAndAxes) {
    // This first move only sets a known position for the next one to be measured from: x goes from
    // 100 to 110, and y from 100 to 90, which the axis reports with its sign turned, as 10.
    in().Inject(InputEvent::MouseMove({100, 100}));
    Step();
    in().Inject(InputEvent::MouseMove({110, 90}));
    Step();
    EXPECT_EQ(in().GetAxis("Mouse X"), 10);
    EXPECT_EQ(in().GetAxis("Mouse Y"), 10);  // up is positive
    EXPECT_EQ(in().touchCount(), 0);          // moving without a press is no finger
    in().Inject(InputEvent::MouseDown({110, 90}, 1));
    Step();
    EXPECT_TRUE(in().GetMouseButtonDown(1));
    EXPECT_EQ(in().touchCount(), 0);  // only the left button is a finger
    Step();
    // The button is still held here, while its "down" state lasted for one frame.
    EXPECT_TRUE(in().GetMouseButton(1));
    EXPECT_FALSE(in().GetMouseButtonDown(1));
    EXPECT_EQ(in().GetAxis("Mouse X"), 0);
    // The finger's movement is reported with its delta.
    in().Inject(InputEvent::MouseDown({0, 0}));
    // The press needs a frame of its own at 0, 0, so that the move has a start to be measured
    // from. Unlike the "Mouse Y" axis, the finger's delta keeps the screen's sign: 4, not -4.
    Step();
    in().Inject(InputEvent::MouseMove({3, 4}));
    Step();
    ASSERT_EQ(in().touchCount(), 1);
    EXPECT_EQ(in().GetTouch(0).deltaPosition, Vec2(3, 4));
    EXPECT_TRUE(in().GetTouch(0).fromMouse);
    // A finger made by the mouse counts in touches but not among the screen's own touches.
    EXPECT_TRUE(in().screenTouches().empty());
}

class InputOverUiTest : public testsupport::UiTest {};

TEST_F(InputOverUiTest, FingersOverElementsAreReported) {
    auto* b = engine::ui::CreateButton("b", root, "b");
    b->rectTransform()->anchoredPosition = {0, 0};
    Step();
    input().Inject(InputEvent::FingerDown(5, {320, 180}));
    input().Inject(InputEvent::FingerDown(6, {10, 10}));
    Step();
    // The query takes the ids Input gave out, not the platform's 5 and 6. An id that no finger
    // has, such as 9, answers false.
    EXPECT_TRUE(input().IsFingerOverUI(1));
    EXPECT_FALSE(input().IsFingerOverUI(2));
    EXPECT_FALSE(input().IsFingerOverUI(9));
}

}  // namespace

namespace {

TEST_F(InputOverUiTest, ATapWithinOneFrameStillClicks) {
    auto* b = engine::ui::CreateButton("b", root, "b");
    int clicks = 0;
    auto sub = b->onClick().Subscribe([&] { ++clicks; });
    Step();
    // Both events wait in the queue before a single frame. The lift is held back to the next
    // frame, so that readers see Began and then Ended, and the click comes with the lift.
    for (auto e : {InputEvent::MouseDown({320, 180}), InputEvent::MouseUp({320, 180})}) input().Inject(e);
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
    // The same for a touch-screen finger, and what came after the lift keeps its order.
    for (auto e : {InputEvent::FingerDown(4, {320, 180}), InputEvent::FingerUp(4, {320, 180}), InputEvent::FingerDown(5, {10, 10})})
        input().Inject(e);
    // The first frame takes only finger 4's press. The second takes its lift and then finger 5's
    // press, which waited behind it, so both are listed there.
    Step();
    Step();
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input().GetTouch(1).phase, TouchPhase::Began);
}

// What the desktop sends, pushed into the platform's own event queue and read as the client reads it.
TEST_F(InputTest, DesktopEscapeIsTheBackKeyAndAWheelTurnCarriesThePointer) {
    // SDL's event queue must be running before anything is pushed; the matching quit is at the end
    // of the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1;
    // No motion event is sent, so the pointer position checked below can come only from the wheel
    // event.
    wheel.wheel.mouseX = 300;
    wheel.wheel.mouseY = 200;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    // SDL_PushEvent copies the event, so the same variable serves again with only its direction
    // changed. The two turns of -1 then count with opposite signs and add up to 0.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    EXPECT_TRUE(PumpPlatformEvents(eng(), in()));
    Step();
    EXPECT_TRUE(in().GetKeyDown(Key::Back));
    EXPECT_EQ(in().mousePosition(), Vec2(300, 200));
    EXPECT_FLOAT_EQ(in().GetAxis("Mouse ScrollWheel"), 0) << "a flipped turn undoes a normal one";
    EXPECT_TRUE(in().UseKeyDown(Key::Back));
    EXPECT_FALSE(in().GetKeyDown(Key::Back)) << "a used press is gone for the other readers";
    EXPECT_FALSE(in().UseKeyDown(Key::Back));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
