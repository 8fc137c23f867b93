// The editor's puppet: joint limits and continuous angles, handles dragged by the pointer (the hand lands at
// the pointer under a flipped puppet with a turned body), the facing and its buttons, the Jump kind's body
// limit, the speech line, and the pose copied onto a real person avatar.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "customanim/CustomAnimPlaybackCore.h"
#include "customanim/CustomAnimPlaybackWrapper.h"
#include "customanim/CustomAnimTemplates.h"
#include "customanim/DragFollower.h"
#include "customanim/JointConstraints.h"
#include "customanim/RagdollHingeController.h"
#include "customanim/RagdollLimbController.h"
#include "customanim/RagdollSpeechController.h"
#include "customanim/RagdollUIController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Templates.h"
#include "players/PlayerSpeechesController.h"
#include "players/PlayersFixture.h"
#include "support/UiFixture.h"

using namespace game;
using engine::Vec2;
using engine::ui::CanvasPosition;
using engine::ui::RectOf;

namespace {

// Tries the joint rules on a bare object without a puppet: a test sets the limits, asks for an
// angle and reads back the local rotation that was allowed.
class JointTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
        joint = engine::GameObject::Create("joint")->AddComponent<JointConstraints>();
    }
    JointConstraints* joint = nullptr;
};

TEST_F(JointTest, AnglesWrapIntoTheHalfOpenCircle) {
    // The range includes -180 and leaves out 180, so a half turn has one form only: 540 is 360 +
    // 180 and comes out as -180. Several full turns are taken off as well: 725 is 2 * 360 + 5 and
    // gives 5.
    struct Case {
        float in, out;
    } cases[] = {{180, -180}, {-190, 170}, {540, -180}, {-540, -180}, {-180, -180}, {179.5f, 179.5f}, {0, 0}, {725, 5}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(JointConstraints::WrapAngle(c.in), c.out) << c.in;
}

TEST_F(JointTest, ContinuousAnglesGoOnPastTheHalfTurnWithinTheLimits) {
    joint->minRotationDegrees = -200;
    joint->maxRotationDegrees = 200;
    joint->SetContinousEulerZ(-170);
    // From -170 the nearest angle equal to 170 is -190, a step of 20 degrees instead of 340, and
    // the lower limit of -200 lets it stand.
    joint->SetContinousEulerZ(170);
    EXPECT_FLOAT_EQ(joint->gameObject().localRotation(), -190);
    // A plain set gives the next continuous step a new starting point. From 10, the angle 170 is
    // 160 degrees away and -190 is 200 away, so this time 170 is kept.
    joint->SetEulerZ(10);
    joint->SetContinousEulerZ(170);
    EXPECT_FLOAT_EQ(joint->gameObject().localRotation(), 170);
    // With the usual limits the same move is clamped instead of jumping across.
    joint->minRotationDegrees = -180;
    joint->maxRotationDegrees = 180;
    joint->SetEulerZ(-170);
    // The nearest form is again -190, but now it lies below the limit, so the joint stops at -180.
    joint->SetContinousEulerZ(170);
    EXPECT_FLOAT_EQ(joint->gameObject().localRotation(), -180);
}

TEST_F(JointTest, TheRangeShiftMovesBothLimitsAndTakesEffectAfterTheFrame) {
    joint->minRotationDegrees = -30;
    joint->maxRotationDegrees = 60;
    // The limits become -10 and 80, so 90 is cut to 80 and -50 is raised to -10.
    joint->SetAngleRangeShift(20);
    joint->SetEulerZ(90);
    EXPECT_FLOAT_EQ(joint->gameObject().localRotation(), 80);
    joint->SetEulerZ(-50);
    EXPECT_FLOAT_EQ(joint->gameObject().localRotation(), -10);
    EXPECT_FLOAT_EQ(joint->eulerZ(), 350);  // as the engine reports it
    // A new shift replaces the old one: the limits are now -110 and -20, and the joint at -10 is
    // pulled to -20 during the next frame. Were the shifts added up to -60, the limits would be
    // -90 and 0 and the joint would stay where it is.
    joint->SetAngleRangeShift(-80);
    Step();
    EXPECT_FLOAT_EQ(joint->gameObject().localRotation(), -20);
}

// Builds a puppet from its registered template under the test's canvas. The template must be
// registered before it is instantiated, and two frames pass before a test reads positions or
// drags.
class PuppetTest : public testsupport::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterCustomAnimTemplates();
        auto* made = engine::ui::InstantiateUnder("CustomAnimRagdoll", root);
        ASSERT_NE(made, nullptr);
        puppet = made->GetComponent<RagdollUIController>();
        ASSERT_NE(puppet, nullptr);
        Step(2);
    }
    Vec2 CanvasOf(engine::GameObject* o) { return CanvasPosition(*RectOf(o)); }
    // Targets and distances are worked out in canvas units, while the drags are given screen
    // points, so a canvas point has to pass through here before it is used as a pointer position.
    Vec2 ScreenAt(Vec2 canvasPoint) { return canvas->CanvasToScreen(canvasPoint); }
    Vec2 ScreenOfObject(engine::GameObject* o) { return ScreenAt(CanvasOf(o)); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // Kept for a look: build/test-output/customanim/<name>.png.
    void Shot(const std::string& name) {
        const auto dir = std::filesystem::path(GAME_BUILD_DATA_DIR) / ".." / "test-output" / "customanim";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(eng().renderer()->SaveScreenshot((dir / (name + ".png")).string()));
    }

    RagdollUIController* puppet = nullptr;
};

