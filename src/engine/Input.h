#pragma once
// Input: the mouse as one finger and touch-screen fingers with phases, keys, typed text and the wheel.
//
// Platform events (or events injected by tests) are queued with Inject and read at the start of each frame,
// in the engine's before-frame hook. After that, touches() lists every finger of the frame: a finger that
// went down this frame is Began, one that moved Moved, one held still Stationary, one lifted Ended (or
// Canceled); an ended finger is listed once more and then forgotten. The left mouse button is finger 0;
// touch-screen fingers get the ids 1, 2, ... in the order they went down.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // screen pixels, y down
    Vec2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Began;
    bool fromMouse = false;
};

enum class Key { None, Return, Escape, Backspace, Delete, Left, Right, Home, End, Tab, Back };

struct InputEvent {
    enum class Kind { MouseDown, MouseMove, MouseUp, FingerDown, FingerMove, FingerUp, FingerCancel, Wheel, KeyDown,
                      KeyUp, Text, FocusLost, FocusGained };
    Kind kind = Kind::MouseMove;
    Vec2 position;           // screen pixels (mouse and fingers); the wheel's steps
    int64_t finger = 0;      // the platform's finger id
    int button = 0;          // mouse: 0 left, 1 right, 2 middle
    Key key = Key::None;
    std::string text;        // UTF-8 typed text

    static InputEvent MouseDown(Vec2 p, int button = 0) { return {Kind::MouseDown, p, 0, button}; }
    static InputEvent MouseMove(Vec2 p) { return {Kind::MouseMove, p}; }
    static InputEvent MouseUp(Vec2 p, int button = 0) { return {Kind::MouseUp, p, 0, button}; }
    static InputEvent FingerDown(int64_t f, Vec2 p) { return {Kind::FingerDown, p, f}; }
    static InputEvent FingerMove(int64_t f, Vec2 p) { return {Kind::FingerMove, p, f}; }
    static InputEvent FingerUp(int64_t f, Vec2 p) { return {Kind::FingerUp, p, f}; }
    static InputEvent FingerCancel(int64_t f) { return {Kind::FingerCancel, {}, f}; }
    static InputEvent Wheel(Vec2 steps) { return {Kind::Wheel, steps}; }
    static InputEvent KeyPress(Key k) { InputEvent e{Kind::KeyDown}; e.key = k; return e; }
    static InputEvent Typed(std::string t) { InputEvent e{Kind::Text}; e.text = std::move(t); return e; }
};

class Input {
public:
    // The engine's input service, made (and hooked into the frame) on first use.
    static Input& Get();
    static Input& Install(Engine& engine);

    // Queues an event for the next frame.
    void Inject(InputEvent e) { m_queue.push_back(std::move(e)); }
    // Reads the queued events (the engine calls it at the start of every frame).
    void ProcessFrame();

    const std::vector<Touch>& touches() const { return m_touches; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    const Touch& GetTouch(int i) const { return m_touches.at(static_cast<size_t>(i)); }
    // Only the touch-screen fingers (the mouse's finger left out), as a touch-only platform reports them.
    std::vector<Touch> screenTouches() const;

    Vec2 mousePosition() const { return m_mouse; }
    // Whether the platform has reported the mouse at all (a move, a press or a release): until then its position
    // is no pointer's.
    bool mouseReported() const { return m_mouseReported; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && m_buttons[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && m_buttonsDown[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && m_buttonsUp[b]; }
    // "Mouse X" and "Mouse Y": the mouse's movement this frame in pixels (y up); "Mouse ScrollWheel".
    float GetAxis(const std::string& name) const;
    bool GetKeyDown(Key k) const;
    // Takes a key press of this frame for one reader: GetKeyDown no longer reports it to the others. True
    // when there was one.
    bool UseKeyDown(Key k);
    // Text typed this frame, in order.
    const std::vector<std::string>& typedText() const { return m_typed; }
    const std::vector<Key>& keysDown() const { return m_keys; }
    // The application lost (went to the background) or regained the focus this frame.
    bool focusLost() const { return m_focusLost; }
    bool focusGained() const { return m_focusGained; }

    // The UI answers whether a screen point is over one of its elements.
    std::function<bool(Vec2)> overUiTest;
    bool IsPointerOverUI(Vec2 screen) const { return overUiTest && overUiTest(screen); }
    bool IsFingerOverUI(int fingerId) const;

    // Text entry on the platform (SDL's text input): started while a text field or the keyboard overlay has
    // the focus.
    std::function<void(bool)> textInputHook;
    void SetTextInput(bool on);
    bool textInputActive() const { return m_textInput; }

    // Raised after each frame's events were read (the UI's event system listens).
    Event<>& processedEvent() { return m_processed; }

private:
    int SmallFingerId(int64_t platformId, bool add);
    std::vector<InputEvent> m_queue;
    std::vector<Touch> m_touches;
    std::vector<std::pair<int64_t, int>> m_fingerIds;
    Vec2 m_mouse, m_mouseDelta, m_wheel;
    bool m_mouseReported = false;
    bool m_buttons[3] = {false, false, false};
    bool m_buttonsDown[3] = {false, false, false};
    bool m_buttonsUp[3] = {false, false, false};
    std::vector<std::string> m_typed;
    std::vector<Key> m_keys;
    bool m_focusLost = false;
    bool m_focusGained = false;
    bool m_textInput = false;
    Subscription m_frameHook;
    Event<> m_processed;
};

}  // namespace engine
