/*
 * Shows a looping hand gesture at a place in the world. The Indicate methods move the root object
 * to the target and call SetState, which restarts the clock and hides the hand; Update then
 * animates the hand child in coordinates local to that root. The state chooses between the tap and
 * swipe timelines, and m_onChangeDone tells whether the first frame of the present run has been
 * handled. Sprite, position and visibility all belong to the child, reached through
 * spriteRenderer.
 */
#include "tutorial/engine/TouchIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "players/PlayerController.h"
#include "tutorial/engine/GameItem.h"
#include "tutorial/engine/TutorialPlayers.h"
#include "world/ObjectController.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

Vec3 To3(Vec2 v) { return {v.x, v.y, 0}; }

// Swipe timeline (seconds into the loop).
constexpr float kStandUntil = 0.67f, kPressAfter = 0.33f, kMoveUntil = 1.34f, kRestFor = 0.33f;

// The hand is held by a Ref and looked up again after the wait, because it may have been destroyed
// in between.
engine::Routine ShowNextFrame(engine::Ref<engine::GameObject> handObject) {
    co_await engine::NextFrame();
    if (auto* h = handObject.get()) h->SetActive(true);
}

}  // namespace

// Ages below 1 count as 1 and ages above 14 as 14. Age 7 gives 7/14 = 0.5 and so a lift of 0.3;
// age 14 or more gives 0.5.
float TouchIndicator::PlayerTapLift(float age) { return engine::Lerp(0.1f, 0.5f, std::clamp(age, 1.f, 14.f) / 14.f); }

engine::GameObject* TouchIndicator::hand() const {
    return spriteRenderer ? spriteRenderer->gameObjectPtr() : nullptr;
}

bool TouchIndicator::handPressed() const { return m_pressed; }

// With the default offset the point lies 0.3 below the object's position; an object with a
// midpoint offset is raised by 0.4, to 0.1 above it.
Vec3 TouchIndicator::ObjectTouchPoint(const ObjectController& o) const {
    Vec3 p = o.gameObject().position() + groundObjectOffset;
    if (GameItemHelpers::MidPointOffset(ToItem(o.id()))) p.y += kTallLift;
    return p;
}

// Both results have length 1, about (0.89, 0.45) or (-0.89, 0.45), so the hand comes from the
// upper right or the upper left with equal chance and travels the same distance.
Vec2 TouchIndicator::DrawStartDirection() {
    const float r = std::uniform_real_distribution<float>(0.f, 1.f)(m_rng);
    const float s = 1.f / std::sqrt(5.f);
    return r < 0.5f ? Vec2{2 * s, s} : Vec2{-2 * s, s};
}

void TouchIndicator::IndicateTap(ObjectController* objectCtl) {
    if (!objectCtl) return;
    gameObject().SetPosition(ObjectTouchPoint(*objectCtl));
    // Cleared so that the shift of an earlier tap on a cell doesn't carry over to an object.
    m_gridOffset = {};
    SetState(States::Tap);
}

void TouchIndicator::IndicateTap(PlayerController* playercontroller) {
    if (!playercontroller) return;
    const float h = PlayerTapLift(tutorial_players::Age(*playercontroller));
    gameObject().SetPosition(playercontroller->gameObject().position() + Vec3{0.1f, h, 0} + To3(newPictureOffset));
    m_gridOffset = {};
    SetState(States::Tap);
}

void TouchIndicator::IndicateTap(Vec2 position) {
    gameObject().SetPosition(To3(position + newPictureOffset));
    m_gridOffset = gridOffset;
    SetState(States::Tap);
}

// The root goes one unit above the target because the swipe runs one unit down: for (2, 3) the
// hand starts at (2, 4) and ends on (2, 3).
void TouchIndicator::IndicateSwipeDown(Vec2 position) {
    gameObject().SetPosition(To3(position + Vec2{0, 1} + newPictureOffset));
    SetState(States::SwipeToDrop);
}

void TouchIndicator::IndicateSwipeToThing(PlayerController* playerController) {
    if (!playerController) return;
    gameObject().SetPosition(playerController->gameObject().position() + playerTargetOffset);
    startDirection = {1, 1};
    SetState(States::SwipeToOrigin);
}

void TouchIndicator::IndicateSwipeToThing(ObjectController* objectController) {
    if (!objectController) return;
    gameObject().SetPosition(ObjectTouchPoint(*objectController));
    startDirection = DrawStartDirection();
    SetHandLocal(eatSwipeOrigin() + startDirection);
    SetState(States::SwipeToOrigin);
}

void TouchIndicator::IndicateSwipeUpFromThing(ObjectController* objectController) {
    if (!objectController) return;
    gameObject().SetPosition(objectController->gameObject().position() + groundObjectOffset);
    SetState(States::SwipeUpFromOrigin);
}

void TouchIndicator::IndicateSwipeUpFromThing(PlayerController* playerController) {
    if (!playerController) return;
    gameObject().SetPosition(playerController->gameObject().position() + playerTargetOffset);
    SetState(States::SwipeUpFromOrigin);
}

// Clearing m_onChangeDone makes the next Update place the hand and schedule its return, so it can
// be hidden here. The root is activated last, with clock and state already set for the new
// gesture.
void TouchIndicator::SetState(States state) {
    m_onChangeDone = false;
    lerptime = 0;
    m_state = state;
    if (auto* h = hand()) h->SetActive(false);
    gameObject().SetActive(true);
}

