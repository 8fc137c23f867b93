// One claimed pointer out of the fingers on the world: what the interaction layer hears of each finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "players/InputController.h"
#include "support/EngineFixture.h"

using namespace game;
using engine::InputEvent;
using engine::Vec2;

namespace {

// Subscribes to the three pointer events and writes them as text into heard, so a test compares
// the full sequence, including fingers that must stay unheard.
class InputControllerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
        input = engine::GameObject::Create("Input")->AddComponent<InputController>();
        subs.push_back(input->onButtonDownCB.Subscribe(
            [this](engine::Vec3 p) { heard.push_back("down " + Point(p)); }));
        // A drag with no positive time step gets a suffix, so a plain "drag" entry in an expected
        // list also proves that time had passed.
        subs.push_back(input->onButtonDragCB.Subscribe([this](engine::Vec3 p, engine::Vec3 last, float dt) {
            heard.push_back("drag " + Point(p) + " from " + Point(last) + (dt > 0 ? "" : " no time"));
        }));
        subs.push_back(input->onButtonUpCB.Subscribe([this](engine::Vec3 p) { heard.push_back("up " + Point(p)); }));
        Step();
    }
    // Coordinates are cut to whole numbers, so the tests use whole positions.
    static std::string Point(engine::Vec3 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    // All the given events go in before the single step, so they arrive within one frame.
    void Frame(std::vector<InputEvent> events) {
        for (auto& e : events) engine::Input::Get().Inject(e);
        Step();
    }

    InputController* input = nullptr;
    std::vector<engine::Subscription> subs;
    std::vector<std::string> heard;
};

TEST_F(InputControllerTest, OnlyTheFirstFingerIsThePointerUntilItLifts) {
    Frame({InputEvent::FingerDown(900, {10, 10})});
    Frame({InputEvent::FingerDown(901, {50, 50})});
    // The second finger's move comes first in the frame, yet only the claimed finger's drag is
    // heard.
    Frame({InputEvent::FingerMove(901, {60, 50}), InputEvent::FingerMove(900, {20, 10})});
    Frame({});
    Frame({InputEvent::FingerUp(901, {60, 50})});
    // The finger lifts at a new place, (20,12) after (20,10): that gives the up position and no
    // further drag.
    Frame({InputEvent::FingerUp(900, {20, 12})});
    Frame({InputEvent::FingerDown(902, {30, 30})});
    EXPECT_EQ(heard, (std::vector<std::string>{"down 10,10", "drag 20,10 from 10,10", "up 20,12", "down 30,30"}));
    EXPECT_TRUE(input->ComparePointer(1)) << "the third finger got the small id 1 again";
}

TEST_F(InputControllerTest, TheMouseIsFingerZeroAndAPressOverTheInterfaceIsNoPointer) {
    // Everything left of x = 100 counts as interface. The first press starts at 50 and slides to
    // 150, which must not turn it into a pointer.
    engine::Input::Get().overUiTest = [](Vec2 p) { return p.x < 100; };
    Frame({InputEvent::MouseDown({50, 50})});
    Frame({InputEvent::MouseMove({150, 50})});
    Frame({InputEvent::MouseUp({150, 50})});
    EXPECT_TRUE(heard.empty()) << "went down over the interface";
    Frame({InputEvent::MouseDown({200, 50})});
    EXPECT_TRUE(input->ComparePointer(0));
    Frame({InputEvent::MouseMove({210, 60})});
    Frame({InputEvent::MouseUp({210, 60})});
    EXPECT_EQ(heard, (std::vector<std::string>{"down 200,50", "drag 210,60 from 200,50", "up 210,60"}));
    EXPECT_FALSE(input->hasPointer());
    // The input object is shared, so the test removes its own rule.
    engine::Input::Get().overUiTest = nullptr;
}

TEST_F(InputControllerTest, ACancelledFingerEndsThePressAndTheClaimHelpers) {
    Frame({InputEvent::FingerDown(5, {1, 2})});
    Frame({InputEvent::FingerCancel(5)});
    // Stops the test here if an entry is missing, as the next line indexes the second one.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].rfind("up", 0), 0u);
    EXPECT_TRUE(input->RegisterPointer(7));
    // One claim at a time: 8 is refused while 7 holds it, and releasing 8 leaves 7 in place.
    EXPECT_FALSE(input->RegisterPointer(8));
    input->UnregisterPointer(8);
    EXPECT_TRUE(input->ComparePointer(7));
    input->UnregisterPointer(7);
    EXPECT_FALSE(input->hasPointer());
}

}  // namespace