TEST_F(PuppetTest, OnlyTheHandOrFootHandleOfALimbIsShown) {
    RagdollLimbController* arm = puppet->rightArm;
    ASSERT_NE(arm->handle(), nullptr);
    EXPECT_TRUE(arm->handle()->gameObject().activeInHierarchy());
    EXPECT_FALSE(arm->upperDragPrototype->activeSelf());
    // Hidden handles take no pointer.
    arm->EnableInteraction(false);
    const float before = arm->lowerAngleDegree();
    // The place is read from the handle after it was switched off, so the pointer goes down just
    // where the handle would have taken it.
    const Vec2 at = ScreenOfObject(&arm->handle()->gameObject());
    Drag(at, at + Vec2{40, -30});
    EXPECT_FLOAT_EQ(arm->lowerAngleDegree(), before);
}

TEST_F(PuppetTest, DraggingTheHandAtTheForearmsLengthFromTheElbowKeepsTheUpperArm) {
    RagdollLimbController* arm = puppet->rightArm;
    arm->SetUpperAngleDegree(20);
    Step();
    // Where the hand is with the forearm bent by 70 degrees, the upper arm unchanged.
    arm->SetLowerAngleDegree(70);
    Step();
    const Vec2 target = CanvasOf(arm->lowerDragPrototype);
    // Only the forearm is put back, so the elbow has not moved and the target lies exactly a
    // forearm's length from it. A lower angle of 70 reaches it with the upper arm still at 20.
    arm->SetLowerAngleDegree(0);
    Step();
    // Straight there: on the way the pointer is nearer or farther than the forearm, and the elbow would give.
    Drag(ScreenOfObject(&arm->handle()->gameObject()), ScreenAt(target), 1);
    EXPECT_NEAR(JointConstraints::WrapAngle(arm->upperAngleDegree()), 20, 0.5f);
    EXPECT_NEAR(JointConstraints::WrapAngle(arm->lowerAngleDegree()), 70, 0.5f);
    EXPECT_LT(Distance(CanvasOf(arm->lowerDragPrototype), target), 1.0f);
}

