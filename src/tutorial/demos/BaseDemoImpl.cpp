/*
 * Plays one gesture demonstration over a recorded message stream. `Initialize` must come first, as
 * it stores the device and makes the overlay that `StartDemo` uses. When the playback pauses,
 * `OnPause` is started; the gesture helpers show the hand, animate it and resume the recording.
 * `Update` steps a black cover that opens the demo and closes it, and the finish callback runs
 * once the closing cover is dark enough. Overlay, device and highlighter are checked before use,
 * so a missing one leaves its steps out.
 */
#include "tutorial/demos/BaseDemoImpl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/CultureManager.h"
#include "net/MessagePlaybackDevice.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "tutorial/demos/DemoOverlayUI.h"
#include "world/HighlightController.h"
#include "world/ObjectController.h"
#include "world/ObjectPartController.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

constexpr float kHighlightSeconds = 0.5f;
// Long enough for the animations below: a tap waits 0.8 + 0.3 = 1.1 s, and a swipe takes 0.5 s,
// about 1 s for the hand's way and 0.5 s more. `ShowGesture` does not wait for the animation
// itself, so longer steps there need a longer time here.
constexpr float kGestureSeconds = 2;

}  // namespace

void BaseDemoImpl::Initialize(WorldMap* map, WorldViewer* viewer, IServerMessageProcessor* processor,
                              HighlightController* highlighter, MessagePlaybackDevice* device) {
    m_map = engine::Ref<WorldMap>(map);
    m_viewer = engine::Ref<WorldViewer>(viewer);
    m_cliScene = processor;
    m_highlighter = engine::Ref<HighlightController>(highlighter);
    m_device = engine::Ref<MessagePlaybackDevice>(device);
    // Remembered now so that the first `Update` does not take the current orientation for a
    // change.
    m_landscape = DemoOverlayUI::isScreenLandScape();
    auto& scenes = engine::Engine::Current().scenes();
    engine::GameObject* made = scenes.Instantiate(overlayTemplate, &gameObject());
    auto* ui = made ? made->GetComponent<DemoOverlayUI>() : nullptr;
    if (!ui) engine::LogError("gesture demo: no overlay template \"" + overlayTemplate + "\"");
    m_overlay = engine::Ref<DemoOverlayUI>(ui);
}

void BaseDemoImpl::StartDemo(int currIndex, int totalNum, std::function<void()> finishCB,
                             std::function<void()> jumpCB, std::function<void()> quitCB) {
    SetHandCursorVisible(false);
    if (auto* device = m_device.get()) {
        device->LoadJsonRecording(recording);
        // The callback is set before the playback starts, so a pause at the very beginning is not
        // missed.
        device->SetOnPauseCallback([this] { StartRoutine(OnPause()); });
        device->PlaybackStart();
    }
    // The view is held on an empty object at (2, 0) instead of following a player.
    auto* dummy = engine::GameObject::Create("DummyTarget");
    dummy->SetPosition({2, 0, 0});
    if (auto* viewer = m_viewer.get()) viewer->SetTrackTarget(dummy, false);
    m_finishCB = std::move(finishCB);
    auto* ui = overlay();
    if (!ui) return;
    if (auto* next = ui->jumpToNextButton.get()) m_buttonSubs += next->onClick().Subscribe(std::move(jumpCB));
    if (auto* quit = ui->quitDemoButton.get()) m_buttonSubs += quit->onClick().Subscribe(std::move(quitCB));
    // `currIndex` counts from zero: index 0 of 5 is shown as "1/5".
    if (auto* t = ui->titleText.get())
        t->text = CultureManager::Tr::tutorial("Control Gestures") + "\n" + std::to_string(currIndex + 1) + "/" +
                  std::to_string(totalNum) + " " + title();
    // The cover starts fully black, so the scene is hidden until the opening fade lifts it.
    if (auto* cover = ui->overlayCover.get()) {
        cover->color = engine::Color(0, 0, 0, 1);
        cover->SetEnabled(true);
    }
    m_fade = Fade::Opening;
}

void BaseDemoImpl::FinishDemo() {
    if (m_finishing) return;  // one closing fade: a second click must not skip the next demo
    m_finishing = true;
    // The opening fade disables the cover at its end, so it has to be enabled again to be seen
    // closing. If the opening is still running, the closing takes over from the alpha reached so
    // far.
    if (auto* ui = overlay())
        if (auto* cover = ui->overlayCover.get()) cover->SetEnabled(true);
    m_fade = Fade::Closing;
}