void TouchIndicator::Start() {
    lerptime = 0;
    ShowPicture(false);
}

void TouchIndicator::Update() {
    // The frame is drawn before the clock advances, so a new indication is seen at time 0 first.
    // After a wrap the next frame is drawn at one frame's delta.
    Animate(lerptime);
    const bool known = m_state == States::Tap || m_state == States::SwipeToDrop || m_state == States::SwipeToOrigin ||
                       m_state == States::SwipeUpFromOrigin;
    if (known && lerptime > (m_state == States::Tap ? kTapLoop : kSwipeLoop)) lerptime = 0;
    lerptime += engine::Engine::Current().time().deltaTime();
}

void TouchIndicator::Animate(float t) {
    switch (m_state) {
        case States::Tap:
            AnimateTap(t);
            break;
        case States::SwipeToDrop:
        case States::SwipeToOrigin:
        case States::SwipeUpFromOrigin:
            AnimateSwipe(t);
            break;
    }
}

// The hand is shown one frame after it has been placed, never at its old place.
void TouchIndicator::FirstFrameOfLoop() {
    // A tap gets here once for each indication, as its hand stays visible between loops. A swipe
    // clears the flag while moving, so every loop shows the hand again and, for SwipeToOrigin,
    // draws a new direction.
    if (m_onChangeDone) return;
    StartRoutine(ShowNextFrame(engine::Ref<engine::GameObject>(hand())));
    m_onChangeDone = true;
    if (m_state == States::SwipeToOrigin) startDirection = DrawStartDirection();
}

// The first half second shows the raised hand, the second half the pressed one.
void TouchIndicator::AnimateTap(float t) {
    FirstFrameOfLoop();
    if (t <= 0.5f) {
        SetHandLocal(midPosition + newPictureOffset + m_gridOffset);
        ShowPicture(false);
    } else {
        ShowPicture(true);
    }
}

void TouchIndicator::AnimateSwipe(float t) {
    Vec2 s, e;
    switch (m_state) {
        case States::SwipeToDrop:
            s = dropSwipeOrigin() + newPictureOffset;
            e = s + Vec2{0, -1};
            break;
        case States::SwipeToOrigin:
            s = eatSwipeOrigin() + startDirection + newPictureOffset;
            e = eatSwipeOrigin() + newPictureOffset;
            break;
        default:
            s = eatSwipeOrigin() + newPictureOffset;
            e = s + Vec2{0, 1};
            break;
    }
    // Standing phase: the hand waits at the start and switches to the pressed picture after 0.33
    // s.
    if (t <= kStandUntil) {
        FirstFrameOfLoop();
        if (m_state == States::SwipeToOrigin) {  // the direction may just have been drawn
            s = eatSwipeOrigin() + startDirection + newPictureOffset;
        }
        SetHandLocal(s);
        ShowPicture(t > kPressAfter);
    } else if (t <= kMoveUntil) {
        ShowPicture(true);
        // The move lasts as long as the standing phase, 0.67 s, so the same constant serves as
        // divisor: at 1.005 s the factor is 0.5, and at 1.34 s it is 1, exactly on e.
        SetHandLocal(s + (e - s) * ((t - kStandUntil) / kStandUntil));
        m_onChangeDone = false;  // the next loop starts with a fresh first frame
    } else if (t - kMoveUntil <= kRestFor) {
        SetHandLocal(e);
        ShowPicture(false);
    } else if (auto* h = hand()) {
        // From about 1.67 s until the loop ends at 2 s the hand is gone, which separates one swipe
        // from the next.
        h->SetActive(false);
    }
}

void TouchIndicator::SetHandLocal(Vec2 p) {
    if (auto* h = hand()) h->SetLocalPosition(To3(p));
}

void TouchIndicator::ShowPicture(bool pressed) {
    // Recorded before the renderer check, so handPressed follows the animation even without a
    // sprite to draw.
    m_pressed = pressed;
    if (!spriteRenderer) return;
    spriteRenderer->sprite = pressed ? pressSprite : noPressSprite;
}

TouchIndicator* TouchIndicator::Create(engine::GameObject* parent) {
    auto* root = engine::GameObject::Create("TouchIndicator", parent);
    auto* indicator = root->AddComponent<TouchIndicator>();
    auto* handObject = engine::GameObject::Create("Hand", root);
    auto* renderer = handObject->AddComponent<engine::SpriteRenderer>();
    renderer->sortingLayer = "Objects";
    renderer->sortingOrder = 30000;
    // hand() finds the child through this reference; without it the hand could be neither moved
    // nor shown.
    indicator->spriteRenderer = engine::Ref<engine::SpriteRenderer>(renderer);
    auto& res = engine::Engine::Current().resources();
    // The finger tip sits at the picture's top left quarter: that is where the hand points.
    indicator->noPressSprite = res.LoadSprite("Tutorial/hand_up", {0.3f, 0.85f}, 128);
    indicator->pressSprite = res.LoadSprite("Tutorial/hand_down", {0.3f, 0.85f}, 128);
    indicator->newPictureOffset = {0, 0};
    indicator->dropSwipeOffset = {0, 0};
    indicator->eatSwipeOffset = {0, 0};
    return indicator;
}

}  // namespace game
