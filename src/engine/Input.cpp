/*
 * Turns queued platform events into one picture per frame: fingers with phases, button edges,
 * keys, typed text, wheel and focus. Events gather in m_queue until the before-frame hook runs; it
 * wipes the last frame's values, applies the events in arrival order and then raises the processed
 * event. The left mouse button goes through the same press, move and release steps as touch-screen
 * fingers, so readers of the touches need no separate mouse path.
 */
#include "engine/Input.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

// Asks the current engine on each call instead of caching the service, so another current engine
// gets an Input of its own.
Input& Input::Get() {
    auto& eng = Engine::Current();
    if (auto* in = eng.GetService<Input>()) return *in;
    return Install(eng);
}

Input& Input::Install(Engine& engine) {
    auto in = std::make_shared<Input>();
    Input* raw = in.get();
    // The callback holds a raw pointer, as a captured shared_ptr would make it a co-owner of the
    // Input that keeps its subscription.
    raw->m_frameHook = engine.beforeFrameEvent().Subscribe([raw] { raw->ProcessFrame(); });
    engine.SetService<Input>(in);
    return *raw;
}

// Maps a platform finger id to the small id used in touches. A known finger keeps its id until it
// lifts; an unknown one gets a new id if add is set, otherwise -1, which matches no touch. Ids
// start at 1 because 0 is the mouse's. With 1 and 2 down, if 1 lifts and another finger lands in
// the same frame, the newcomer gets 3; 1 is free again next frame.
int Input::SmallFingerId(int64_t platformId, bool add) {
    for (auto& [p, s] : m_fingerIds)
        if (p == platformId) return s;
    if (!add) return -1;
    // The smallest id neither held by a finger nor still listed for one that lifted this frame.
    int id = 1;
    while (std::any_of(m_fingerIds.begin(), m_fingerIds.end(), [id](auto& f) { return f.second == id; }) ||
           std::any_of(m_touches.begin(), m_touches.end(), [id](const Touch& t) { return t.fingerId == id; }))
        ++id;
    m_fingerIds.emplace_back(platformId, id);
    return id;
}