void BaseDemoImpl::AboutToFinish() {
    // The object is passed as a parameter and not captured. A parameter is copied into the
    // coroutine's frame, but a capture would live in the lambda, a temporary that is gone before
    // the wait ends.
    StartRoutine([](BaseDemoImpl* self) -> engine::Routine {
        co_await engine::Seconds(kFinishDelay);
        self->FinishDemo();
    }(this));
}

void BaseDemoImpl::Update() {
    const bool landscape = DemoOverlayUI::isScreenLandScape();
    if (landscape != m_landscape) {
        m_landscape = landscape;
        OnOrientationChanged();
    }
    StepFade(engine::Engine::Current().time().deltaTime());
}

void BaseDemoImpl::StepFade(float dt) {
    auto* ui = overlay();
    auto* cover = ui ? ui->overlayCover.get() : nullptr;
    if (!cover || m_fade == Fade::None) return;
    if (m_fade == Fade::Opening) {
        // The clamp lands on exactly 0: an alpha of 0.02 less a step of 0.05 gives 0, not -0.03.
        // That makes the test against FLT_MIN succeed, and the cover is then disabled.
        cover->color.a = std::clamp(cover->color.a - kOpeningFadeRate * dt, 0.f, 1.f);
        if (cover->color.a <= FLT_MIN) {
            cover->SetEnabled(false);
            m_fade = Fade::None;
        }
        return;
    }
    cover->color.a = std::clamp(cover->color.a + kOpeningFadeRate * dt, 0.f, 1.f);
    if (cover->color.a >= kClosingFadeEnd) {
        // Cleared before the callback, so that the callback runs once for this closing and not
        // again on the next frame while the cover is still dark.
        m_fade = Fade::None;
        if (m_finishCB) m_finishCB();
    }
}

void BaseDemoImpl::SetHandCursorVisible(bool visible) {
    auto* ui = overlay();
    if (!ui) return;
    if (auto* hand = ui->handObject.get()) hand->SetActive(visible);
    if (auto* dark = ui->darkCover.get()) dark->SetActive(visible);
}

void BaseDemoImpl::OnOrientationChanged() {
    auto* hand = handObject();
    // Puts the hand back at `m_currPos`, the position the demo keeps for it. `MoveHand` and
    // `ShowHandAt` use this too, to apply a new position. A hidden hand is left alone.
    if (hand && hand->activeSelf()) hand->SetPosition({m_currPos.x, m_currPos.y, 0});
}

engine::Routine BaseDemoImpl::MoveHand() {
    // The starting distance serves as the speed, so a way of any length takes about a second. For
    // 3 units and frames of 0.02 s, a step is 0.06. `m_targetPos` must be set before the routine
    // starts.
    const float d = engine::Vec2::Distance(m_currPos, m_targetPos);
    // Squared length, so the hand has arrived when it is within 0.1 of the target; it may stop
    // just short of it.
    while ((m_targetPos - m_currPos).SqrLength() > 0.01f) {
        const float step = d * engine::Engine::Current().time().deltaTime();
        const engine::Vec2 left = m_targetPos - m_currPos;
        // A step that would reach or pass the target lands on it exactly. Without this a long
        // frame would carry the hand beyond the target and make it swing back.
        m_currPos = left.Length() <= step ? m_targetPos : m_currPos + left.Normalized() * step;
        OnOrientationChanged();
        co_await engine::NextFrame();
    }
}

engine::Routine BaseDemoImpl::PlayTapAnim(ObjectController* target) {
    // Held as a reference because the object may be destroyed during the waits; the highlight is
    // then skipped.
    engine::Ref<ObjectController> thing(target);
    if (auto* ui = overlay()) ui->ShowHandPicture(false);
    co_await engine::Seconds(0.8f);
    if (auto* ui = overlay()) ui->ShowHandPicture(true);
    if (auto* h = highlighter(); h && thing) h->MarkSingleHighlight(thing.get(), kHighlightSeconds);
    co_await engine::Seconds(0.3f);
    if (auto* ui = overlay()) ui->ShowHandPicture(false);
}

engine::Routine BaseDemoImpl::PlaySwipeToAnim(ObjectController* target) { return PlaySwipe(target, false); }