// The drag must undo both the mirroring and the body's 35 degree turn when it makes joint angles
// out of the pointer's place. Missing either one would put the hand away from the target.
TEST_F(PuppetTest, AHandDraggedUnderAFlippedPuppetWithATurnedBodyLandsAtThePointer) {
    puppet->SetFlipped(true);
    puppet->body->SetHingeAngleDegree(35);
    RagdollLimbController* arm = puppet->rightArm;
    arm->SetUpperAngleDegree(-40);
    Step();
    arm->SetLowerAngleDegree(60);
    Step();
    const Vec2 target = CanvasOf(arm->lowerDragPrototype);
    arm->SetLowerAngleDegree(0);
    Step();
    // Makes sure that the hand has really left the target, since otherwise a drag that did nothing
    // would pass.
    ASSERT_GT(Distance(CanvasOf(arm->lowerDragPrototype), target), 20.0f);
    Drag(ScreenOfObject(&arm->handle()->gameObject()), ScreenAt(target), 1);
    EXPECT_LT(Distance(CanvasOf(arm->lowerDragPrototype), target), 1.0f);
    // Wrapped before comparing, because the same turn can be reported a full circle away: -40 and
    // 320 are one angle.
    EXPECT_NEAR(JointConstraints::WrapAngle(arm->upperAngleDegree()), -40, 0.5f);
    EXPECT_NEAR(JointConstraints::WrapAngle(arm->lowerAngleDegree()), 60, 0.5f);
    Step();
    Shot("puppet-flipped");
}

TEST_F(PuppetTest, AHandOutOfReachTurnsBothSegmentsWithinTheirLimits) {
    RagdollLimbController* arm = puppet->rightArm;
    const Vec2 shoulder = CanvasOf(&arm->upperConstraints->gameObject());
    // The pointer goes to a point 300 canvas units above the shoulder in ten moves, so the arm is
    // solved again on the way and not just once at the end.
    Drag(ScreenOfObject(&arm->handle()->gameObject()), ScreenAt(shoulder + Vec2{0, 300}), 10);
    // Straight up: the upper arm turned far round, the elbow no more bent than its limit allows.
    EXPECT_GT(std::fabs(JointConstraints::WrapAngle(arm->upperAngleDegree())), 90);
    const float lower = JointConstraints::WrapAngle(arm->lowerAngleDegree());
    // The small margin allows for rounding when the angle is read back; the elbow may rest exactly
    // on a limit.
    EXPECT_GE(lower, arm->lowerConstraints->minRotationDegrees - 1e-3f);
    EXPECT_LE(lower, arm->lowerConstraints->maxRotationDegrees + 1e-3f);
}

TEST_F(PuppetTest, TheHeadTurnsTowardsItsDraggedHandleAndTellsWhenPressed) {
    RagdollHingeController* head = puppet->head;
    std::vector<bool> presses;
    auto sub = head->pressChangeEvent.Subscribe([&](bool p) { presses.push_back(p); });
    const Vec2 neck = CanvasOf(&head->hingeConstraints->gameObject());
    const Vec2 handle = CanvasOf(&head->handle()->gameObject());
    // Keeping the handle's own distance from the neck makes the drag a pure turn. The target is
    // then half of r to the side and about 0.87 r up.
    const float r = Distance(neck, handle);
    // 30 degrees to the face's side (the puppet faces right: clockwise on the screen).
    const float a = 30 * 3.14159265f / 180;
    Drag(ScreenAt(handle), ScreenAt(neck + Vec2{r * std::sin(a), r * std::cos(a)}), 6);
    EXPECT_NEAR(JointConstraints::WrapAngle(head->hingeAngleDegree()), -30, 0.5f);
    // Six pointer moves still make one press and one release; the moves between them are not
    // reported.
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));
    // Beyond the limit the head stops at it.
    Drag(ScreenOfObject(&head->handle()->gameObject()), ScreenAt(neck + Vec2{r, -r}), 6);
    // The pointer ended 135 degrees clockwise from straight up, further than the head may turn, so
    // the angle is the lower limit itself.
    EXPECT_NEAR(JointConstraints::WrapAngle(head->hingeAngleDegree()), head->hingeConstraints->minRotationDegrees, 0.01f);
}

