/*
 * Turns the input's touch list into down, drag and up events for one finger at a time. Update goes
 * through the touches; the first finger to go down off the interface takes the claim, and events
 * of other fingers are dropped until it lifts or UnregisterPointer frees it.
 */
#include "players/InputController.h"

#include "engine/Engine.h"

namespace game {

namespace {
engine::Vec3 ScreenPoint(const engine::Touch& t) { return {t.position.x, t.position.y, 0}; }
}  // namespace

bool InputController::isMouseMoving() {
    auto& input = engine::Input::Get();
    return input.GetAxis("Mouse X") != 0 || input.GetAxis("Mouse Y") != 0;
}

bool InputController::RegisterPointer(int fingerId) {
    if (m_hasPointer) return false;
    m_hasPointer = true;
    m_pointerId = fingerId;
    return true;
}

void InputController::UnregisterPointer(int fingerId) {
    // After this the finger's later moves and its lift raise no event, since both are checked
    // against the claim.
    if (ComparePointer(fingerId)) m_hasPointer = false;
}

engine::Vec3 InputController::GetLastTouchPosition(const engine::Touch& touch) {
    const engine::Vec3 current = ScreenPoint(touch);
    auto it = m_lastTouchPos.find(touch.fingerId);
    // A finger without a stored point gets its current one as its last, so its first step is zero.
    const engine::Vec3 last = it == m_lastTouchPos.end() ? current : it->second;
    if (IsTouchEnded(touch))
        m_lastTouchPos.erase(touch.fingerId);
    else
        m_lastTouchPos[touch.fingerId] = current;
    return last;
}

void InputController::Update() {
    auto& input = engine::Input::Get();
    // A copy: a listener may change what the input lists.
    const auto touches = input.touches();
    const float dt = engine::Engine::Current().time().deltaTime();
    for (const auto& touch : touches) {
        // Called in every phase and for unclaimed fingers too, so the stored point stays current
        // and is erased when the finger ends.
        const engine::Vec3 last = GetLastTouchPosition(touch);
        const engine::Vec3 position = ScreenPoint(touch);
        switch (touch.phase) {
        case engine::TouchPhase::Began:
            if (input.IsPointerOverUI(touch.position)) break;
            OnButtonDown(position, touch.fingerId);
            break;
        case engine::TouchPhase::Moved:
            if (ComparePointer(touch.fingerId)) onButtonDragCB.Raise(position, last, dt);
            break;
        case engine::TouchPhase::Stationary:
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            OnButtonUp(position, touch.fingerId);
            break;
        }
    }
}

void InputController::OnButtonDown(engine::Vec3 position, int fingerId) {
    if (!RegisterPointer(fingerId)) return;
    onButtonDownCB.Raise(position);
}

void InputController::OnButtonUp(engine::Vec3 position, int fingerId) {
    if (!ComparePointer(fingerId)) return;
    // The claim is freed before the event, so a listener already sees hasPointer() as false.
    m_hasPointer = false;
    onButtonUpCB.Raise(position);
}

}  // namespace game
