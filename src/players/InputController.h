#pragma once
// Follows the fingers on the world and reports one of them, the claimed pointer, as down, drag and up. A
// finger that goes down over an interface element, or while another finger is claimed, is never the pointer.
// On a desktop the left mouse button is finger 0.
#include <map>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class InputController : public engine::Component {
public:
    using OnButtonDownCB = engine::Event<engine::Vec3>;
    using OnButtonDragCB = engine::Event<engine::Vec3, engine::Vec3, float>;  // point, last point, frame seconds
    using OnButtonUpCB = engine::Event<engine::Vec3>;

    OnButtonDownCB onButtonDownCB;
    OnButtonDragCB onButtonDragCB;
    OnButtonUpCB onButtonUpCB;

    void Update() override;

    // ---- the claim
    bool RegisterPointer(int fingerId);
    bool ComparePointer(int fingerId) const { return m_hasPointer && m_pointerId == fingerId; }
    void UnregisterPointer(int fingerId);
    bool hasPointer() const { return m_hasPointer; }
    int pointerId() const { return m_pointerId; }

    static bool IsTouchEnded(const engine::Touch& touch) {
        return touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    }
    static bool isMouseMoving();

private:
    engine::Vec3 GetLastTouchPosition(const engine::Touch& touch);
    void OnButtonDown(engine::Vec3 position, int fingerId);
    void OnButtonUp(engine::Vec3 position, int fingerId);

    bool m_hasPointer = false;
    int m_pointerId = 0;
    std::map<int, engine::Vec3> m_lastTouchPos;
};

}  // namespace game