TEST_F(PuppetTest, TheFacingMirrorsTheFigureAndItsButtonsAllowOnlyTheOtherSide) {
    std::vector<std::pair<bool, bool>> changes;
    // The second value tells whether the change came from a facing button: the click below gives
    // true, and the call to SetFlipped gives false.
    auto sub = puppet->flipChangeEvent.Subscribe([&](bool f, bool ui) { changes.emplace_back(f, ui); });
    puppet->SetFlipped(false);  // already so: nothing
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(puppet->faceLeftButton->interactable);
    EXPECT_FALSE(puppet->faceRightButton->interactable);
    Click(&puppet->faceLeftButton->gameObject());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(true, true));
    // Only the sign of the x scale is checked, as mirroring is a negative scale on the visual
    // root.
    EXPECT_LT(puppet->visualRoot->localScale().x, 0);
    EXPECT_TRUE(puppet->rightArm->flipped && puppet->head->flipped);
    EXPECT_FALSE(puppet->faceLeftButton->interactable);
    EXPECT_TRUE(puppet->faceRightButton->interactable);
    puppet->SetFlipped(false);
    EXPECT_EQ(changes.back(), std::make_pair(false, false));
    EXPECT_GT(puppet->visualRoot->localScale().x, 0);
    // Locks both buttons, also the one that the present facing would leave open.
    puppet->SetFlipInteractable(false);
    EXPECT_FALSE(puppet->faceLeftButton->interactable);
    EXPECT_FALSE(puppet->faceRightButton->interactable);
}

// The limit goes from -90 to -60 for Jump and must come back with the Normal kind; the upper limit
// of 90 stays as it is.
TEST_F(PuppetTest, TheJumpKindRaisesTheBodysLowerLimitOnlyWhileChosen) {
    JointConstraints* body = puppet->body->hingeConstraints;
    ASSERT_FLOAT_EQ(body->minRotationDegrees, -90);
    puppet->SetAnimationKind(ECustomAnimKind::Jump);
    EXPECT_FLOAT_EQ(body->minRotationDegrees, -60);
    EXPECT_FLOAT_EQ(body->maxRotationDegrees, 90);
    puppet->SetAnimationKind(ECustomAnimKind::Normal);
    EXPECT_FLOAT_EQ(body->minRotationDegrees, -90);
    // The lift is flat at both ends, 0.2 up to age 3 and 0.4 from age 20. Age 11.5 is halfway
    // between those ages and gets the halfway lift, 0.3.
    struct Case {
        float age, lift;
    } cases[] = {{0, 0.2f}, {3, 0.2f}, {11.5f, 0.3f}, {20, 0.4f}, {60, 0.4f}};
    for (const auto& c : cases) EXPECT_NEAR(RagdollUIController::JumpPoseHeight(c.age), c.lift, 1e-6f) << c.age;
}