engine::Routine BaseDemoImpl::PlaySwipeFromAnim(ObjectController* source) { return PlaySwipe(source, true); }

// Both swipes share one sequence and differ in when the object lights up: a swipe from it
// highlights before the hand moves, a swipe to it after the hand has arrived.
engine::Routine BaseDemoImpl::PlaySwipe(ObjectController* thing, bool highlightOnPress) {
    engine::Ref<ObjectController> ref(thing);
    if (auto* ui = overlay()) ui->ShowHandPicture(false);
    co_await engine::Seconds(0.5f);
    if (auto* ui = overlay()) ui->ShowHandPicture(true);
    if (auto* h = highlighter(); h && ref && highlightOnPress) h->MarkSingleHighlight(ref.get(), kHighlightSeconds);
    co_await MoveHand();
    if (auto* h = highlighter(); h && ref && !highlightOnPress) h->MarkSingleHighlight(ref.get(), kHighlightSeconds);
    co_await engine::Seconds(0.5f);
    if (auto* ui = overlay()) ui->ShowHandPicture(false);
}

engine::Routine BaseDemoImpl::ShowGesture(engine::Routine animation, bool ends) {
    // The animation runs beside this routine, which resumes the recording after a fixed time
    // whether or not the animation has ended.
    StartRoutine(std::move(animation));
    co_await engine::Seconds(kGestureSeconds);
    HideHandAndResume();
    if (ends) AboutToFinish();
}

void BaseDemoImpl::ShowHandAt(engine::Vec2 p) {
    // The hand must be made visible first, since `OnOrientationChanged` skips an inactive hand and
    // would leave it at its old place.
    SetHandCursorVisible(true);
    m_currPos = p;
    OnOrientationChanged();
}

void BaseDemoImpl::HideHandAndResume() {
    SetHandCursorVisible(false);
    if (auto* d = device()) d->ResumePause();
}

// Lets the recording go on without touching the hand, for a pause that shows no gesture.
void BaseDemoImpl::PassPause() {
    if (auto* d = device()) d->ResumePause();
}

engine::Vec2 BaseDemoImpl::BottomPoint(const ObjectController& obj) {
    return {obj.gameObject().position().x, obj.lowestWdPosY()};
}

engine::Vec2 BaseDemoImpl::SelfBodyPoint() const {
    PlayerController* p = self();
    ObjectController* own = p ? p->ownObject() : nullptr;
    ObjectPartController* body = own ? own->currentBody() : nullptr;
    // The body part's position is preferred, then that of the player's own object; with neither,
    // the result is the origin.
    if (body) return body->gameObject().position().xy();
    return own ? own->gameObject().position().xy() : engine::Vec2{};
}

WorldMap* BaseDemoImpl::map() const { return m_map.get(); }

PlayerController* BaseDemoImpl::self() const {
    auto* players = PlayerManager::singleton();
    return players ? players->selfPlayer() : nullptr;
}

bool BaseDemoImpl::doneMoving() const {
    PlayerController* p = self();
    // Being on the destination cell is not enough: the player must also have stopped, so one
    // passing through it at speed 3 does not count. Without a self player the answer is false.
    return p && p->gridPos() == m_dest && p->speed() < FLT_MIN;
}

DemoOverlayUI* BaseDemoImpl::overlay() const { return m_overlay.get(); }

engine::GameObject* BaseDemoImpl::handObject() const {
    auto* ui = overlay();
    return ui ? ui->handObject.get() : nullptr;
}

std::string BaseDemoImpl::titleText() const {
    auto* ui = overlay();
    auto* t = ui ? ui->titleText.get() : nullptr;
    return t ? t->text : "";
}

float BaseDemoImpl::coverAlpha() const {
    auto* ui = overlay();
    auto* c = ui ? ui->overlayCover.get() : nullptr;
    // A missing cover gives 0, the same as a fully transparent one; `coverShown` tells whether a
    // cover is there and enabled.
    return c ? c->color.a : 0;
}

bool BaseDemoImpl::coverShown() const {
    auto* ui = overlay();
    auto* c = ui ? ui->overlayCover.get() : nullptr;
    return c && c->enabled();
}

MessagePlaybackDevice* BaseDemoImpl::device() const { return m_device.get(); }
HighlightController* BaseDemoImpl::highlighter() const { return m_highlighter.get(); }

}  // namespace game
