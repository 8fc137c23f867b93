#pragma once
// The UI's event system and drawing: once a frame, after input was read, every pointer (the mouse and each
// finger) is hit-tested against the canvases (topmost element first) and the pointer events go to the nearest
// handler at or above the element hit: enter and exit while the pointer moves over elements, down and up,
// click when released over the element pressed, begin-drag once it moved beyond the drag threshold (a press
// that becomes a drag of another handler gets its up and no click), drag, end-drag, and scroll; the mouse
// hovers once the platform has reported it (before, its position is no pointer's). Canvases are
// laid out and drawn in the engine's after-frame hook, lowest sorting order first; the immediate-mode GUI
// draws last.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

namespace engine {
class Engine;
}

namespace engine::ui {

class Canvas;
struct RectFrame;
struct UiDrawContext;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;        // screen pixels
    Vec2 delta;           // since the last frame, screen pixels
    Vec2 pressPosition;
    Vec2 scrollDelta;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    Ref<GameObject> pointerEnter, pointerPress, rawPointerPress, pointerDrag;
};

enum PointerEvent : uint32_t {
    kPointerEnter = 1u << 0,
    kPointerExit = 1u << 1,
    kPointerDown = 1u << 2,
    kPointerUp = 1u << 3,
    kPointerClick = 1u << 4,
    kInitializePotentialDrag = 1u << 5,
    kBeginDrag = 1u << 6,
    kDrag = 1u << 7,
    kEndDrag = 1u << 8,
    kScroll = 1u << 9,
    kSelect = 1u << 10,
};

// A component that takes pointer events: pointerEvents() says which.
class RectTransform;

class PointerHandler : public Component {
public:
    RectTransform* rectTransform() const;
    virtual uint32_t pointerEvents() const = 0;
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};

class UiSystem {
public:
    // The engine's UI system, made and hooked into the frame on first use.
    static UiSystem& Get();
    static bool Exists();

    // The topmost element under a screen point that takes raycasts, or null.
    GameObject* Raycast(Vec2 screen);
    bool IsPointerOverUI(Vec2 screen) { return Raycast(screen) != nullptr; }
    // The element pointer id is over (after the last frame's events), or null.
    GameObject* HoveredBy(int pointerId) const;

    GameObject* selected() const { return m_selected.get(); }
    void SetSelected(GameObject* obj);

    // The nearest object at or above from with a handler of ev, and sending an event to its handlers.
    static GameObject* FindHandler(GameObject* from, uint32_t ev);
    static void Send(GameObject* target, uint32_t ev, PointerEventData& data);

    float dragThreshold = 10;  // pixels

    // Lays out every canvas now (it happens before pointer events and before drawing).
    void Layout();
    // Draws every canvas and then the immediate-mode GUI.
    void Render(IRenderer& renderer);
    std::vector<Canvas*> SortedCanvases() const;
    // Immediate-mode drawing over the canvases (labels of tools such as the frame-time overlay).
    Event<IRenderer&>& guiEvent() { return m_gui; }

    // Reads the frame's pointers (called after input was read).
    void ProcessPointers();

    // Textures of immediate-mode labels by what they show, with the frame they were last drawn in; they
    // belong to this engine's renderer and go with it.
    struct CachedLabel {
        std::shared_ptr<Texture> texture;
        int64_t frame = 0;
    };
    std::map<std::string, CachedLabel>& labelCache() { return m_labels; }

private:
    struct PointerState {
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;
    };
    void Hover(PointerState& s, GameObject* hit);
    void Press(PointerState& s, GameObject* hit);
    void DragStep(PointerState& s);
    void Release(PointerState& s, GameObject* hit, bool click);
    void DrawObject(GameObject* obj, UiDrawContext ctx, std::optional<Rect>& applied, const RectFrame* parentFrame);

    std::map<int, PointerState> m_pointers;
    Ref<GameObject> m_selected;
    Vec2 m_lastMouse{-1, -1};
    bool m_mouseSeen = false;
    Subscription m_inputHook, m_drawHook;
    Event<IRenderer&> m_gui;
    std::map<std::string, CachedLabel> m_labels;
};

}  // namespace engine::ui