TEST_F(PuppetTest, TheSpeechLineIsFilteredShownAndLastsByItsLength) {
    // The times fit three seconds plus one for each full five characters: 4 give 3, 5 give 4, and
    // 25 give 3 + 5 = 8. The Chinese line has five characters in 15 bytes of UTF-8 and still lasts
    // 4 seconds, so characters are counted and not bytes.
    struct Case {
        const char* text;
        float seconds;
    } cases[] = {{"abcd", 3}, {"abcde", 4}, {"abcdefghijklmnopqrstuvwxy", 8}, {"你好你好你", 4}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(RagdollSpeechController::CalculateLastDuration(c.text), c.seconds) << c.text;
    RagdollSpeechController* speech = puppet->speechCtrl;
    // Without a line the duration is 0, not the three seconds that a short line gets.
    EXPECT_FLOAT_EQ(speech->textLastDuration(), 0);
    std::vector<std::pair<std::string, bool>> said;
    auto sub = speech->textChangedEvent.Subscribe([&](const std::string& t, bool typed) { said.emplace_back(t, typed); });
    speech->SetText("hello xxx friend");
    ASSERT_EQ(said.size(), 1u);
    // The flag is false because the text was set by code and not typed in.
    EXPECT_EQ(said[0].second, false);
    EXPECT_EQ(said[0].first.find("xxx"), std::string::npos);
    // The filtered text is what is kept, so the event, text() and the bubble all agree and the raw
    // line shows up in none of them.
    EXPECT_EQ(speech->text(), said[0].first);
    ASSERT_NE(speech->bubble(), nullptr);
    EXPECT_TRUE(speech->bubble()->gameObject().activeInHierarchy());
    EXPECT_EQ(speech->bubble()->shownText(), speech->text());
    speech->SetText("");
    // An empty line hides the bubble instead of showing it blank.
    EXPECT_FALSE(speech->bubble()->gameObject().activeInHierarchy());
}

// The pose copied onto a real person avatar of the catalogue.
class PuppetCharacterTest : public testsupport::PlayersScene {
protected:
    // Sets up a person aged 20 in a scene with ground and makes the puppet beside it. The age is
    // given both in the applied status and directly to the avatar before the puppet is tied to it,
    // and two frames follow so that the pose can settle.
    void SetUp() override {
        PlayersScene::SetUp();
        PlainChunk(-4, -4, 8, 8);
        auto* canvas = engine::ui::CreateCanvas("Canvas");
        RegisterCustomAnimTemplates();
        puppet = engine::ui::InstantiateUnder("CustomAnimRagdoll", &canvas->gameObject())->GetComponent<RagdollUIController>();
        player = Make(1);
        avatar = player->gameObject().GetComponent<ObjectController>();
        auto status = Status(1);
        status->age = 20;
        Apply(player, status);
        avatar->SetCurrentAge(20);
        puppet->SetCharacterObject(avatar);
        Step(2);
    }
    RagdollUIController* puppet = nullptr;
    PlayerController* player = nullptr;
    ObjectController* avatar = nullptr;
};

TEST_F(PuppetCharacterTest, TheCharacterTakesThePuppetsPoseAndFacingWhileReflecting) {
    using Core = CustomAnimPlaybackCore;
    puppet->head->SetHingeAngleDegree(20);
    puppet->body->SetHingeAngleDegree(10);
    puppet->rightArm->SetUpperAngleDegree(30);
    puppet->rightArm->SetLowerAngleDegree(40);
    puppet->SetFlipped(true);
    // The pose is copied as frames go by, so the avatar's angles are read only after a step.
    Step();
    EXPECT_NEAR(Core::GetAngle(Core::Head(*avatar)), 20, 1e-3f);
    EXPECT_NEAR(Core::GetAngle(Core::Body(*avatar)), 10, 1e-3f);
    // The puppet's right arm is matched with the avatar's front arm, not with one named by side.
    const auto arm = Core::FrontArm(*avatar);
    ASSERT_NE(arm.upper, nullptr);
    EXPECT_NEAR(Core::GetAngle(arm.upper), 30, 1e-3f);
    EXPECT_NEAR(Core::GetAngle(arm.lower), 40, 1e-3f);
    EXPECT_TRUE(avatar->visualFlipped());
    // The hips follow the body's turn.
    EXPECT_FLOAT_EQ(puppet->leftLeg->upperConstraints->angleRangeShift(), 10);
    // A clip played through the puppet moves the character instead, until it is stopped.
    puppet->PlayAnimationForCharacter({}, ECustomAnimKind::Normal);
    // Even an empty clip takes the avatar away from the puppet's pose. Stopping has to turn
    // reflect on again, or later changes to the puppet would no longer reach the character.
    EXPECT_FALSE(puppet->reflect);
    puppet->StopAnimationForCharacter();
    EXPECT_TRUE(puppet->reflect);
}

}  // namespace