void Input::ProcessFrame() {
    // Fingers that ended last frame go; the others start the frame as stationary.
    m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                   [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                    m_touches.end());
    // Turning Began into Stationary here is also what lets a release held back last frame go
    // through now.
    for (auto& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (int b = 0; b < 3; ++b) m_buttonsDown[b] = m_buttonsUp[b] = false;
    m_mouseDelta = {};
    m_wheel = {};
    m_typed.clear();
    m_keys.clear();
    m_focusLost = false;
    m_focusGained = false;

    auto find = [this](int id) -> Touch* {
        for (auto& t : m_touches)
            if (t.fingerId == id) return &t;
        return nullptr;
    };
    auto down = [&](int id, Vec2 p, bool mouse) {
        Touch* t = find(id);
        if (t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled) return;  // already down
        // An entry that ended earlier in this frame is restarted in place, so its id is not listed
        // twice.
        if (t) *t = Touch{id, p, {}, TouchPhase::Began, mouse};
        else m_touches.push_back(Touch{id, p, {}, TouchPhase::Began, mouse});
    };
    auto move = [&](int id, Vec2 p) {
        Touch* t = find(id);
        if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
        // Moves within a frame add up: x going from 10 to 14 to 20 gives a delta of 4 + 6 = 10.
        t->deltaPosition += p - t->position;
        t->position = p;
        // A finger that lands and moves in one frame stays Began, so readers still see its start.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    };
    auto up = [&](int id, Vec2 p, TouchPhase phase, bool hasPos) {
        Touch* t = find(id);
        if (!t) return;
        // A cancel brings no usable position, so the finger ends where it was last seen.
        if (hasPos) {
            t->deltaPosition += p - t->position;
            t->position = p;
        }
        t->phase = phase;
    };

    auto events = std::move(m_queue);
    m_queue.clear();
    // A finger that goes down and up within one frame is seen as down in this frame and up in the next, so
    // that a quick tap still reaches the UI as a press and a release: the release and every later event wait.
    auto wentDownNow = [&](int id) {
        for (auto& t : m_touches)
            if (t.fingerId == id) return t.phase == TouchPhase::Began;
        return false;
    };
    for (size_t i = 0; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        // An unknown finger has id -1, for which wentDownNow is false, so its release is not held
        // back and is dropped in the switch.
        const bool lift = (e.kind == InputEvent::Kind::MouseUp && e.button == 0 && wentDownNow(0)) ||
                          ((e.kind == InputEvent::Kind::FingerUp || e.kind == InputEvent::Kind::FingerCancel) &&
                           wentDownNow(SmallFingerId(e.finger, false)));
        if (lift) {
            m_queue.insert(m_queue.begin(), events.begin() + static_cast<long>(i), events.end());
            break;
        }
        if (e.kind == InputEvent::Kind::MouseDown || e.kind == InputEvent::Kind::MouseMove || e.kind == InputEvent::Kind::MouseUp)
            m_mouseReported = true;
        switch (e.kind) {
            case InputEvent::Kind::MouseDown:
                if (e.button >= 0 && e.button < 3) {
                    // Positions run y down but the delta runs y up, hence the swapped operands:
                    // from (100, 200) to (110, 190) adds (10, 10).
                    m_mouseDelta += Vec2(e.position.x - m_mouse.x, m_mouse.y - e.position.y);
                    m_mouse = e.position;
                    m_buttons[e.button] = m_buttonsDown[e.button] = true;
                    if (e.button == 0) down(0, e.position, true);
                }
                break;
            case InputEvent::Kind::MouseMove:
                m_mouseDelta += Vec2(e.position.x - m_mouse.x, m_mouse.y - e.position.y);
                m_mouse = e.position;
                if (m_buttons[0]) move(0, e.position);
                break;
            case InputEvent::Kind::MouseUp:
                if (e.button >= 0 && e.button < 3) {
                    m_mouseDelta += Vec2(e.position.x - m_mouse.x, m_mouse.y - e.position.y);
                    m_mouse = e.position;
                    m_buttons[e.button] = false;
                    m_buttonsUp[e.button] = true;
                    if (e.button == 0) up(0, e.position, TouchPhase::Ended, true);
                }
                break;
            case InputEvent::Kind::FingerDown: down(SmallFingerId(e.finger, true), e.position, false); break;
            case InputEvent::Kind::FingerMove: move(SmallFingerId(e.finger, false), e.position); break;
            case InputEvent::Kind::FingerUp:
            case InputEvent::Kind::FingerCancel: {
                const int id = SmallFingerId(e.finger, false);
                if (id < 0) break;
                up(id, e.position, e.kind == InputEvent::Kind::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled,
                   e.kind == InputEvent::Kind::FingerUp);
                // The mapping goes at once while the touch stays listed as ended, so the same
                // platform id landing again counts as a new finger.
                m_fingerIds.erase(std::remove_if(m_fingerIds.begin(), m_fingerIds.end(),
                                                 [&](auto& f) { return f.first == e.finger; }),
                                  m_fingerIds.end());
                break;
            }
            case InputEvent::Kind::Wheel: m_wheel += e.position; break;
            case InputEvent::Kind::KeyDown: m_keys.push_back(e.key); break;
            case InputEvent::Kind::KeyUp: break;
            case InputEvent::Kind::Text: m_typed.push_back(e.text); break;
            case InputEvent::Kind::FocusLost: m_focusLost = true; break;
            case InputEvent::Kind::FocusGained: m_focusGained = true; break;
        }
    }
    m_processed.Raise();
}

std::vector<Touch> Input::screenTouches() const {
    std::vector<Touch> out;
    for (auto& t : m_touches)
        if (!t.fromMouse) out.push_back(t);
    return out;
}

float Input::GetAxis(const std::string& name) const {
    if (name == "Mouse X") return m_mouseDelta.x;
    if (name == "Mouse Y") return m_mouseDelta.y;
    if (name == "Mouse ScrollWheel") return m_wheel.y;
    return 0;
}

bool Input::GetKeyDown(Key k) const { return std::find(m_keys.begin(), m_keys.end(), k) != m_keys.end(); }

bool Input::UseKeyDown(Key k) {
    // Takes out one entry only: a key queued twice in the frame can be used twice.
    auto it = std::find(m_keys.begin(), m_keys.end(), k);
    if (it == m_keys.end()) return false;
    m_keys.erase(it);
    return true;
}

// Ended touches are still listed in their last frame, so a lifting finger can be tested too; an
// unlisted id gives false.
bool Input::IsFingerOverUI(int fingerId) const {
    for (auto& t : m_touches)
        if (t.fingerId == fingerId) return IsPointerOverUI(t.position);
    return false;
}

void Input::SetTextInput(bool on) {
    if (on == m_textInput) return;
    // Stored before the hook runs, so a hook that asks textInputActive sees the new state.
    m_textInput = on;
    if (textInputHook) textInputHook(on);
}

}  // namespace engine
